// A document of cards and variables alone, as the tests of decks and checks build them.
#pragma once

#include <utility>
#include <vector>

#include "kern/modell/modell.hpp"

namespace ferolith::test {

inline Modell modellAus(std::vector<Karte> karten, std::vector<Variable> variablen = {}) {
  Modell modell;
  modell.karten = std::move(karten);
  modell.variablen = std::move(variablen);
  return modell;
}

}  // namespace ferolith::test
