#include "kern/formate/exportdatei.hpp"

#include <algorithm>

#include "kern/formate/diagramm_csv.hpp"
#include "kern/formate/frequenzgang_csv.hpp"
#include "kern/modell/modell.hpp"

namespace ferolith::Exportdatei {

Datei::Textquelle quelle(Art art, const std::vector<FrequenzErgebnis>& frequenzen, double z0,
                         const Touchstone::Kopf& kopf) {
  switch (art) {
    case Art::frequenzgang:
      return
          [&frequenzen, z0](const auto& stueck) { stueck(FrequenzgangCsv::text(frequenzen, z0)); };
    case Art::touchstone:
      return [&frequenzen, z0, kopf](const auto& stueck) {
        stueck(Touchstone::text(frequenzen, z0, kopf));
      };
    case Art::diagramm:
      break;
  }
  return [&frequenzen](const auto& stueck) { DiagrammCsv::schreiben(frequenzen, stueck); };
}

std::string inhalt(Art art, const std::vector<FrequenzErgebnis>& frequenzen) {
  std::vector<double> mhz;
  for (const FrequenzErgebnis& f : frequenzen)
    if (art != Art::diagramm || !f.diagramm.empty()) mhz.push_back(f.mhz);
  if (mhz.empty()) return "keine Frequenz";
  const auto [tiefste, hoechste] = std::minmax_element(mhz.begin(), mhz.end());
  const std::string anzahl =
      std::to_string(mhz.size()) + (mhz.size() == 1 ? " Frequenz, " : " Frequenzen, ");
  if (*tiefste == *hoechste) return anzahl + Modell::zahl(*tiefste) + " MHz";
  return anzahl + Modell::zahl(*tiefste) + "–" + Modell::zahl(*hoechste) + " MHz";
}

}  // namespace ferolith::Exportdatei
