// Reading the numbers of a NEC-2 line: plain numbers the short way, and whatever else strtod
// would take (words for infinity, hexadecimal floats) the long way.
#include "kern/ausgabe/nec2_zahlen.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "kern/grund/text.hpp"

namespace ferolith::NEC2Ausgabe {

namespace {

bool istZiffer(char c) { return c >= '0' && c <= '9'; }

// Whether the text at the start of `rest` begins with a Unicode number character (digits of
// any script, fractions, superscripts), decoding one UTF-8 code point.
bool beginntMitZahlzeichen(std::string_view rest) {
  if (rest.empty()) return false;
  if (static_cast<unsigned char>(rest.front()) < 0x80) return istZiffer(rest.front());
  UChar32 zeichen = 0;
  int32_t i = 0;
  const auto laenge = static_cast<int32_t>(std::min<std::size_t>(rest.size(), 8));
  U8_NEXT(reinterpret_cast<const uint8_t*>(rest.data()), i, laenge, zeichen);
  if (zeichen < 0) return false;
  const auto art = u_charType(zeichen);
  return art == U_DECIMAL_DIGIT_NUMBER || art == U_LETTER_NUMBER || art == U_OTHER_NUMBER;
}

// C-style hexadecimal floating text ("0x1.8p3", "-0X10"), which strtod reads too.
std::optional<double> hexZahl(std::string_view stueck) {
  bool negativ = false;
  if (!stueck.empty() && (stueck.front() == '-' || stueck.front() == '+')) {
    negativ = stueck.front() == '-';
    stueck.remove_prefix(1);
  }
  if (stueck.size() < 3 || stueck[0] != '0' || (stueck[1] != 'x' && stueck[1] != 'X')) {
    return std::nullopt;
  }
  stueck.remove_prefix(2);
  if (stueck.front() == '-' || stueck.front() == '+') return std::nullopt;
  double wert = 0;
  const auto [ende, fehler] =
      std::from_chars(stueck.data(), stueck.data() + stueck.size(), wert, std::chars_format::hex);
  if (fehler != std::errc() || ende != stueck.data() + stueck.size()) return std::nullopt;
  return negativ ? -wert : wert;
}

}  // namespace

std::optional<double> stueckLesen(std::string_view stueck) {
  const char erstes = stueck.front();
  // Most pieces that are words start with a letter; only the words for infinity and
  // not-a-number can be numbers then.
  if (!istZiffer(erstes) && erstes != '-' && erstes != '+' && erstes != '.' && erstes != 'i' &&
      erstes != 'I' && erstes != 'n' && erstes != 'N') {
    return std::nullopt;
  }
  // The common case, a plain number that from_chars takes whole, needs nothing more; every
  // other piece goes the long way.
  double wert = 0;
  const char* const ende = stueck.data() + stueck.size();
  if (const auto [bis, fehler] = std::from_chars(stueck.data(), ende, wert);
      fehler == std::errc() && bis == ende) {
    return wert;
  }
  for (const char c : stueck) {
    if (c == '\t' || c == '\v' || c == '\f' || c == '\n' || c == '\r') return std::nullopt;
  }
  if (const auto gelesen = zahlLesen(stueck)) return gelesen;
  return hexZahl(stueck);
}

std::vector<double> zahlen(std::string_view zeile) {
  std::vector<double> ergebnis;
  zahlenDurchgehen(zeile, std::string_view::npos,
                   [&ergebnis](double wert, std::string_view) { ergebnis.push_back(wert); });
  return ergebnis;
}

bool beginntMitZahl(std::string_view zeile) {
  std::size_t anfang = 0;
  while (anfang < zeile.size() && (zeile[anfang] == ' ' || zeile[anfang] == '\t')) ++anfang;
  if (anfang == zeile.size()) return false;
  std::string_view rest = zeile.substr(anfang);
  if (rest.front() == '-' || rest.front() == '+' || rest.front() == '.') {
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  }
  return beginntMitZahlzeichen(rest);
}

}  // namespace ferolith::NEC2Ausgabe
