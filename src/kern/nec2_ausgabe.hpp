// The one reader of NEC-2 text output ("a.out"): every kernel's output goes through it, so its
// rules define what a kernel must print. A line-oriented keyword scanner: sections are found by
// keywords anywhere in a line, table rows by counting the numbers on a line.
#pragma once

#include <string_view>
#include <vector>

#include "kern/ergebnis.hpp"

namespace ferolith::NEC2Ausgabe {

// Reads the whole output text. Never fails: any text, an empty one included, gives a result;
// the kernel's lines containing "ERROR" or "WARNING" become `warnungen`. `kern` and `dauer` stay
// empty for the kernel to fill in.
NECErgebnis lesen(std::string_view text);

// The same, knowing the frequencies the deck asked for (`angeforderteFrequenzen`): nec2c prints
// a frequency with five significant digits ("8.6952E+02" for 869.525 MHz), so a printed
// frequency that agrees with a requested one to its last printed digit gets the requested
// value. One that agrees with none stays as printed.
NECErgebnis lesen(std::string_view text, const std::vector<double>& angefordert);

// The frequencies a deck asks for, in the order a kernel computes them: the steps of each FR
// card up to the end card, linear or (first integer field 1) multiplicative, at least one per
// card. Counts beyond a sane sweep are cut off; the frequencies past the cut stay unmatched.
std::vector<double> angeforderteFrequenzen(std::string_view deck);

// The numbers of one line: its pieces between blanks (U+0020 only) that read completely as a
// number without regard to the process locale; other pieces are skipped.
std::vector<double> zahlen(std::string_view zeile);

// Whether the line, after leading blanks and tabs, begins with a number: a digit, or a sign or
// decimal point followed (after further points) by a digit.
bool beginntMitZahl(std::string_view zeile);

}  // namespace ferolith::NEC2Ausgabe
