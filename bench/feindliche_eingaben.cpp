// Measures the core on inputs made to hurt it, each at 1x, 10x and 100x its size: the time must
// grow in proportion to the input (linear), and the rewrites must stay within their bounds of
// time and output whatever the deck asks for. Prints one line per input and size.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "argumente.hpp"
#include "kern/ausgabe/nec2_ausgabe.hpp"
#include "kern/grund/text.hpp"
#include "kern/lauf/rechenkern.hpp"
#include "kern/modell/geometrie.hpp"

namespace {

using namespace ferolith;
using Uhr = std::chrono::steady_clock;

std::string wiederholt(const std::string& stueck, std::size_t mal) {
  std::string text;
  text.reserve(stueck.size() * mal);
  for (std::size_t i = 0; i < mal; ++i) text += stueck;
  return text;
}

// Runs `lauf` on the input once and prints its size, time and the size of what it gave.
void messen(const char* name, std::size_t mal, const std::string& eingabe,
            const std::function<std::size_t(const std::string&)>& lauf) {
  const auto start = Uhr::now();
  const std::size_t ergebnis = lauf(eingabe);
  const double sekunden = std::chrono::duration<double>(Uhr::now() - start).count();
  std::fputs(formatiert("%-34s %4zux  Eingabe %9.3f MB  %9.4f s  %7.1f MB/s  Ergebnis %10zu\n",
                        name, mal, static_cast<double>(eingabe.size()) / 1e6, sekunden,
                        static_cast<double>(eingabe.size()) / 1e6 / sekunden, ergebnis)
                 .c_str(),
             stdout);
}

std::size_t gelesen(const std::string& text) {
  const NECErgebnis e = NEC2Ausgabe::lesen(text);
  return e.frequenzen.size() + e.warnungen.size();
}

std::size_t abgeflacht(const std::string& deck) { return Geometrie::abflachen(deck).size(); }
std::size_t eindeutig(const std::string& deck) { return Geometrie::eindeutigeTags(deck).size(); }
std::size_t alsAscii(const std::string& deck) { return ascii(deck).size(); }

// A helix of 100,000 one-segment pieces under one tag: the largest wire list the rewrites build.
const std::string grosseWendel = "GH 1 100000 0.1 1000 1 1 1 1 0.001\n";

}  // namespace

int main(int argc, char** argv) {
  ferolith::bench::Aufruf(argc, argv, "", 0);
  for (const std::size_t mal : {1, 10, 100}) {
    messen("Ausgabe: Kommentarbloecke", mal,
           wiederholt("  - - - COMMENTS - - -\n FREQUENCY : 7 WARNING\n\n", 1000 * mal), gelesen);
  }
  for (const std::size_t mal : {1, 10, 100}) {
    messen("Ausgabe: Umgebungskoepfe", mal, wiederholt(" ANTENNA ENVIRONMENT\n", 1000 * mal),
           gelesen);
  }
  for (const std::size_t mal : {1, 10, 100}) {
    messen("ASCII: Kommentar mit Umlauten", mal,
           "CM " + wiederholt("Länge über Äther ", 600 * mal) + "\nEN\n", alsAscii);
  }
  for (const std::size_t mal : {1, 10, 100}) {
    messen("ASCII: Zeilen mit Umlauten", mal, wiederholt("CM Länge über Äther λ/4\n", 400 * mal),
           alsAscii);
  }
  // Decks of up to about 1 MB: each card costs the whole wire list or writes a line per wire.
  for (const std::size_t mal : {1, 10, 100}) {
    messen("Abflachen: GM ueber alle Draehte", mal,
           grosseWendel + wiederholt("GM 0 0 0 0 1 0 0 0.001\n", 400 * mal) + "GE 0\nEN\n",
           abgeflacht);
  }
  for (const std::size_t mal : {1, 10, 100}) {
    messen("Abflachen: GS ueber alle Draehte", mal,
           grosseWendel + wiederholt("GS 0 0 1.0001\n", 700 * mal) + "GE 0\nEN\n", abgeflacht);
  }
  for (const std::size_t mal : {1, 10, 100}) {
    messen("Abflachen: LD unter Symmetrie", mal,
           "GW 1 1 1 0 0 1 0 1 0.001\nGR 0 50000\nGE 0\n" +
               wiederholt("LD 0 1 1 1 50\n", 700 * mal) + "EN\n",
           abgeflacht);
  }
  for (const std::size_t mal : {1, 10, 100}) {
    messen("Eindeutige Tags: PT ueber ein Tag", mal,
           grosseWendel + "GE 0\n" + wiederholt("PT 0 1 99990 99999\n", 500 * mal) + "EN\n",
           eindeutig);
  }
  for (const std::size_t mal : {1, 10, 100}) {
    messen("Eindeutige Tags: LD ueber ein Tag", mal,
           grosseWendel + "GE 0\n" + wiederholt("LD 0 1 0 0 50\n", 700 * mal) + "EN\n", eindeutig);
  }
  for (const std::size_t mal : {1, 10, 100}) {
    messen("Eindeutige Tags: EX am Tagende", mal,
           grosseWendel + "GE 0\n" + wiederholt("EX 0 1 99999 0 1 0\n", 500 * mal) + "EN\n",
           eindeutig);
  }
  return 0;
}
