// libFuzzer target: the JSON reader and writer. A text that reads gives a value that writes a
// text reading back to the same value; the writer refuses a string (or a member name) only
// with a JsonFehler, and never writes what its reader refuses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kern/grund/json.hpp"

namespace {

void schreibbarOderAbgelehnt(const ferolith::Json& wert) {
  std::string text;
  try {
    text = wert.schreiben();
  } catch (const ferolith::JsonFehler&) {
    return;
  }
  try {
    if (!(ferolith::Json::lesen(text) == wert)) std::abort();
  } catch (const ferolith::JsonFehler&) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  using ferolith::Json;
  const std::string text(reinterpret_cast<const char*>(daten), groesse);
  try {
    const Json wert = Json::lesen(text);
    const std::string geschrieben = wert.schreiben();
    if (!(Json::lesen(geschrieben) == wert) || Json::lesen(geschrieben).schreiben() != geschrieben)
      std::abort();
  } catch (const ferolith::JsonFehler&) {
  }
  schreibbarOderAbgelehnt(Json(text));
  schreibbarOderAbgelehnt(Json(Json::Objekt{{text, Json(1)}}));
  return 0;
}
