// libFuzzer target: the NEC-2 output reader, which takes any text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kern/nec2_ausgabe.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  ferolith::NEC2Ausgabe::lesen(std::string_view(reinterpret_cast<const char*>(daten), groesse));
  return 0;
}
