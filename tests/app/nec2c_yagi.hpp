// The Yagi example computed by the real nec2c, once per test program: a result and a sweep for
// the views to show.
#pragma once

#include <string>
#include <vector>

#include "kern/analyse.hpp"
#include "kern/ergebnis.hpp"

namespace ferolith {

// The Yagi's one frequency (14.15 MHz) with its pattern over ground.
const FrequenzErgebnis& nec2cYagi();

// The first frequency of the built-in example of that name (Beispiele::alle()); throws for an
// unknown name or a run without frequencies.
FrequenzErgebnis nec2cBeispiel(const std::string& name);

// The Yagi swept from 13.8 to 14.6 MHz in 41 points, without patterns.
const std::vector<Frequenzpunkt>& nec2cYagiGang();

}  // namespace ferolith
