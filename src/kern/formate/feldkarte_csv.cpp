#include "kern/formate/feldkarte_csv.hpp"

#include "kern/formate/csv_zeilen.hpp"

namespace ferolith::FeldkarteCsv {

void schreiben(const Feldkarte& karte, const std::function<void(std::string_view)>& stueck) {
  CsvZeilen datei(kopf, stueck);
  for (const Feldkartenpunkt& p : karte.punkte) {
    for (const double wert : {p.x, p.y, p.z, p.e}) datei.zahl(wert);
    for (const std::optional<double>& wert : {p.h, p.eAnteil, p.hAnteil}) datei.zahl(wert);
    datei.zahl(karte.leistung);
    datei.zahl(karte.mhz, CsvZeilen::kFrequenzStellen);
    datei.zeileEnde();
  }
  datei.ende();
}

}  // namespace ferolith::FeldkarteCsv
