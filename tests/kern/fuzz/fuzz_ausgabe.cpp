// libFuzzer target: the NEC-2 output reader, which takes any text, the frequencies a deck asks
// for, which the reader pairs with the printed ones, and the output measured against its deck
// (what a cut output lacks). The same text serves as both: a deck part with FR, RP and NE cards
// and an output part with frequency lines and tables.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kern/ausgabe/nec2_ausgabe.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  const std::string_view text(reinterpret_cast<const char*>(daten), groesse);
  ferolith::NEC2Ausgabe::lesen(text);
  ferolith::NEC2Ausgabe::lesen(text, ferolith::NEC2Ausgabe::angeforderteFrequenzen(text));
  ferolith::NEC2Ausgabe::lesenFuerDeck(text, text);
  return 0;
}
