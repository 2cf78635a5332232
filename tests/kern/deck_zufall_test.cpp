// Random and malformed formulas and deck texts: each must give a value, an Ausdruck::Fehler or a
// document, never a crash, a hang or another exception. Fixed seeds keep every run the same.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kern/ausdruck.hpp"
#include "kern/modell.hpp"

using ferolith::Modell;
using ferolith::Variablentabelle;
namespace Ausdruck = ferolith::Ausdruck;

namespace {

class Zufall {
 public:
  explicit Zufall(unsigned saat) : gen_(saat) {}

  std::size_t bis(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(gen_);
  }

  template <std::size_t N>
  const char* eines(const char* const (&liste)[N]) {
    return liste[bis(N)];
  }

  // Formula-like text: mostly pieces of the grammar, sometimes garbage.
  std::string formel(std::size_t maxTeile) {
    static const char* const teile[] = {
        "1",    "2.5",    ".",      "e",      "E",      "e-",    "1e3",
        "+",    "-",      "*",      "/",      "^",      "(",     ")",
        " ",    "\t",     "pi",     "C0",     "sin(",   "sind(", "int(",
        "log(", "sqrt(",  "mm",     "cm",     "in",     "ft",    "x",
        "L",    "höhe",   "_",      "foo(",   ",",      "'",     "=",
        "×",    "\u2212", "\u0301", "\u0663", "\u2028", "\xff",  "\xc3",
        "\r\n", "ß",      "0x1p3",  "inf",    "nan",    "1e999", "9999999999999999999999",
        "ﬁ",    "İ",
    };
    std::string text;
    const std::size_t anzahl = bis(maxTeile + 1);
    for (std::size_t i = 0; i < anzahl; ++i) text += eines(teile);
    if (bis(50) == 0) text += std::string(bis(3000), "(-^+"[bis(4)]);
    if (bis(20) == 0) text += zufallsbytes(bis(20));
    return text;
  }

  std::string zufallsbytes(std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += static_cast<char>(bis(256));
    return text;
  }

  // Deck-like text: card lines of known and unknown types with formula fields, SY and CM lines,
  // assorted separators and line breaks, and raw bytes.
  std::string deck() {
    static const char* const typen[] = {
        "GW", "gw", "GA", "GH", "GS", "GM", "GR", "GX",       "GE", "GC", "GN", "EX", "LD", "TL",
        "NT", "FR", "RP", "EK", "KH", "XQ", "NE", "NH",       "PT", "PQ", "EN", "CM", "CE", "SY",
        "sy", "cm", "ZZ", "12", "ß",  "ßx", "é",  "e\u0301x", "'",  "",   "A",  "ﬁ"};
    static const char* const trenner[] = {" ", ",", "\t", "  ", " , ", "=", "'", "\u00a0"};
    static const char* const umbrueche[] = {"\n", "\r\n", "\r", "\v", "\f", "\u0085", "\u2028"};
    std::string text;
    const std::size_t zeilen = bis(25);
    for (std::size_t z = 0; z < zeilen; ++z) {
      if (bis(15) == 0) {
        text += zufallsbytes(bis(40));
      } else {
        if (bis(4) == 0) text += " \t";
        text += eines(typen);
        const std::size_t felder = bis(14);
        for (std::size_t f = 0; f < felder; ++f) {
          text += eines(trenner);
          if (bis(3) == 0) text += eines(typen) + std::string("=");
          text += formel(4);
        }
      }
      text += eines(umbrueche);
    }
    return text;
  }

 private:
  std::mt19937 gen_;
};

// A value or an Ausdruck::Fehler; anything else escapes and fails the test.
void auswertenOderFehler(const std::string& formel, const Variablentabelle& variablen) {
  try {
    Ausdruck::auswerten(formel, variablen);
  } catch (const Ausdruck::Fehler& fehler) {
    EXPECT_NE(std::string(fehler.what()), "");
  }
}

}  // namespace

TEST(DeckZufall, Formeln) {
  Zufall zufall(20261214);
  const Variablentabelle variablen{{"x", 2}, {"l", 10}, {"höhe", 3}};
  for (int i = 0; i < 20000; ++i) {
    const std::string formel = zufall.formel(12);
    SCOPED_TRACE(formel);
    auswertenOderFehler(formel, variablen);
  }
}

TEST(DeckZufall, Decktexte) {
  Zufall zufall(4711);
  for (int i = 0; i < 3000; ++i) {
    const std::string text = zufall.deck();
    SCOPED_TRACE(text);
    const Modell modell = Modell::lesen(text, "zufall");
    EXPECT_EQ(modell.z0, 50);
    for (const auto& karte : modell.karten) {
      EXPECT_NE(karte.typ, "CM");
      EXPECT_NE(karte.typ, "CE");
      EXPECT_NE(karte.typ, "SY");
    }
    // A written text reads back into the same text.
    const std::string eins = modell.schreiben();
    const std::string zwei = Modell::lesen(eins, "zufall").schreiben();
    EXPECT_EQ(zwei, eins);
    try {
      const std::string deck = modell.deck();
      EXPECT_NE(deck.find("\nEN"), std::string::npos);
      EXPECT_EQ(deck.back(), '\n');
      modell.frequenzen();
    } catch (const Ausdruck::Fehler&) {
    }
  }
}
