// libFuzzer target: the deck text reader and writer and the kernel deck. Any text reads into a
// document; the text written from it reads back into a document that writes the same text; the
// kernel deck is written or refused with an Ausdruck::Fehler.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kern/modell/modell.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  using ferolith::Modell;
  const std::string_view text(reinterpret_cast<const char*>(daten), groesse);
  const Modell modell = Modell::lesen(text, "fuzz");
  const std::string eins = modell.schreiben();
  if (Modell::lesen(eins, "fuzz").schreiben() != eins) std::abort();
  try {
    modell.deck();
  } catch (const ferolith::Ausdruck::Fehler&) {
  }
  return 0;
}
