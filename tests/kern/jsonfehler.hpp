// The message of the JsonFehler that a piece of code throws, for tables of faulty JSON.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kern/json.hpp"

namespace ferolith::test {

// The message of the JsonFehler that `f` throws; fails the test when it throws none.
template <typename F>
std::string jsonFehlerVon(F f) {
  try {
    f();
  } catch (const JsonFehler& e) {
    return e.what();
  }
  ADD_FAILURE() << "kein JsonFehler";
  return "";
}

}  // namespace ferolith::test
