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

// The numbers of one line: its pieces between blanks (U+0020 only) that read completely as a
// number without regard to the process locale; other pieces are skipped.
std::vector<double> zahlen(std::string_view zeile);

// Whether the line, after leading blanks and tabs, begins with a number: a digit, or a sign or
// decimal point followed (after further points) by a digit.
bool beginntMitZahl(std::string_view zeile);

}  // namespace ferolith::NEC2Ausgabe
