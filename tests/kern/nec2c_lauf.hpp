// Runs Debian's nec2c on a deck, so that tests compare against what the real kernel prints
// today. The deck goes to nec2c byte for byte (no ASCII form), in a fresh private working folder
// that is removed afterwards, under the kernels' own time limit: nec2c loops forever on some
// broken geometries (a helix without turn spacing).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kern/prozess.hpp"

namespace ferolith::test {

struct Nec2cLauf {
  int status = -1;   // nec2c's exit status, or the signal that ended it
  std::string text;  // the whole of "a.out", empty when nec2c wrote none
};

inline Nec2cLauf nec2cRechnen(const std::string& deck) {
  const Prozess::Arbeitsordner ordner = Prozess::arbeitsordner();
  std::ofstream(ordner.pfad() / "a.nec", std::ios::binary) << deck;
  Nec2cLauf lauf;
  lauf.status =
      Prozess::ausfuehren(FEROLITH_NEC2C, {"-i", "a.nec", "-o", "a.out"}, ordner.pfad()).status;
  std::ostringstream inhalt;
  inhalt << std::ifstream(ordner.pfad() / "a.out", std::ios::binary).rdbuf();
  lauf.text = inhalt.str();
  return lauf;
}

}  // namespace ferolith::test
