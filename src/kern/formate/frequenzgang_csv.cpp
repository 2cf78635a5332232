// Rows of the sweep file. Numbers go through `zahlAnhaengen`, which knows no locale, so a German
// desktop still writes "14.15" and never "14,15" into a comma-separated file.
#include "kern/formate/frequenzgang_csv.hpp"

#include <cmath>
#include <optional>

#include "kern/grund/text.hpp"

namespace ferolith::FrequenzgangCsv {

namespace {

// Frequencies as the deck carries them: nine significant digits, so "14.15" stays "14.15".
constexpr int kFrequenzStellen = 9;
// Figures Ferolith derives from the kernel's: more digits than any reader needs.
constexpr int kAbgeleitetStellen = 9;

void feld(std::string& zeile, const std::optional<double>& wert, int stellen = 0) {
  zeile += ',';
  if (wert) feldAnhaengen(zeile, *wert, stellen);
}

}  // namespace

std::string text(const std::vector<FrequenzErgebnis>& frequenzen, double z0) {
  std::string datei = kopf;
  datei += "\r\n";
  for (const FrequenzErgebnis& f : frequenzen) {
    zahlAnhaengen(datei, f.mhz, kFrequenzStellen);
    std::optional<double> r, x, s11;
    if (f.impedanz) {
      r = f.impedanz->re;
      x = f.impedanz->im;
      s11 = 20 * std::log10(reflexion(*f.impedanz, z0).betrag());
    }
    feld(datei, r);
    feld(datei, x);
    feld(datei, f.swr(z0), kAbgeleitetStellen);
    feld(datei, s11, kAbgeleitetStellen);
    const std::optional<Richtung> beste = f.maxGewinn();
    feld(datei, beste ? std::optional(beste->gesamt) : std::nullopt);
    feld(datei, beste ? std::optional(beste->theta) : std::nullopt);
    feld(datei, beste ? std::optional(beste->phi) : std::nullopt);
    feld(datei, f.vorRueck(), kAbgeleitetStellen);
    datei += "\r\n";
  }
  return datei;
}

}  // namespace ferolith::FrequenzgangCsv
