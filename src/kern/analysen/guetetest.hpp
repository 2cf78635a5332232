// The quality test: a loss-free copy of a document is computed with a pattern over the sphere
// (or the upper half space when the antenna stands on a ground), and the linear power gain is
// averaged over the directions. Energy conservation makes that average 1 (0 dB) for a model
// whose segmentation and junctions can be trusted.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kern/ausgabe/ergebnis.hpp"
#include "kern/modell/modell.hpp"

namespace ferolith::Guetetest {

// The loss-free copy at one frequency in MHz: no wire conductivity, no load resistance, and free
// space or a perfect ground, with a pattern over the sphere or the upper half space. The
// segments of an earlier result tell whether the antenna touches its ground; without them a
// ground flag on GE decides. What the pre-check judges before the quality test's run.
Modell modell(const Modell& modell, double mhz,
              const std::optional<std::vector<Segment>>& segmente);

// Its numeric deck. Throws whatever the deck writer throws (a formula that cannot be evaluated).
std::string deck(const Modell& modell, double mhz,
                 const std::optional<std::vector<Segment>>& segmente);

// The linear gain averaged over the sphere (1 for a loss-free antenna), or no value when the
// pattern is not a closed grid: fewer than three distinct theta or phi values, or a phi circle
// that does not close at 360 degrees.
std::optional<double> mittlererGewinn(const std::vector<Richtung>& diagramm);

}  // namespace ferolith::Guetetest
