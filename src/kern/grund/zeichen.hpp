// Unicode rules for user text (UTF-8): case mapping, user-perceived characters, letter and
// numeral classes, line breaks and horizontal white space. Formulas and deck lines count and
// classify user-perceived characters (grapheme clusters), not bytes, so "é" written as e plus a
// combining accent is one character, and a letter with an umlaut is a letter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ferolith::Zeichen {

// Full Unicode case mapping, independent of any locale ("ß" upper-cases to "SS").
std::string klein(std::string_view text);
std::string gross(std::string_view text);

// U+FFFD, the replacement character, in UTF-8.
inline constexpr std::string_view ersatzzeichen = "\xEF\xBF\xBD";

// The text with every ill-formed UTF-8 sequence (each longest valid beginning of a sequence, or
// else one byte) replaced by U+FFFD.
std::string gueltig(std::string_view text);

// The byte offset of the first ill-formed UTF-8 sequence; the text's size when there is none.
std::size_t ungueltigAb(std::string_view text);

// Byte offsets of the boundaries of user-perceived characters: 0, ..., text.size(). Character i
// is text.substr(grenzen[i], grenzen[i + 1] - grenzen[i]).
std::vector<std::size_t> grenzen(std::string_view text);

// Classes of one user-perceived character, decided by its first code point: a letter is
// alphabetic, a numeral has a numeric value (digits of any script, fractions, Roman numerals).
bool istBuchstabe(std::string_view zeichen);
bool istZiffer(std::string_view zeichen);

// The text split at every line-break character (line feed, vertical tab, form feed, carriage
// return, U+0085, U+2028, U+2029). With `crlfEinmal` a carriage return followed by a line feed
// counts as one break, else as two with an empty line between them.
std::vector<std::string_view> zeilen(std::string_view text, bool crlfEinmal);

// The text without leading and trailing horizontal white space (blanks, tabs and the other
// space separators).
std::string_view ohneRand(std::string_view text);

// The text without leading and trailing white space and line-break characters of any kind.
std::string_view ohneRandUndUmbruch(std::string_view text);

}  // namespace ferolith::Zeichen
