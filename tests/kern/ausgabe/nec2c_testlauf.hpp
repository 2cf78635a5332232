// Test helper for the geometry and example tests: runs Debian's nec2c on a deck, reads what it
// printed for the first frequency, and compares two such runs to nec2c's printed precision.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kern/ausgabe/ergebnis.hpp"

namespace ferolith::testlauf {

struct Nec2cRechnung {
  int status = -1;  // exit status of nec2c
  std::string ausgabe;
  // The first frequency as the output reader gives it: its segments carry the segmentation
  // table as printed, its sources the feeds, its pattern the radiation pattern.
  FrequenzErgebnis erste;
};

Nec2cRechnung rechnen(const std::string& deck);

// Equal segment tables to nec2c's printed precision, row by row: centres, lengths, directions
// (compared as unit vectors, since beta of a vertical segment is arbitrary), radii and, when
// asked, tags.
::testing::AssertionResult gleicheSegmente(const std::vector<Segment>& soll,
                                           const std::vector<Segment>& ist, bool mitTags);

// The segmentation table nec2c printed, row by row (centre, length, angles, radius, tag; no
// connections).
std::vector<Segment> segmenttabelle(const std::string& ausgabe);

// Equal surface patch tables to the printed precision (five decimals for centre and area, four
// for the directions). The second tangent only up to its sign: nec2c keeps the tangents of a
// mirrored patch left-handed, which no patch card can write, and both carry the same currents.
::testing::AssertionResult gleicheFlaechen(const std::string& soll, const std::string& ist);

// Equal feed impedances to nec2c's five printed digits.
::testing::AssertionResult gleicheImpedanzen(const std::vector<Quelle>& soll,
                                             const std::vector<Quelle>& ist);

}  // namespace ferolith::testlauf
