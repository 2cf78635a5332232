// libFuzzer target: the NEC-2 output reader, which takes any text, and the frequencies a deck
// asks for, which the reader pairs with the printed ones. The same text serves as both: a deck
// part with FR cards and an output part with frequency lines.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kern/nec2_ausgabe.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  const std::string_view text(reinterpret_cast<const char*>(daten), groesse);
  ferolith::NEC2Ausgabe::lesen(text);
  ferolith::NEC2Ausgabe::lesen(text, ferolith::NEC2Ausgabe::angeforderteFrequenzen(text));
  return 0;
}
