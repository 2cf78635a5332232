// Prints the numeric deck of the first example whose name contains the argument (as the
// program's "--beispiel" finds it), so that a test can hand the very same deck to nec2c itself.
//
//   beispiel_deck <part of the name>
//
// Exit 0 with the deck on standard output, 2 when no example matches.
#include <cstdio>
#include <string>

#include "kern/grund/zeichen.hpp"
#include "kern/modell/beispiele.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string gesucht = ferolith::Zeichen::klein(argv[1]);
  for (const ferolith::Beispiele::Eintrag& eintrag : ferolith::Beispiele::alle()) {
    if (ferolith::Zeichen::klein(eintrag.name).find(gesucht) == std::string::npos) continue;
    const std::string deck = eintrag.modell().deck();
    std::fwrite(deck.data(), 1, deck.size(), stdout);
    return 0;
  }
  return 2;
}
