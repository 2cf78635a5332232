// Texts of results, captions and value lines: always with a decimal point, whatever the locale.
#pragma once

#include <QString>

#include "kern/ergebnis.hpp"

namespace ferolith {

// printf-style text in the "C" locale (zahlText("%.2f dBi", g) gives "2.15 dBi" under any locale).
[[gnu::format(printf, 1, 2)]] QString zahlText(const char* format, ...);

// An impedance in ohms as "R + jX Ω" with two decimals: "73.10 − j12.35 Ω". The sign is "+" for
// X ≥ 0 (negative zero included), else the minus sign U+2212; X is written without its sign.
QString impedanzText(const Komplex& z);

}  // namespace ferolith
