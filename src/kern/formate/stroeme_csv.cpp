#include "kern/formate/stroeme_csv.hpp"

#include <string>

#include "kern/formate/csv_zeilen.hpp"
#include "kern/grund/text.hpp"

namespace ferolith::StroemeCsv {

void schreiben(const std::vector<FrequenzErgebnis>& frequenzen,
               const std::function<void(std::string_view)>& stueck) {
  CsvZeilen datei(kopf, stueck);
  for (const FrequenzErgebnis& f : frequenzen) {
    std::string mhz;
    zahlAnhaengen(mhz, f.mhz, CsvZeilen::kFrequenzStellen);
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
  datei.ende();
}

}  // namespace ferolith::StroemeCsv
