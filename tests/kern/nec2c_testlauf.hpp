// Test helper: runs Debian's nec2c on a deck text and picks the few figures the geometry and
// example tests compare out of its output text (segment table, feed impedances, pattern). A
// minimal reading for tests only; it reads exactly the tables these tests need.
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

namespace ferolith::testlauf {

// One row of nec2c's SEGMENTATION DATA, as printed (metres, degrees).
struct Segmentzeile {
  double x = 0, y = 0, z = 0;
  double laenge = 0;
  double alpha = 0, beta = 0;
  double radius = 0;
  long long tag = 0;
};

// One row of the first radiation pattern: angles and total gain (dBi; -999.99 for none).
struct Richtungszeile {
  double theta = 0, phi = 0, gesamt = 0;
};

struct Nec2cLauf {
  int status = -1;  // exit status of nec2c
  std::string ausgabe;
  std::vector<Segmentzeile> segmente;
  std::vector<std::complex<double>> impedanzen;  // the feeds of the first frequency
  std::vector<Richtungszeile> diagramm;
};

// Runs nec2c on the deck in a fresh temporary folder, which is removed afterwards.
Nec2cLauf rechnen(const std::string& deck);

// Equal segment tables to nec2c's printed precision, row by row: centres, lengths, directions
// (compared as unit vectors, since beta of a vertical segment is arbitrary), radii and, when
// asked, tags.
::testing::AssertionResult gleicheSegmente(const std::vector<Segmentzeile>& soll,
                                           const std::vector<Segmentzeile>& ist, bool mitTags);

// Equal feed impedances to nec2c's five printed digits.
::testing::AssertionResult gleicheImpedanzen(const std::vector<std::complex<double>>& soll,
                                             const std::vector<std::complex<double>>& ist);

// Average linear power gain over a closed pattern grid (1 for a loss-free antenna).
double mittlererGewinn(const std::vector<Richtungszeile>& diagramm);

}  // namespace ferolith::testlauf
