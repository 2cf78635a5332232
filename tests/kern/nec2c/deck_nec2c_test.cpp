// Kernel decks written from documents, run by Debian's nec2c: the deck must be accepted and give
// the feed impedance of the same antenna written by hand.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kern/ausgabe/nec2_ausgabe.hpp"
#include "kern/modell/modell.hpp"
#include "nec2c_lauf.hpp"

using ferolith::Karte;
using ferolith::Komplex;
using ferolith::Modell;
using ferolith::Variable;

namespace {

// The feed impedance nec2c printed for the first frequency.
std::optional<Komplex> speiseimpedanz(const std::string& ausgabe) {
  const ferolith::NECErgebnis e = ferolith::NEC2Ausgabe::lesen(ausgabe);
  if (e.frequenzen.empty()) return std::nullopt;
  return e.frequenzen.front().impedanz;
}

Komplex impedanzVon(const std::string& deck) {
  const auto lauf = ferolith::test::nec2cRechnen(deck);
  EXPECT_EQ(lauf.status, 0) << deck << lauf.text;
  const auto z = speiseimpedanz(lauf.text);
  EXPECT_TRUE(z.has_value()) << lauf.text;
  return z.value_or(Komplex{});
}

// nec2c must give the deck written from a document the feed impedance of the same antenna
// written by hand, within the range its physics expects.
void pruefeSpeisung(const std::string& deck, const std::string& vonHand, Komplex von, Komplex bis) {
  const Komplex z = impedanzVon(deck);
  const Komplex erwartet = impedanzVon(vonHand);
  EXPECT_EQ(z.re, erwartet.re);
  EXPECT_EQ(z.im, erwartet.im);
  EXPECT_GT(z.re, von.re);
  EXPECT_LT(z.re, bis.re);
  EXPECT_GT(z.im, von.im);
  EXPECT_LT(z.im, bis.im);
}

}  // namespace

TEST(DeckNec2c, DipolAusVariablenMitEinheitenUndFunktionen) {
  // A 0.475-wavelength dipole for 14.2 MHz, 30 ft above nothing (free space), 1 mm radius.
  Modell modell;
  modell.kommentar = {"Dipol aus Variablen"};
  modell.variablen = {
      Variable("F", "14.2"),  Variable("Lambda", "c0/f"),   Variable("a", "0.475*LAMBDA*sind(90)"),
      Variable("z", "30 ft"), Variable("r", "sqrt(1mm^2)"), Variable("n", "int(21.7)")};
  modell.karten = {Karte("GW", {"1", "n"}, {"0", "-a/2", "z", "0", "a/2", "z", "r"}),
                   Karte("GE", {"0"}), Karte("EX", {"0", "1", "(n+1)/2", "0"}, {"1", "0"}),
                   Karte("FR", {"0", "1"}, {"f"})};
  const std::string deck = modell.deck();
  EXPECT_EQ(deck,
            "CM Dipol aus Variablen\nCE\n"
            "GW 1 21 0 -5.01413442 9.144 0 5.01413442 9.144 0.001\n"
            "GE 0\nEX 0 1 11 0 1 0 0 0 0 0\nFR 0 1 0 0 14.2 0\nXQ 0\nEN\n");
  // A dipole a little shorter than resonance: near 70 ohms, slightly capacitive.
  pruefeSpeisung(deck,
                 "CM Dipol\nCE\nGW 1 21 0 -5.01413442 9.144 0 5.01413442 9.144 0.001\nGE 0\n"
                 "EX 0 1 11 0 1 0\nFR 0 1 0 0 14.2 0\nXQ\nEN\n",
                 {60, -50}, {75, 0});
}

TEST(DeckNec2c, DokumentAusDecktextMitSymbolen) {
  const Modell modell = Modell::lesen(
      "CM Vertikal ueber Boden\n"
      "ce\n"
      "SY f=7.1, l = c0/f/4 ' Viertelwelle\n"
      "SY R=2mm, n=15\n"
      "gw 1,n, 0 0 0, 0 0 L, r\n"
      "ge 1\n"
      "gn 1\n"
      "ex 0 1 1 0 1 0\n"
      "fr 0 1 0 0 F\n"
      "en\n",
      "vertikal");
  ASSERT_EQ(modell.variablen.size(), 4u);
  const std::string deck = modell.deck();
  EXPECT_EQ(deck,
            "CM Vertikal ueber Boden\nCE\n"
            "GW 1 15 0 0 0 0 0 10.5560725 0.002\n"
            "GE 1\nGN 1 0 0 0 0 0 0 0 0 0\nEX 0 1 1 0 1 0 0 0 0 0\nFR 0 1 0 0 7.1 0\nXQ 0\nEN\n");
  // A quarter-wave monopole over perfect ground: about half a dipole's resistance, and
  // inductive at the full quarter wave.
  pruefeSpeisung(deck,
                 "CM v\nCE\nGW 1 15 0 0 0 0 0 10.5560725 0.002\nGE 1\nGN 1\nEX 0 1 1 0 1 0\n"
                 "FR 0 1 0 0 7.1 0\nXQ\nEN\n",
                 {33, 10}, {45, 35});
}

TEST(DeckNec2c, KhUndGcWerdenAngenommen) {
  // A tapered wire (GC) and the interaction distance (KH) must both reach nec2c as it reads them.
  const Modell modell = [] {
    Modell m;
    m.karten = {Karte("GW", {"1", "20"}, {"0", "0", "0", "0", "0", "10", "0"}),
                Karte("GC", {"0", "0"}, {"1.1", "1mm", "2mm"}),
                Karte("GE", {"0"}),
                Karte("KH", {}, {"0.5"}),
                Karte("EX", {"0", "1", "10", "0"}, {"1"}),
                Karte("FR", {"0", "1"}, {"7"})};
    return m;
  }();
  const std::string deck = modell.deck();
  EXPECT_NE(deck.find("\nGC 0 0 1.1 0.001 0.002\n"), std::string::npos) << deck;
  EXPECT_NE(deck.find("\nKH 0 0 0 0 0.5\n"), std::string::npos) << deck;
  const auto lauf = ferolith::test::nec2cRechnen(deck);
  EXPECT_EQ(lauf.status, 0) << lauf.text;
  EXPECT_NE(lauf.text.find("ABOVE WIRE IS TAPERED.  SEGMENT LENGTH RATIO:   1.10000"),
            std::string::npos);
  EXPECT_NE(lauf.text.find("APPROXIMATE INTEGRATION EMPLOYED"), std::string::npos);
  EXPECT_TRUE(speiseimpedanz(lauf.text).has_value());
}

TEST(DeckNec2c, FlaechenUndKurzesKhAusDerDatei) {
  // A cylinder of patches with two wires, written as such files are: exponent numbers in every
  // patch field and, as older decks do, the interaction distance alone on KH. The document's
  // deck must give the feed impedance nec2c computes from the file, with KH in the columns
  // nec2c reads (it refuses the short form).
  const std::string datei =
      "CM Zylinder mit zwei Draehten\n"
      "CE\n"
      "SP 0 0 1.00000E-01 0 7.33333E-02 0 0 3.84000E-03\n"
      "SP 0 0 1.00000E-01 0 0 0 0 3.84000E-03\n"
      "SP 0 0 1.00000E-01 0 -7.33333E-02 0 0 3.84000E-03\n"
      "GM 0 11 0 0 30 0 0 0\n"
      "SP 0 0 0 0 1.10000E-01 90 0 3.14159E-02\n"
      "SP 0 0 0 0 -1.10000E-01 -90 0 3.14159E-02\n"
      "SM 2 1 -5.00000E-02 -0.2 -1.10000E-01 5.00000E-02 -0.2 -1.10000E-01\n"
      "SC 0 0 5.00000E-02 -0.3 -1.10000E-01\n"
      "GW 1 4 0 0 1.10000E-01 0 0 3.30000E-01 1.00000E-03\n"
      "GW 2 5 1.00000E-01 0 0 3.76000E-01 0 0 1.00000E-03\n"
      "GE 0\n"
      "KH 0.5\n"
      "EX 0 1 1 0 1 0\n"
      "FR 0 1 0 0 300 0\n"
      "XQ\n"
      "EN\n";
  const std::string deck = Modell::lesen(datei, "zylinder").deck();
  EXPECT_NE(deck.find("\nSP 0 0 0.1 0 0.0733333 0 0 0.00384\n"), std::string::npos) << deck;
  EXPECT_NE(deck.find("\nKH 0 0 0 0 0.5\n"), std::string::npos) << deck;
  const Komplex z = impedanzVon(deck);
  std::string fuerNec2c = datei;
  fuerNec2c.replace(fuerNec2c.find("KH 0.5"), 6, "KH 0 0 0 0 0.5");
  const Komplex erwartet = impedanzVon(fuerNec2c);
  EXPECT_EQ(z.re, erwartet.re);
  EXPECT_EQ(z.im, erwartet.im);
}
