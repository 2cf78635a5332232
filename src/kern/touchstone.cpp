// Touchstone files. The writer gives a result's feed impedance as S11 against the document's
// reference impedance, the only one-port form every reader of version 1.1 takes.
#include "kern/touchstone.hpp"

#include <algorithm>
#include <chrono>
#include <numeric>

#include "kern/modell.hpp"
#include "kern/text.hpp"

namespace ferolith::Touchstone {

// --- Writing ----------------------------------------------------------------------------------

namespace {

// S11 with more digits than single precision holds, so that Z = Z0 (1 + Γ)/(1 − Γ) comes back
// to the kernel's five printed digits even close to a match.
constexpr int kStellen = 12;

// A comment line holds no line break of a document name.
std::string einzeilig(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return text;
}

}  // namespace

std::string heute() {
  const auto tag = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day datum{tag};
  return formatiert("%04d-%02u-%02u", static_cast<int>(datum.year()),
                    static_cast<unsigned>(datum.month()), static_cast<unsigned>(datum.day()));
}

std::string text(const std::vector<FrequenzErgebnis>& frequenzen, double z0, const Kopf& kopf) {
  if (frequenzen.empty()) throw SchreibFehler("Das Ergebnis hat keine Frequenz");
  std::vector<std::size_t> folge(frequenzen.size());
  std::iota(folge.begin(), folge.end(), std::size_t{0});
  std::stable_sort(folge.begin(), folge.end(), [&](std::size_t a, std::size_t b) {
    return frequenzen[a].mhz < frequenzen[b].mhz;
  });

  std::string datei = "! Ferolith, Eingangsreflexion S11 des Speisepunkts\n";
  datei += "! Deck: " + einzeilig(kopf.deck) + "\n";
  datei += "! Kern: " + einzeilig(kopf.kern) + "\n";
  datei += "! Datum: " + kopf.datum + "\n";
  datei += "# MHZ S RI R ";
  zahlAnhaengen(datei, z0);
  datei += '\n';
  for (const std::size_t i : folge) {
    const FrequenzErgebnis& f = frequenzen[i];
    if (!f.impedanz)
      throw SchreibFehler("Bei " + Modell::zahl(f.mhz) +
                          " MHz fehlt die Eingangsimpedanz (keine Spannungsquelle EX): ohne "
                          "sie gibt es keine Touchstone-Datei");
    const Komplex s11 = reflexion(*f.impedanz, z0);
    zahlAnhaengen(datei, f.mhz, kStellen);
    datei += ' ';
    zahlAnhaengen(datei, s11.re, kStellen);
    datei += ' ';
    zahlAnhaengen(datei, s11.im, kStellen);
    datei += '\n';
  }
  return datei;
}

}  // namespace ferolith::Touchstone
