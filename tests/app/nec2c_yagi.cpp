// Runs the Yagi example through nec2c for the tests that show real results.
#include "nec2c_yagi.hpp"

#include <stdexcept>

#include "kern/grund/text.hpp"
#include "kern/lauf/nec2c_kern.hpp"
#include "kern/modell/beispiele.hpp"

namespace ferolith {

const FrequenzErgebnis& nec2cYagi() {
  static const FrequenzErgebnis ergebnis =
      Nec2cKern(FEROLITH_NEC2C).rechnen(Beispiele::yagi().deck()).frequenzen.at(0);
  return ergebnis;
}

FrequenzErgebnis nec2cBeispiel(const std::string& name) {
  for (const Beispiele::Eintrag& eintrag : Beispiele::alle()) {
    if (eintrag.name == name) {
      return Nec2cKern(FEROLITH_NEC2C).rechnen(eintrag.modell().deck()).frequenzen.at(0);
    }
  }
  throw std::invalid_argument("kein Beispiel " + name);
}

FrequenzErgebnis nec2cMonopolAufErde(int thetaVon) {
  const std::string deck = formatiert(
      "CM Monopol\nCE\nGW 1 10 0 0 0 0 0 5 0.001\nGE 1\nGN 0 0 0 0 13 0.005\n"
      "EX 0 1 1 0 1 0\nFR 0 1 0 0 14.2 0\nRP 0 %d 8 1000 %d 0 5 45\nEN\n",
      (120 - thetaVon) / 5 + 1, thetaVon);
  return Nec2cKern(FEROLITH_NEC2C).rechnen(deck).frequenzen.at(0);
}

Modell freierDipol(const std::string& mhz) {
  Modell m;
  m.name = "Dipol";
  m.karten = {Karte("GW", {"1", "21"}, {"0", "-2.5", "10", "0", "2.5", "10", "0.001"}),
              Karte("GE", {"0"}),
              Karte("EX", {"0", "1", "11", "0"}, {"1", "0"}),
              Karte("FR", {"0", "1", "0", "0"}, {mhz, "0"}),
              Karte("RP", {"0", "19", "37", "1000"}, {"0", "0", "10", "10"}),
              Karte("EN")};
  return m;
}

Modell zweiDipole(const std::string& mhz, const std::string& rp) {
  return Modell::lesen(
      "CM Zwei Dipole übereinander\nCE\n"
      "GW 1 21 0 -5 0 0 5 0 0.001\n"
      "GW 2 21 -2 -5 5.3 -2 5 5.3 0.001\n"
      "GE 0\n"
      "EX 0 1 11 0 1 0\n"
      "EX 0 2 11 0 0 -1\n"
      "FR 0 1 0 0 " +
          mhz + " 0\n" + rp + "\nEN\n",
      "zwei-dipole");
}

const std::vector<Frequenzpunkt>& nec2cYagiGang() {
  static const std::vector<Frequenzpunkt> gang =
      Analyse::frequenzgang(Beispiele::yagi(), Nec2cKern(FEROLITH_NEC2C), 13.8, 14.6, 41, false, 4);
  return gang;
}

}  // namespace ferolith
