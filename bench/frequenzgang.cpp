// How much the chunked parallel sweep gains: the 3-element Yagi over 41 frequencies with its
// pattern, computed (1) by the sweep with one chunk per processor, (2) by the sweep in one
// nec2c run, and (3) by bare nec2c processes started in parallel on the same chunk decks,
// without any of our code around them, and (4) by the sweep again once this process holds 1 GiB
// of touched memory, as the application's window with its scene does: the cost of starting a
// run must not grow with the size of the program that starts it. Prints the median of several
// rounds of each, and compares the best rounds of (1) and (3): on a machine shared with other work
// the best round is the one least disturbed.
//
//   build/bin/bench_frequenzgang [runden]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "argumente.hpp"
#include "kern/analysen/analyse.hpp"
#include "kern/grund/text.hpp"
#include "kern/lauf/nec2c_kern.hpp"
#include "kern/lauf/parallel.hpp"
#include "kern/modell/beispiele.hpp"
#include "kern/modell/modell.hpp"
#include "messen.hpp"

namespace {

using namespace ferolith;
using bench::median;
using bench::sekunden;
namespace fs = std::filesystem;

constexpr double von = 13.8;
constexpr double bis = 14.6;
constexpr long long punkte = 41;

// The decks the sweep writes for `k` chunks: contiguous blocks of ⌈41/k⌉ points.
std::vector<std::string> abschnittDecks(const Modell& modell, long long k) {
  const double schritt = (bis - von) / (punkte - 1);
  const auto groesse = static_cast<long long>(std::ceil(static_cast<double>(punkte) / k));
  std::vector<std::string> decks;
  for (long long a = 0; a < punkte; a += groesse) {
    const long long m = std::min(punkte - a, groesse);
    const Karte fr("FR", {"0", formatiert("%lld", m), "0", "0"},
                   {Modell::zahl(von + schritt * a), Modell::zahl(schritt)});
    decks.push_back(modell.deck({}, fr, false));
  }
  return decks;
}

// Runs nec2c on one deck in its own folder, as a plain child process.
void nackt(const std::string& deck, const fs::path& ordner) {
  fs::create_directories(ordner);
  std::ofstream(ordner / "a.nec") << deck;
  const std::string ein = (ordner / "a.nec").string();
  const std::string aus = (ordner / "a.out").string();
  if (!bench::starten({FEROLITH_NEC2C, "-i", ein, "-o", aus}))
    throw std::runtime_error("nec2c lief nicht durch");
}

void nacktParallel(const std::vector<std::string>& decks, const fs::path& basis) {
  std::vector<std::jthread> threads;
  for (std::size_t i = 0; i < decks.size(); ++i)
    threads.emplace_back([&, i] { nackt(decks[i], basis / formatiert("%zu", i)); });
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Aufruf aufruf(argc, argv, "[runden]", 1);
  const int runden = aufruf.zahl(1, 5, 1, "runden");
  const Modell modell = Beispiele::yagi();
  const Nec2cKern kern(fs::path(FEROLITH_NEC2C));
  const auto prozessoren = static_cast<long long>(prozessorAnzahl());
  const auto decks = abschnittDecks(modell, prozessoren);
  const fs::path basis = fs::temp_directory_path() / formatiert("bench-frequenzgang-%d", getpid());

  std::vector<double> parallel, einzeln, nacktZeiten, erster;
  std::size_t anzahlPunkte = 0;
  for (int r = 0; r < runden; ++r) {
    parallel.push_back(sekunden([&] {
      anzahlPunkte =
          Analyse::frequenzgang(modell, kern, von, bis, punkte, true, prozessoren).size();
    }));
    einzeln.push_back(
        sekunden([&] { Analyse::frequenzgang(modell, kern, von, bis, punkte, true, 1); }));
    nacktZeiten.push_back(sekunden([&] { nacktParallel(decks, basis / formatiert("%d", r)); }));
    // The first chunk alone, on an otherwise idle set of processors: the floor of any sweep.
    erster.push_back(sekunden([&] { nackt(decks[0], basis / formatiert("e%d", r)); }));
  }
  fs::remove_all(basis);

  std::vector<char> ballast(std::size_t{1} << 30);
  std::memset(ballast.data(), 1, ballast.size());
  std::vector<double> gross;
  for (int r = 0; r < runden; ++r) {
    gross.push_back(sekunden(
        [&] { Analyse::frequenzgang(modell, kern, von, bis, punkte, true, prozessoren); }));
  }

  const double tp = median(parallel), t1 = median(einzeln), tn = median(nacktZeiten);
  const double ideal =
      static_cast<double>(punkte) / std::ceil(static_cast<double>(punkte) / prozessoren);
  const double beschleunigung = t1 / tp;
  std::printf(
      "Frequenzgang 3-Element-Yagi, %lld Punkte mit Diagramm, %lld Prozessoren, %zu "
      "Abschnitte, Median aus %d Runden\n",
      punkte, prozessoren, decks.size(), runden);
  std::printf("  paralleler Frequenzgang       %8.3f s  (%zu Punkte)\n", tp, anzahlPunkte);
  std::printf("  ein nec2c-Lauf, 41 Frequenzen %8.3f s\n", t1);
  std::printf("  paralleler Frequenzgang, 1 GiB belegt %.3f s (%c)\n", median(gross),
              ballast[ballast.size() / 2] == 1 ? '+' : '?');
  std::printf("  nackte nec2c-Prozesse parallel %7.3f s\n", tn);
  std::printf("  ein Abschnitt allein (nackt)  %8.3f s\n", median(erster));
  std::printf("  Beschleunigung %.2f von ideal %.2f = %.0f %% (Ziel >= 80 %%)\n", beschleunigung,
              ideal, 100 * beschleunigung / ideal);
  std::printf("  gegen nackte Prozesse: %+.1f %% im Median\n", 100 * (tp / tn - 1));
  const double bestP = *std::min_element(parallel.begin(), parallel.end());
  const double bestN = *std::min_element(nacktZeiten.begin(), nacktZeiten.end());
  std::printf(
      "  beste Runden: paralleler Frequenzgang %.3f s, nackt %.3f s: %+.1f %% (Ziel "
      "innerhalb 10 %%)\n",
      bestP, bestN, 100 * (bestP / bestN - 1));
  return 0;
}
