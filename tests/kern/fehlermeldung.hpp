// The message of the error a piece of code throws, for tables of faulty input.
#pragma once

#include <string>

namespace ferolith::test {

// The message of the `Fehler` that `f` throws, or "" when it throws none; every table compares it
// with a non-empty message, so a missing error fails the test there.
template <typename Fehler, typename F>
std::string meldungVon(F f) {
  try {
    f();
  } catch (const Fehler& e) {
    return e.what();
  }
  return "";
}

}  // namespace ferolith::test
