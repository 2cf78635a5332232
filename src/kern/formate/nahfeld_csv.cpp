#include "kern/formate/nahfeld_csv.hpp"

#include <optional>
#include <string>

#include "kern/formate/csv_zeilen.hpp"

namespace ferolith::NahfeldCsv {

namespace {

void punkteSchreiben(CsvZeilen& datei, std::string_view mhz, std::string_view feld,
                     const std::vector<Nahfeldpunkt>& punkte) {
  for (const Nahfeldpunkt& p : punkte) {
    datei.feld(mhz);
    datei.feld(feld);
    for (const double wert : {p.x, p.y, p.z}) datei.zahl(wert);
    // A kernel prints three components; a row of another count still has three pairs of fields.
    for (std::size_t k = 0; k < 3; ++k) {
      datei.zahl(k < p.betrag.size() ? std::optional(p.betrag[k]) : std::nullopt);
      datei.zahl(k < p.phase.size() ? std::optional(p.phase[k]) : std::nullopt);
    }
    datei.zahl(p.effektiv());
    datei.zeileEnde();
  }
}

}  // namespace

void schreiben(const std::vector<FrequenzErgebnis>& frequenzen,
               const std::function<void(std::string_view)>& stueck) {
  CsvZeilen::jeFrequenz(kopf, frequenzen, stueck,
                        [](CsvZeilen& datei, std::string_view mhz, const FrequenzErgebnis& f) {
                          punkteSchreiben(datei, mhz, "E", f.nahfeldE);
                          punkteSchreiben(datei, mhz, "H", f.nahfeldH);
                        });
}

}  // namespace ferolith::NahfeldCsv
