// Findings as readable text in test failure messages.
#pragma once

#include <ostream>

#include "kern/analysen/modellpruefung.hpp"

namespace ferolith {

inline void PrintTo(const Befund& befund, std::ostream* aus) {
  *aus << "{" << static_cast<int>(befund.stufe) << ", \"" << befund.text << "\"}";
}

}  // namespace ferolith
