// Rows of the pattern file: a 37 × 73 pattern over 201 frequencies is half a million rows, so
// the numbers are appended to one text without a formatted print per figure.
#include "kern/diagramm_csv.hpp"

#include "kern/text.hpp"

namespace ferolith::DiagrammCsv {

namespace {

constexpr int kFrequenzStellen = 9;  // as in the sweep file

}  // namespace

std::string text(const std::vector<FrequenzErgebnis>& frequenzen) {
  std::string datei = kopf;
  datei += "\r\n";
  for (const FrequenzErgebnis& f : frequenzen) {
    std::string mhz;
    zahlAnhaengen(mhz, f.mhz, kFrequenzStellen);
    for (const Richtung& roh : f.diagramm) {
      const Richtung r = roh.normiert();
      datei += mhz;
      for (const double wert : {r.theta, r.phi, r.vertikal, r.horizontal, r.gesamt}) {
        datei += ',';
        zahlAnhaengen(datei, wert);
      }
      datei += "\r\n";
    }
  }
  return datei;
}

}  // namespace ferolith::DiagrammCsv
