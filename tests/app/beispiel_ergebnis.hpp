// Results of the built-in examples as the real kernel computes them, for the views' tests.
#pragma once

#include <string>

#include "kern/ergebnis.hpp"

namespace ferolith {

// The first frequency of the example of that name, computed by nec2c. Fails the calling test's
// expectations by throwing when the example is unknown or the kernel gives no frequency.
FrequenzErgebnis beispielErgebnis(const std::string& name);

}  // namespace ferolith
