#include "kern/analysen/selbsttest.hpp"

#include <cmath>
#include <exception>
#include <initializer_list>

#include "kern/analysen/guetetest.hpp"
#include "kern/analysen/modellpruefung.hpp"
#include "kern/ausgabe/ergebnis.hpp"
#include "kern/grund/text.hpp"

namespace ferolith::Selbsttest {

namespace {

// The reference decks: every wire on the z axis, fed with 1 V at its centre segment (the
// monopole at its base segment), the single RP direction broadside at theta 90°, phi 0°.
constexpr const char* kurzerDipol =
    "CM Selbsttest\nCE\nGW 1 21 0 0 -0.025 0 0 0.025 1e-05\nGE 0\nEX 0 1 11 0 1 0\n"
    "FR 0 1 0 0 299.792458 0\nRP 0 1 1 1000 90 0 0 0\nEN\n";
// Radius 1e-5 λ, pattern over the full sphere in 5° steps for the energy balance.
constexpr const char* halbwellenDipol =
    "CM Selbsttest\nCE\nGW 1 51 0 0 -0.25 0 0 0.25 1e-05\nGE 0\nEX 0 1 26 0 1 0\n"
    "FR 0 1 0 0 299.792458 0\nRP 0 37 72 1000 0 0 5 5\nEN\n";
constexpr const char* monopol =
    "CM M\nCE\nGW 1 25 0 0 0 0 0 0.25 1e-5\nGE 1\nGN 1\nEX 0 1 1 0 1 0\n"
    "FR 0 1 0 0 299.792458 0\nRP 0 1 1 1000 90 0 0 0\nEN\n";
// The half-wave dipole with one near-field point 30 λ out on the broadside (x = 30 m).
constexpr const char* dipolMitNahfeld =
    "CM Selbsttest\nCE\nGW 1 51 0 0 -0.25 0 0 0.25 1e-05\nGE 0\nEX 0 1 26 0 1 0\n"
    "FR 0 1 0 0 299.792458 0\nNE 0 1 1 1 30 0 0 0 0 0\nRP 0 1 1 1000 90 0 0 0\nEN\n";

constexpr const char* keinWert = "–";  // U+2013

// One reference run: its first frequency, or none with the reason when the pre-check refused
// its deck for this kernel (no room for its output in the temporary folder), the kernel failed,
// its output came back cut or it computed no frequency.
struct Lauf {
  std::optional<FrequenzErgebnis> f;
  std::optional<std::string> grund;
};

Lauf lauf(const Rechenkern& kern, const char* deck) {
  try {
    if (auto abgelehnt = Modellpruefung::vorpruefen(Modell::lesen(deck, "Selbsttest"), kern))
      return {std::nullopt, std::move(abgelehnt)};
    NECErgebnis ergebnis = ganzRechnen(kern, deck);
    if (ergebnis.frequenzen.empty())
      return {std::nullopt, kern.name() + ": keine Frequenz in der Ausgabe"};
    return {std::move(ergebnis.frequenzen.front()), std::nullopt};
  } catch (const std::exception& fehler) {
    return {std::nullopt, std::string(fehler.what())};
  } catch (...) {
    return {std::nullopt, kern.name() + ": unbekannter Fehler"};
  }
}

// The reason of the first of a row's runs that gave nothing.
std::optional<std::string> grundVon(std::initializer_list<const Lauf*> laeufe) {
  for (const Lauf* l : laeufe)
    if (l->grund) return l->grund;
  return std::nullopt;
}

// The row, with the reason why it has no value when one of its runs gave nothing.
Zeile mitGrund(Zeile zeile, std::initializer_list<const Lauf*> laeufe) {
  if (!zeile.bestanden) zeile.grund = grundVon(laeufe);
  return zeile;
}

std::optional<double> widerstand(const std::optional<FrequenzErgebnis>& f) {
  if (!f || !f->impedanz) return std::nullopt;
  return f->impedanz->re;
}

std::optional<double> gewinn(const std::optional<FrequenzErgebnis>& f) {
  if (!f) return std::nullopt;
  if (const auto richtung = f->maxGewinn()) return richtung->gesamt;
  return std::nullopt;
}

// How a row shows its figures: "value ± tolerance" and the bare value.
struct Format {
  const char* soll;
  const char* ist;
};
constexpr Format vierStellen{"%.4f ± %.4f", "%.4f"};
constexpr Format zweiStellen{"%.2f ± %.2f", "%.2f"};
constexpr Format dreiStellen{"%.3f ± %.3f", "%.3f"};
constexpr Format fuenfStellen{"%.5f ± %.5f", "%.5f"};

// A NaN value fails: the comparison is false.
Zeile vergleich(std::string pruefung, std::optional<double> wert, double erwartet, double toleranz,
                Format format, std::string quelle) {
  Zeile zeile{std::move(pruefung), "", keinWert, std::move(quelle)};
  if (!wert) {
    zeile.soll = formatiert(format.ist, erwartet);
    return zeile;
  }
  zeile.soll = formatiert(format.soll, erwartet, toleranz);
  zeile.ist = formatiert(format.ist, *wert);
  zeile.bestanden = std::abs(*wert - erwartet) <= toleranz;
  return zeile;
}

std::optional<double> differenz(std::optional<double> a, std::optional<double> b) {
  if (!a || !b) return std::nullopt;
  return *a - *b;
}

// Image principle: a monopole over perfect ground has half the dipole's resistance. Unguarded on
// purpose: a dipole resistance of 0 gives inf or NaN, and the row fails.
std::optional<double> bildVerhaeltnis(std::optional<double> monopol, std::optional<double> dipol) {
  if (!monopol || !dipol) return std::nullopt;
  return *monopol / (*dipol * 0.5);
}

// The near field at 30 λ against the far field expected from the dipole's gain G (dBi) and the
// input power P (W): |E| = sqrt(P · 2·Z0 · 10^(G/10) / (4π r²)), peak value. That the kernel
// delivers no near field is said only of a whole output without one; of a run that gave
// nothing, the caller gives the reason.
Zeile nahfeldZeile(std::optional<double> g, const std::optional<FrequenzErgebnis>& f4) {
  const std::optional<double> p = f4 ? f4->leistungEingang : std::nullopt;
  if (!g || !p) {
    const bool ohneNahfeld = f4 && f4->nahfeldE.empty();
    return {"|E| in 30 λ (V/m)", keinWert, keinWert,
            ohneNahfeld ? "Kern liefert kein Nahfeld" : "Fernfeld aus G und P"};
  }
  const double erwartet =
      std::sqrt(*p * 753.460627336 * std::pow(10.0, *g / 10) / 11309.733552923255);
  std::optional<double> wert;
  if (!f4->nahfeldE.empty()) wert = f4->nahfeldE.front().gesamt();
  return vergleich("|E| in 30 λ (V/m, Spitzenwert)", wert, erwartet, 0.01 * erwartet, fuenfStellen,
                   "Fernfeld aus G und P");
}

}  // namespace

std::vector<Zeile> laufen(const Rechenkern& kern) {
  std::vector<Zeile> zeilen;

  const Lauf l1 = lauf(kern, kurzerDipol);
  const auto& f1 = l1.f;
  // Radiation resistance of a short dipole, 20 π² (l/λ)² for l = 0.05 λ, as the correctly
  // rounded constant: multiplied out in double precision it comes out one unit in the last place
  // lower, which would move the bounds of the verdict.
  constexpr double rKurz = 0.49348022005446796;
  zeilen.push_back(
      mitGrund(vergleich("Kurzer Dipol 0,05 λ: Strahlungswiderstand (Ω)", widerstand(f1), rKurz,
                         0.05 * rKurz, vierStellen, "Kestrov 4.3"),
               {&l1}));
  zeilen.push_back(mitGrund(
      vergleich("Kurzer Dipol: Gewinn (dBi)", gewinn(f1), 1.76, 0.05, zweiStellen, "Kestrov 4.3"),
      {&l1}));

  const Lauf l2 = lauf(kern, halbwellenDipol);
  const auto& f2 = l2.f;
  const auto r2 = widerstand(f2);
  const auto g2 = gewinn(f2);
  zeilen.push_back(mitGrund(
      vergleich("λ/2-Dipol: Gewinn (dBi)", g2, 2.15, 0.05, zweiStellen, "Kestrov 4.6"), {&l2}));
  zeilen.push_back(mitGrund(vergleich("λ/2-Dipol (a = 10⁻⁵ λ): R (Ω)", r2, 77.9, 0.02 * 77.9,
                                      zweiStellen, "nec2c, gegen a → 0 = 73,1 Ω geprüft"),
                            {&l2}));
  const auto mittel = f2 ? Guetetest::mittlererGewinn(f2->diagramm) : std::nullopt;
  zeilen.push_back(mitGrund(vergleich("λ/2-Dipol: mittlerer Gewinn (Energieerhaltung)", mittel, 1.0,
                                      0.02, dreiStellen, "verlustlos = 1"),
                            {&l2}));

  const Lauf l3 = lauf(kern, monopol);
  const auto r3 = widerstand(l3.f);
  zeilen.push_back(
      mitGrund(vergleich("Monopol über idealem Boden: R / (Dipol-R / 2)", bildVerhaeltnis(r3, r2),
                         1.0, 0.03, dreiStellen, "Spiegelungsprinzip"),
               {&l3, &l2}));
  zeilen.push_back(mitGrund(vergleich("Monopol: Gewinn − Dipol (dB)", differenz(gewinn(l3.f), g2),
                                      3.01, 0.1, zweiStellen, "Spiegelungsprinzip"),
                            {&l3, &l2}));

  const Lauf l4 = lauf(kern, dipolMitNahfeld);
  zeilen.push_back(mitGrund(nahfeldZeile(g2, l4.f), {&l2, &l4}));
  return zeilen;
}

}  // namespace ferolith::Selbsttest
