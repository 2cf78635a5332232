// The lines of a deck or output text, for comparing decks line by line in tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace ferolith::test {

inline std::vector<std::string> zeilen(const std::string& text) {
  std::vector<std::string> ergebnis;
  std::istringstream strom(text);
  for (std::string zeile; std::getline(strom, zeile);) ergebnis.push_back(zeile);
  return ergebnis;
}

}  // namespace ferolith::test
