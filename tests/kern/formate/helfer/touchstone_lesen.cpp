// A small program for the tests of the Touchstone reader from Python: it reads one file and
// writes each point as "MHz R X" with every digit a double holds.
//
//   touchstone_lesen <file>
//
// Exit 0 after the points, 1 with the reader's message on standard error.
#include <cstdio>

#include "kern/formate/touchstone.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  try {
    for (const auto& p : ferolith::Touchstone::lesen(std::filesystem::path(argv[1])).punkte)
      std::printf("%.17g %.17g %.17g\n", p.mhz, p.impedanz.re, p.impedanz.im);
    return 0;
  } catch (const ferolith::Touchstone::Lesefehler& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
