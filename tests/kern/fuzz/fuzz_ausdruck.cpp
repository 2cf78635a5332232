// libFuzzer target: the formula evaluator. Any text gives a number or an Ausdruck::Fehler.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kern/modell/ausdruck.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  const std::string_view formel(reinterpret_cast<const char*>(daten), groesse);
  static const ferolith::Variablentabelle variablen{{"x", 2}, {"l", 10}, {"höhe", 3}};
  try {
    ferolith::Ausdruck::auswerten(formel, variablen);
  } catch (const ferolith::Ausdruck::Fehler&) {
  }
  return 0;
}
