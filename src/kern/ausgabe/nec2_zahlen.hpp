// The numbers on a line of NEC-2 text, the same in a kernel's output and in a deck's cards:
// pieces between blanks that read completely as a number without regard to the process locale.
// The output reader and the course of a deck both read their lines by these rules.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace ferolith::NEC2Ausgabe {

// One blank-free piece of a line read as a number, or none. Pieces holding any white space
// (a tab, a form feed) are words, whatever the rest of them looks like.
std::optional<double> stueckLesen(std::string_view stueck);

// The plain decimal piece that starts at `i` (a sign, digits with at most one point, and an
// exponent of at most three digits after "E" or "e"), read in one pass when its value comes out
// exactly as `stueckLesen` reads it: at most 15 digits and a power of ten of at most 22 either
// way, so that the one multiplication or division rounds as the reading of the whole decimal
// does. Gives the end of the piece (a blank or the end of the line) with `wert` set; npos for any
// other piece, which `stueckLesen` decides. Kernel tables are made of such pieces.
inline std::size_t einfacheZahl(std::string_view zeile, std::size_t i, double& wert) {
  static constexpr double zehner[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr std::size_t nichts = std::string_view::npos;
  const char* p = zeile.data() + i;
  const char* const ende = zeile.data() + zeile.size();
  bool negativ = false;
  if (p < ende && (*p == '-' || *p == '+')) negativ = *p++ == '-';
  // Digits beyond 19 overflow the mantissa; such a piece has more than 15 and goes the long way.
  unsigned long long mantisse = 0;
  unsigned ziffer = 0;
  const char* const anfang = p;
  while (p < ende && (ziffer = static_cast<unsigned char>(*p) - '0') <= 9) {
    mantisse = mantisse * 10 + ziffer;
    ++p;
  }
  std::size_t ziffern = static_cast<std::size_t>(p - anfang);
  int nachkomma = 0;
  if (p < ende && *p == '.') {
    const char* const komma = ++p;
    while (p < ende && (ziffer = static_cast<unsigned char>(*p) - '0') <= 9) {
      mantisse = mantisse * 10 + ziffer;
      ++p;
    }
    nachkomma = static_cast<int>(p - komma);
    ziffern += static_cast<std::size_t>(p - komma);
  }
  if (ziffern == 0 || ziffern > 15) return nichts;
  int exponent = 0;
  if (p < ende && (*p == 'E' || *p == 'e')) {
    ++p;
    bool exponentNegativ = false;
    if (p < ende && (*p == '-' || *p == '+')) exponentNegativ = *p++ == '-';
    const char* const hochAnfang = p;
    while (p < ende && p - hochAnfang < 3 && (ziffer = static_cast<unsigned char>(*p) - '0') <= 9) {
      exponent = exponent * 10 + static_cast<int>(ziffer);
      ++p;
    }
    if (p == hochAnfang) return nichts;
    if (exponentNegativ) exponent = -exponent;
  }
  if (p < ende && *p != ' ') return nichts;
  const int hoch = exponent - nachkomma;
  double betrag = 0;
  if (mantisse != 0) {
    if (hoch < -22 || hoch > 22) return nichts;
    const auto m = static_cast<double>(mantisse);
    betrag = hoch >= 0 ? m * zehner[hoch] : m / zehner[-hoch];
  }
  wert = negativ ? -betrag : betrag;
  return static_cast<std::size_t>(p - zeile.data());
}

// The first position from `i` on that holds no blank; the line's size when there is none.
// Table rows are mostly blanks: they are passed eight at a time.
inline std::size_t ohneLeerzeichen(std::string_view zeile, std::size_t i) {
  constexpr unsigned long long leer = 0x2020202020202020ULL;
  const std::size_t n = zeile.size();
  for (; i + 8 <= n; i += 8) {
    unsigned long long acht = 0;
    std::memcpy(&acht, zeile.data() + i, 8);
    if (const unsigned long long anders = acht ^ leer; anders != 0)
      return i + static_cast<std::size_t>(std::countr_zero(anders) / 8);
  }
  while (i < n && zeile[i] == ' ') ++i;
  return i;
}

// Reads numbers of a line until `grenze` of them are found. Calls `nimm` for each, with the
// number and the piece it was read from.
template <typename Nimm>
void zahlenDurchgehen(std::string_view zeile, std::size_t grenze, Nimm&& nimm) {
  std::size_t gefunden = 0;
  std::size_t i = 0;
  const std::size_t n = zeile.size();
  while (i < n && gefunden < grenze) {
    i = ohneLeerzeichen(zeile, i);
    const std::size_t anfang = i;
    double wert = 0;
    if (const std::size_t ende = einfacheZahl(zeile, i, wert); ende != std::string_view::npos) {
      nimm(wert, zeile.substr(anfang, ende - anfang));
      ++gefunden;
      i = ende;
      continue;
    }
    while (i < n && zeile[i] != ' ') ++i;
    if (i == anfang) break;
    const std::string_view stueck = zeile.substr(anfang, i - anfang);
    if (const auto wert = stueckLesen(stueck)) {
      nimm(*wert, stueck);
      ++gefunden;
    }
  }
}

// The numbers of one line: its pieces between blanks (U+0020 only) that read completely as a
// number without regard to the process locale; other pieces are skipped.
std::vector<double> zahlen(std::string_view zeile);

// Whether the line, after leading blanks and tabs, begins with a number: a digit, or a sign or
// decimal point followed (after further points) by a digit.
bool beginntMitZahl(std::string_view zeile);

}  // namespace ferolith::NEC2Ausgabe
