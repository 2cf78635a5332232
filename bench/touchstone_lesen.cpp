// How fast a measured antenna is read: a Touchstone file of 1,000,000 frequencies (S in RI form
// at MHz, as an analyser writes it, some 45 MB) is written to the temporary folder once and read
// whole from its path by the core's reader, in several rounds. Prints the median and the
// largest round; the goal is under a second.
//
//   build/bin/bench_touchstone_lesen [runden] [frequenzen]

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "argumente.hpp"
#include "kern/formate/touchstone.hpp"
#include "kern/grund/text.hpp"
#include "messen.hpp"

using namespace ferolith;

int main(int argc, char** argv) {
  const bench::Aufruf aufruf(argc, argv, "[runden] [frequenzen]", 2);
  const int runden = aufruf.zahl(1, 5, 1, "runden");
  const int frequenzen = aufruf.zahl(2, 1'000'000, 1, "frequenzen");

  const std::filesystem::path pfad = std::filesystem::temp_directory_path() /
                                     ("bench-touchstone-" + std::to_string(::getpid()) + ".s1p");
  {
    std::ofstream datei(pfad);
    datei << "! Messung eines Analysators\n# MHz S RI R 50\n";
    for (int i = 0; i < frequenzen; ++i) {
      const double mhz = 1.0 + 29.0 * i / frequenzen;
      datei << formatiert("%.6f %.9f %.9f\n", mhz, 0.3 * (i % 97) / 97.0 - 0.1,
                          0.2 - 0.4 * (i % 89) / 89.0);
    }
  }
  std::vector<double> zeiten;
  std::size_t punkte = 0;
  for (int r = 0; r < runden; ++r)
    zeiten.push_back(bench::sekunden([&] { punkte = Touchstone::lesen(pfad).punkte.size(); }));
  const auto groesse = std::filesystem::file_size(pfad);
  std::filesystem::remove(pfad);
  std::printf("Touchstone lesen: %zu Frequenzen, %.1f MB, %d Runden\n", punkte,
              static_cast<double>(groesse) / 1e6, runden);
  std::printf("  Median %8.3f s, langsamste Runde %8.3f s (Ziel unter 1 s)\n",
              bench::median(zeiten), *std::max_element(zeiten.begin(), zeiten.end()));
  return 0;
}
