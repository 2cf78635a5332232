#include "kern/formate/stroeme_csv.hpp"

#include <string>

#include "kern/formate/csv_zeilen.hpp"

namespace ferolith::StroemeCsv {

namespace {

// The rows of one frequency.
void stroeme(CsvZeilen& datei, std::string_view mhz, const FrequenzErgebnis& f) {
  for (const Segment& s : f.segmente) {
    datei.feld(mhz);
    datei.feld(std::to_string(s.tag));
    datei.feld(std::to_string(s.nummer));
    for (const double wert :
         {s.x, s.y, s.z, s.laenge, s.strom.re, s.strom.im, s.strom.betrag(), s.strom.phaseGrad()})
      datei.zahl(wert);
    datei.zeileEnde();
  }
}

}  // namespace

void schreiben(const std::vector<FrequenzErgebnis>& frequenzen,
               const std::function<void(std::string_view)>& stueck) {
  CsvZeilen::jeFrequenz(kopf, frequenzen, stueck, stroeme);
}

}  // namespace ferolith::StroemeCsv
