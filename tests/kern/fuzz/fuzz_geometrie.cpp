// libFuzzer target: the geometry rewrites. Any deck text is rewritten without a crash, and the
// output stays within a bounded size whatever the cards ask for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kern/modell/geometrie.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  const std::string_view deck(reinterpret_cast<const char*>(daten), groesse);
  // At most 100,000 wires of a few hundred bytes each and 8 MiB of split loads; every other
  // line passes through, its tag and segment numbers at most a few dozen bytes longer.
  constexpr std::size_t grenze = std::size_t{64} << 20;
  if (ferolith::Geometrie::abflachen(deck).size() > grenze + 16 * groesse) std::abort();
  if (ferolith::Geometrie::eindeutigeTags(deck).size() > grenze + 16 * groesse) std::abort();
  return 0;
}
