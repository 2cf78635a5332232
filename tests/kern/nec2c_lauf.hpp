// Runs Debian's nec2c on a deck in a fresh temporary folder and gives its output text, so that
// the reader is tested on what the real kernel prints today.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kern/uuid.hpp"

namespace ferolith::test {

struct Nec2cLauf {
  int status = 0;    // nec2c's exit status
  std::string text;  // the whole of "a.out", empty when nec2c wrote none
};

inline Nec2cLauf nec2cRechnen(const std::string& deck) {
  namespace fs = std::filesystem;
  const fs::path ordner = fs::temp_directory_path() / ("ferolith-test-" + Uuid().text());
  fs::create_directories(ordner);
  { std::ofstream(ordner / "a.nec", std::ios::binary) << deck; }
  const std::string befehl = std::string("cd '") + ordner.string() + "' && '" + FEROLITH_NEC2C +
                             "' -i a.nec -o a.out >/dev/null 2>&1";
  Nec2cLauf lauf;
  const int roh = std::system(befehl.c_str());
  lauf.status = WIFEXITED(roh) ? WEXITSTATUS(roh) : -1;
  std::ifstream aus(ordner / "a.out", std::ios::binary);
  std::ostringstream inhalt;
  inhalt << aus.rdbuf();
  lauf.text = inhalt.str();
  std::error_code egal;
  fs::remove_all(ordner, egal);
  return lauf;
}

}  // namespace ferolith::test
