#include "kern/formate/exportdatei.hpp"

#include <algorithm>

#include "kern/formate/diagramm_csv.hpp"
#include "kern/formate/frequenzgang_csv.hpp"
#include "kern/formate/nahfeld_csv.hpp"
#include "kern/formate/stroeme_csv.hpp"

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
    case Art::stroeme:
      return [&frequenzen](const auto& stueck) { StroemeCsv::schreiben(frequenzen, stueck); };
    case Art::nahfeld:
      return [&frequenzen](const auto& stueck) { NahfeldCsv::schreiben(frequenzen, stueck); };
    case Art::diagramm:
      break;
  }
  return [&frequenzen](const auto& stueck) { DiagrammCsv::schreiben(frequenzen, stueck); };
}

Datei::Textquelle quelle(const Feldkarte& karte) {
  return [&karte](const auto& stueck) { FeldkarteCsv::schreiben(karte, stueck); };
}

bool hatInhalt(Art art, const std::vector<FrequenzErgebnis>& frequenzen) {
  const auto irgendeine = [&frequenzen](auto&& hat) {
    return std::any_of(frequenzen.begin(), frequenzen.end(), hat);
  };
  switch (art) {
    case Art::diagramm:
      return irgendeine([](const FrequenzErgebnis& f) { return !f.diagramm.empty(); });
    case Art::stroeme:
      return irgendeine([](const FrequenzErgebnis& f) { return !f.segmente.empty(); });
    case Art::nahfeld:
      return irgendeine(
          [](const FrequenzErgebnis& f) { return !f.nahfeldE.empty() || !f.nahfeldH.empty(); });
    case Art::frequenzgang:
    case Art::touchstone:
      break;
  }
  return !frequenzen.empty();
}

}  // namespace ferolith::Exportdatei
