#include "beispiel_ergebnis.hpp"

#include <stdexcept>

#include "kern/beispiele.hpp"
#include "kern/nec2c_kern.hpp"

namespace ferolith {

FrequenzErgebnis beispielErgebnis(const std::string& name) {
  for (const Beispiele::Eintrag& eintrag : Beispiele::alle()) {
    if (eintrag.name != name) continue;
    const NECErgebnis ergebnis = Nec2cKern(FEROLITH_NEC2C).rechnen(eintrag.modell().deck());
    if (ergebnis.frequenzen.empty()) throw std::runtime_error("nec2c gab keine Frequenz: " + name);
    return ergebnis.frequenzen.front();
  }
  throw std::runtime_error("kein Beispiel " + name);
}

}  // namespace ferolith
