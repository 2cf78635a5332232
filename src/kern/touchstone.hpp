// Touchstone files (version 1.1, one port): the antenna as a reflection coefficient over
// frequency, for transmission-line and matching programs.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "kern/ergebnis.hpp"

namespace ferolith::Touchstone {

// --- Writing ----------------------------------------------------------------------------------

// Why a result cannot become a Touchstone file; what() is the German message.
class SchreibFehler : public std::runtime_error {
 public:
  explicit SchreibFehler(const std::string& text) : std::runtime_error(text) {}
};

// What the comment lines at the top of a written file say.
struct Kopf {
  std::string deck;   // the document's name
  std::string kern;   // display name of the kernel that computed it
  std::string datum;  // the day of the run, "2026-12-15"
};

// Today's date in UTC as `Kopf::datum` takes it.
std::string heute();

// The whole file: comment lines ("!") naming the program, the deck, the kernel and the date,
// the option line "# MHZ S RI R <z0>", then one line per frequency, in rising order as the
// format wants them: the frequency and the real and imaginary part of S11 = (Z − Z0)/(Z + Z0)
// with twelve significant digits. Throws SchreibFehler when a frequency has no feed impedance
// (the deck feeds no voltage source) or when there is no frequency at all.
std::string text(const std::vector<FrequenzErgebnis>& frequenzen, double z0, const Kopf& kopf);

}  // namespace ferolith::Touchstone
