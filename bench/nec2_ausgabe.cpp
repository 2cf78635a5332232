// Measures the NEC-2 output reader on a large real output: a five-element Yagi for 20 m over
// 41 frequencies with the full pattern in 5° steps, as the sweep of the application asks for
// it. Prints the reader's throughput and its time as a share of nec2c's time for the same
// output, both measured in this one run.
#include "kern/ausgabe/nec2_ausgabe.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "argumente.hpp"
#include "kern/grund/text.hpp"
#include "kern/grund/uuid.hpp"
#include "messen.hpp"

namespace {

using Uhr = std::chrono::steady_clock;

double sekundenSeit(Uhr::time_point start) {
  return std::chrono::duration<double>(Uhr::now() - start).count();
}

const char* const yagiDeck =
    "CM Fuenf-Element-Yagi 20 m, 41 Frequenzen, volles Diagramm\n"
    "CE\n"
    "GW 1 21 -4.0 -5.40 0 -4.0 5.40 0 0.006\n"
    "GW 2 21 0.0 -5.15 0 0.0 5.15 0 0.006\n"
    "GW 3 21 3.0 -4.90 0 3.0 4.90 0 0.006\n"
    "GW 4 21 6.5 -4.85 0 6.5 4.85 0 0.006\n"
    "GW 5 21 10.5 -4.80 0 10.5 4.80 0 0.006\n"
    "GE 0\n"
    "EX 0 2 11 0 1 0\n"
    "FR 0 41 0 0 13.8 0.02\n"
    "RP 0 37 73 1000 0 0 5 5\n"
    "EN\n";

// Runs nec2c on a.nec in `ordner` and gives its wall-clock time in seconds.
double nec2cLaufen(const std::filesystem::path& ordner) {
  const std::string ein = (ordner / "a.nec").string();
  const std::string aus = (ordner / "a.out").string();
  const auto start = Uhr::now();
  const bool gelaufen = ferolith::bench::starten({FEROLITH_NEC2C, "-i", ein, "-o", aus});
  const double dauer = sekundenSeit(start);
  return gelaufen ? dauer : -1;
}

}  // namespace

int main(int argc, char** argv) {
  ferolith::bench::Aufruf(argc, argv, "", 0);
  namespace fs = std::filesystem;
  using namespace ferolith;
  const fs::path ordner = fs::temp_directory_path() / ("nec-" + Uuid().text().substr(0, 8));
  fs::create_directories(ordner);
  std::ofstream(ordner / "a.nec") << yagiDeck;

  const double kernZeit = nec2cLaufen(ordner);
  std::ifstream datei(ordner / "a.out", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(datei), {}};
  std::error_code egal;
  fs::remove_all(ordner, egal);
  if (kernZeit < 0 || text.empty()) {
    std::fprintf(stderr, "nec2c lief nicht oder schrieb keine Ausgabe\n");
    return 1;
  }

  // Repeat the read for at least a second and take the fastest pass: the reader's own cost
  // without the noise of other processes.
  std::vector<double> zeiten;
  std::size_t richtungen = 0;
  std::size_t frequenzen = 0;
  const auto anfang = Uhr::now();
  while (zeiten.size() < 5 || sekundenSeit(anfang) < 1.0) {
    const auto start = Uhr::now();
    const NECErgebnis e = NEC2Ausgabe::lesen(text);
    zeiten.push_back(sekundenSeit(start));
    frequenzen = e.frequenzen.size();
    richtungen = 0;
    for (const auto& f : e.frequenzen) richtungen += f.diagramm.size();
  }
  std::sort(zeiten.begin(), zeiten.end());
  const double beste = zeiten.front();
  const double median = zeiten[zeiten.size() / 2];
  const double mb = static_cast<double>(text.size()) / 1e6;

  std::fputs(
      formatiert("Ausgabe: %.2f MB, %zu Frequenzen, %zu Richtungen\n", mb, frequenzen, richtungen)
          .c_str(),
      stdout);
  std::fputs(formatiert("nec2c: %.3f s\n", kernZeit).c_str(), stdout);
  std::fputs(formatiert("lesen: bester Lauf %.2f ms (%.0f MB/s), Median %.2f ms (%.0f MB/s), "
                        "%zu Laeufe\n",
                        beste * 1e3, mb / beste, median * 1e3, mb / median, zeiten.size())
                 .c_str(),
             stdout);
  std::fputs(formatiert("Anteil an der Zeit von nec2c: %.2f %% (Median %.2f %%)\n",
                        100 * beste / kernZeit, 100 * median / kernZeit)
                 .c_str(),
             stdout);
  return 0;
}
