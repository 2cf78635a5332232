// Rows of the pattern file: a 37 × 73 pattern over 201 frequencies is half a million rows.
#include "kern/formate/diagramm_csv.hpp"

#include "kern/formate/csv_zeilen.hpp"

namespace ferolith::DiagrammCsv {

namespace {

// The rows of one frequency.
void richtungen(CsvZeilen& datei, std::string_view mhz, const FrequenzErgebnis& f) {
  for (const Richtung& roh : f.diagramm) {
    const Richtung r = roh.normiert();
    datei.feld(mhz);
    for (const double wert : {r.theta, r.phi, r.vertikal, r.horizontal, r.gesamt}) datei.zahl(wert);
    datei.zeileEnde();
  }
}

}  // namespace

void schreiben(const std::vector<FrequenzErgebnis>& frequenzen,
               const std::function<void(std::string_view)>& stueck) {
  CsvZeilen::jeFrequenz(kopf, frequenzen, stueck, richtungen);
}

std::string text(const std::vector<FrequenzErgebnis>& frequenzen) {
  std::size_t zeilen = 1;
  for (const FrequenzErgebnis& f : frequenzen) zeilen += f.diagramm.size();
  std::string datei;
  // A row such as "14.2,90,355,-999.99,7.83,7.83\r\n" takes about 32 bytes: the text grows
  // once, not copied over and over while it doubles.
  datei.reserve(zeilen * 40);
  schreiben(frequenzen, [&datei](std::string_view stueck) { datei += stueck; });
  return datei;
}

}  // namespace ferolith::DiagrammCsv
