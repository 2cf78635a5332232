// What the run without a window costs beside the window's core. (1) The 3-element Yagi over 41
// frequencies with its pattern, by the window's sweep in this process and by the program
// "ferolith --stapel --bereich 13.8:14.6:41" started as a script starts it, and by the same
// program on a deck whose FR card asks for these 41 frequencies, side by side in each round.
// (2) The three files of a 201-frequency sweep with a 37 × 73 pattern: the time to write them
// against the kernel time of the sweep. Prints medians of several rounds.
//
//   build/bin/bench_stapel [runden]

#include "kern/stapel/stapel.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "argumente.hpp"
#include "kern/analysen/analyse.hpp"
#include "kern/formate/exportdatei.hpp"
#include "kern/grund/datei.hpp"
#include "kern/lauf/nec2c_kern.hpp"
#include "kern/lauf/parallel.hpp"
#include "kern/modell/beispiele.hpp"
#include "messen.hpp"

namespace {

using namespace ferolith;
using bench::median;
using bench::sekunden;
namespace fs = std::filesystem;

// Runs the program with `argumente`; throws unless it ends with status 0.
void starten(const std::vector<std::string>& argumente) {
  std::vector<std::string> aufruf{bench::nebenan("ferolith").string()};
  aufruf.insert(aufruf.end(), argumente.begin(), argumente.end());
  if (!bench::starten(aufruf))
    throw std::runtime_error("ferolith --stapel endete nicht mit Status 0");
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Aufruf aufruf(argc, argv, "[runden]", 1);
  const int runden = aufruf.zahl(1, 5, 1, "runden");
  const Nec2cKern kern;
  const Modell yagi = Beispiele::yagi();
  const auto parallel = static_cast<long long>(prozessorAnzahl());
  const fs::path ordner =
      fs::temp_directory_path() / ("bench-stapel-" + std::to_string(::getpid()));
  fs::create_directories(ordner);

  // The same 41 frequencies on the deck's own FR card, which the run computes in chunks too.
  Modell yagi41 = yagi;
  for (Karte& karte : yagi41.karten)
    if (karte.typ == "FR") karte = Karte("FR", {"0", "41", "0", "0"}, {"13.8", "0.02"});
  const fs::path deck = ordner / "yagi41.nec";
  if (Datei::atomarSchreiben(deck, yagi41.schreiben()))
    throw std::runtime_error("Deck nicht geschrieben");

  std::vector<double> kernZeiten, stapelZeiten, deckZeiten;
  for (int r = 0; r < runden; ++r) {
    kernZeiten.push_back(
        sekunden([&] { Analyse::frequenzgang(yagi, kern, 13.8, 14.6, 41, true, parallel); }));
    stapelZeiten.push_back(sekunden([&] {
      starten({"--stapel", "--beispiel", "yagi", "--bereich", "13.8:14.6:41", "--csv",
               (ordner / "y.csv").string(), "--s1p", (ordner / "y.s1p").string(), "--diagramm-csv",
               (ordner / "p.csv").string()});
    }));
    deckZeiten.push_back(sekunden([&] {
      starten({"--stapel", "--datei", deck.string(), "--csv", (ordner / "d.csv").string(), "--s1p",
               (ordner / "d.s1p").string(), "--diagramm-csv", (ordner / "dp.csv").string()});
    }));
  }
  std::printf("Yagi, 41 Frequenzen mit Diagramm (Median aus %d Runden):\n", runden);
  std::printf("  Frequenzgang im Kern des Fensters  %8.1f ms\n", median(kernZeiten) * 1e3);
  std::printf("  ferolith --stapel mit drei Dateien %8.1f ms (%+.1f ms)\n",
              median(stapelZeiten) * 1e3, (median(stapelZeiten) - median(kernZeiten)) * 1e3);
  std::printf("  dasselbe mit FR 0 41 im Deck       %8.1f ms (%+.1f ms)\n",
              median(deckZeiten) * 1e3, (median(deckZeiten) - median(kernZeiten)) * 1e3);

  Modell gross = yagi;
  for (Karte& karte : gross.karten)
    if (karte.typ == "RP") karte = Karte("RP", {"0", "37", "73", "1000"}, {"0", "0", "5", "5"});
  std::vector<double> rechnen, schreiben;
  std::size_t bytes = 0;
  for (int r = 0; r < runden; ++r) {
    std::vector<FrequenzErgebnis> frequenzen;
    rechnen.push_back(sekunden([&] {
      frequenzen = Analyse::frequenzErgebnisse(gross, kern, 13.0, 15.0, 201, true, parallel);
    }));
    // The files as the batch run writes them, each through its own atomic write.
    Stapel::Auftrag auftrag;
    auftrag.ausgaben = {{Exportdatei::Art::frequenzgang, ordner / "g.csv"},
                        {Exportdatei::Art::touchstone, ordner / "g.s1p"},
                        {Exportdatei::Art::diagramm, ordner / "g-diagramm.csv"}};
    Stapel::Lauf lauf;
    lauf.frequenzen = std::move(frequenzen);
    lauf.deck = gross.name;
    lauf.kern = kern.name();
    schreiben.push_back(sekunden([&] {
      if (!Stapel::schreiben(auftrag, lauf).empty()) throw std::runtime_error("nicht geschrieben");
    }));
    bytes = 0;
    for (const Stapel::Ausgabe& ausgabe : auftrag.ausgaben) bytes += fs::file_size(ausgabe.pfad);
  }
  fs::remove_all(ordner);
  std::printf("201 Frequenzen, Diagramm 37 × 73 (Median aus %d Runden):\n", runden);
  std::printf("  Kernzeit des Frequenzgangs         %8.1f ms\n", median(rechnen) * 1e3);
  std::printf("  drei Dateien schreiben (%.1f MB)   %8.1f ms (%.2f %% der Kernzeit)\n",
              static_cast<double>(bytes) / 1e6, median(schreiben) * 1e3,
              100 * median(schreiben) / median(rechnen));
  return 0;
}
