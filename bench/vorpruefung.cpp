// What the pre-check costs a large deck: a wire grid of N GW cards (one straight wire of 3
// segments each, with formulas over two variables, before GE, EX, FR and EN), pre-checked as the
// compute job does before its run, against writing the kernel deck of the same model. Both
// evaluate every formula once; the pre-check must stay of the deck's order and grow linearly.
// Prints the median of the rounds for 2,000, 20,000 and 200,000 cards.
//
//   build/bin/bench_vorpruefung [runden]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "argumente.hpp"
#include "kern/analysen/modellpruefung.hpp"
#include "kern/grund/text.hpp"
#include "messen.hpp"

namespace {

using namespace ferolith;

Modell gitter(int karten) {
  Modell m;
  m.variablen = {Variable("d", "0.1"), Variable("h", "1")};
  for (int i = 0; i < karten; ++i) {
    const std::string x = formatiert("%d*d", i);
    m.karten.emplace_back("GW", std::vector<std::string>{formatiert("%d", i + 1), "3"},
                          std::vector<std::string>{x, "0", "0", x, "h", "0", "0.001"});
  }
  m.karten.emplace_back("GE", std::vector<std::string>{"0"});
  m.karten.emplace_back("EX", std::vector<std::string>{"0", "1", "2", "0"},
                        std::vector<std::string>{"1", "0"});
  m.karten.emplace_back("FR", std::vector<std::string>{"0", "1", "0", "0"},
                        std::vector<std::string>{"14", "0"});
  m.karten.emplace_back("EN");
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  const int runden = ferolith::bench::Aufruf(argc, argv, "[runden]", 1).zahl(1, 5, 1, "runden");
  for (const int karten : {2000, 20000, 200000}) {
    const Modell m = gitter(karten);
    std::vector<double> pruefen, deck;
    std::optional<std::string> meldung;
    for (int runde = 0; runde < runden; ++runde) {
      pruefen.push_back(bench::sekunden([&] { meldung = Modellpruefung::vorpruefen(m); }));
      deck.push_back(bench::sekunden([&] { (void)m.deck(); }));
    }
    std::printf("%s\n", formatiert("%6d GW-Karten: Vorprüfung %8.1f ms, Deck %8.1f ms (Median "
                                   "aus %d), %s",
                                   karten, 1e3 * bench::median(pruefen), 1e3 * bench::median(deck),
                                   runden, meldung ? meldung->c_str() : "kein Einwand")
                            .c_str());
  }
  return 0;
}
