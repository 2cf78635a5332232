// Rows of the pattern file: a 37 × 73 pattern over 201 frequencies is half a million rows, so
// the numbers are appended to one buffer without a formatted print per figure, and the buffer
// goes out whenever it is full.
#include "kern/formate/diagramm_csv.hpp"

#include "kern/grund/text.hpp"

namespace ferolith::DiagrammCsv {

namespace {

constexpr int kFrequenzStellen = 9;  // as in the sweep file
constexpr std::size_t kStueck = std::size_t{1} << 20;

}  // namespace

void schreiben(const std::vector<FrequenzErgebnis>& frequenzen,
               const std::function<void(std::string_view)>& stueck) {
  std::string puffer;
  // Room for a piece and the row that fills it: the buffer is allocated once.
  puffer.reserve(kStueck + 256);
  puffer += kopf;
  puffer += "\r\n";
  for (const FrequenzErgebnis& f : frequenzen) {
    std::string mhz;
    zahlAnhaengen(mhz, f.mhz, kFrequenzStellen);
    for (const Richtung& roh : f.diagramm) {
      const Richtung r = roh.normiert();
      puffer += mhz;
      for (const double wert : {r.theta, r.phi, r.vertikal, r.horizontal, r.gesamt}) {
        puffer += ',';
        feldAnhaengen(puffer, wert);
      }
      puffer += "\r\n";
      if (puffer.size() >= kStueck) {
        stueck(puffer);
        puffer.clear();
      }
    }
  }
  if (!puffer.empty()) stueck(puffer);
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
