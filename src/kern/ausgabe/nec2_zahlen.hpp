// The numbers on a line of NEC-2 text, the same in a kernel's output and in a deck's cards:
// pieces between blanks that read completely as a number without regard to the process locale.
// The output reader and the course of a deck both read their lines by these rules.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace ferolith::NEC2Ausgabe {

// One blank-free piece of a line read as a number, or none. Pieces holding any white space
// (a tab, a form feed) are words, whatever the rest of them looks like.
std::optional<double> stueckLesen(std::string_view stueck);

// Reads numbers of a line until `grenze` of them are found. Calls `nimm` for each, with the
// number and the piece it was read from.
template <typename Nimm>
void zahlenDurchgehen(std::string_view zeile, std::size_t grenze, Nimm&& nimm) {
  std::size_t gefunden = 0;
  std::size_t i = 0;
  const std::size_t n = zeile.size();
  while (i < n && gefunden < grenze) {
    while (i < n && zeile[i] == ' ') ++i;
    const std::size_t anfang = i;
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
