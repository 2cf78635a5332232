#include "kern/formate/exportdatei.hpp"

#include "kern/formate/diagramm_csv.hpp"
#include "kern/formate/frequenzgang_csv.hpp"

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

}  // namespace ferolith::Exportdatei
