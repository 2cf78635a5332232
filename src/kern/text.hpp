// Locale-free number texts. Decks, messages and result texts must read the same whatever the
// process locale is: a Qt application sets it from the environment at start-up, after which a
// plain snprintf writes "0,5" under a German locale and strtod stops at the full stop.
#pragma once

#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>

namespace ferolith {

// printf-style formatting in the "C" locale, whatever the process or thread locale is.
[[gnu::format(printf, 1, 2)]] std::string formatiert(const char* format, ...);

// The same with the arguments already gathered, for wrappers that pass their own on.
[[gnu::format(printf, 1, 0)]] std::string formatiertListe(const char* format, va_list args);

// Reads a whole text as a decimal or exponent number ("-1.5", "+2", "3.0E-05", ".5", "inf",
// "nan"), with a full stop as the decimal separator. Leading and trailing blanks are ignored;
// anything else left over, or an empty text, gives no value.
std::optional<double> zahlLesen(std::string_view text);

// Reads a whole text as a decimal integer with an optional sign; no value on anything else or
// on overflow.
std::optional<long long> ganzzahlLesen(std::string_view text);

// The text without the characters of `raender` at either end; `raender` holds single-byte
// characters (" \t": blanks and tabs).
std::string_view ohneRaender(std::string_view text, std::string_view raender);

}  // namespace ferolith
