// Random and malformed formulas and deck texts: each must give a value, an Ausdruck::Fehler or a
// document, never a crash, a hang or another exception. Random geometries must give nec2c the
// same antenna before and after flattening. Fixed seeds keep every run the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ausgabe/nec2c_testlauf.hpp"
#include "kern/grund/text.hpp"
#include "kern/modell/ausdruck.hpp"
#include "kern/modell/geometrie.hpp"
#include "kern/modell/modell.hpp"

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

// ---------------------------------------------------------------------------------------------
// Random geometries through nec2c: the original deck, the flattened one and the one with unique
// tags must give nec2c the same segments, patches, feed impedances and printed currents.

namespace {

using ferolith::formatiert;
namespace Geometrie = ferolith::Geometrie;
namespace testlauf = ferolith::testlauf;

// Builds one deck at a time. Every element sits in its own slab of a box in the positive octant,
// clear of the planes and of the neighbouring wedges that GX and GR copy it into, so that no
// copy touches another and nec2c never refuses the geometry.
class Zufallsgeometrie {
 public:
  explicit Zufallsgeometrie(unsigned saat) : gen_(saat) {}

  std::string deck() {
    karten_.clear();
    tags_.clear();
    segmente_ = 0;
    bildZuwachs_ = 0;
    const int elemente = zahl(1, 3);
    for (int k = 0; k < elemente; ++k) element(k);
    if (wuerfel(3)) flaechen(elemente);
    const long long faktor = vervielfaeltigen();
    // Moving the whole structure keeps nec2c's symmetry.
    if (wuerfel(4))
      karten_.push_back(formatiert("GM 0 0 %.1f %.1f %.1f 0.3 -0.2 0.5 %d", wert(-90, 90),
                                   wert(-90, 90), wert(-180, 180), eines({0, -1})));
    if (wuerfel(4)) karten_.push_back(formatiert("GS 0 0 %s", eines({"0.8", "1.25"})));
    const long long gesamt = segmente_ * faktor;
    std::string deck = "CM Zufall\nCE\n";
    for (const std::string& k : karten_) deck += k + "\n";
    deck += "GE 0\n";
    deck += formatiert("EX 0 %d 1 0 1 0\n", tags_.front());
    for (int i = zahl(0, 3); i > 0; --i) deck += last(gesamt);
    if (wuerfel(3)) deck += ausgabe(gesamt);
    return deck + "FR 0 1 0 0 150 0\nXQ\nEN\n";
  }

 private:
  int zahl(int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(gen_); }
  double wert(double von, double bis) {
    return std::uniform_real_distribution<double>(von, bis)(gen_);
  }
  bool wuerfel(int n) { return zahl(1, n) == 1; }
  template <std::size_t N>
  const char* eines(const char* const (&liste)[N]) {
    return liste[static_cast<std::size_t>(zahl(0, N - 1))];
  }

  // Centre of slab k: the elements fit in a sphere of 0.45 m around it.
  double slab(int k) const { return 0.8 + 1.1 * k; }

  void element(int k) {
    const int art = zahl(0, 2);
    // Curves are built around the origin, each with a tag of its own, and moved into place by a
    // GM card that starts at that tag; a wire may share the tag of an earlier element.
    const int tag = art < 2 || tags_.empty() || !wuerfel(2) ? 10 * (k + 1) : tags_.front();
    if (art == 0) {
      const int n = zahl(4, 10);
      const double anfang = wert(-60, 60);
      karten_.push_back(formatiert("GA %d %d %.3f %.2f %.2f 0.002", tag, n, wert(0.15, 0.3), anfang,
                                   anfang + wert(60, 300)));
      segmente_ += n;
    } else if (art == 1) {
      const int jeWindung = zahl(6, 10), windungen = zahl(1, 3);
      const double steigung = wert(0.1, 0.2) / windungen * 2;
      const double a1 = wert(0.1, 0.2);
      const double a2 = wuerfel(2) ? a1 : wert(0.1, 0.2);
      const double b1 = wuerfel(2) ? 0 : wert(0.1, 0.2);
      const double b2 = wuerfel(2) ? 0 : wert(0.1, 0.2);
      const double hoehe = steigung * windungen * (wuerfel(2) ? -1 : 1);
      karten_.push_back(formatiert("GH %d %d %.4f %.4f %.3f %.3f %.3f %.3f 0.002", tag,
                                   jeWindung * windungen, steigung, hoehe, a1, b1, a2, b2));
      segmente_ += jeWindung * windungen;
    } else {
      std::array<double, 3> a{}, b{};
      do {
        for (int i = 0; i < 3; ++i) {
          a[i] = wert(-0.3, 0.3);
          b[i] = wert(-0.3, 0.3);
        }
      } while (std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) < 0.25);
      const int n = zahl(1, 7);
      karten_.push_back(formatiert("GW %d %d %.3f %.3f %.3f %.3f %.3f %.3f 0.002", tag, n,
                                   2.5 + a[0], 0.7 + a[1], slab(k) + a[2], 2.5 + b[0], 0.7 + b[1],
                                   slab(k) + b[2]));
      segmente_ += n;
      tags_.push_back(tag);
      return;
    }
    karten_.push_back(formatiert("GM 0 0 %.1f %.1f %.1f 2.5 0.7 %.2f %d", wert(-90, 90),
                                 wert(-90, 90), wert(-180, 180), slab(k), tag));
    tags_.push_back(tag);
  }

  // Patches in the slab above the wires: one of each kind nec2c reads.
  void flaechen(int k) {
    const double z = slab(k);
    karten_.push_back(formatiert("SP 0 0 2.5 0.7 %.2f %.1f %.1f %.4f", z, wert(-90, 90),
                                 wert(-180, 180), wert(0.005, 0.02)));
    if (wuerfel(2)) {
      karten_.push_back(formatiert("SP 0 1 2.2 0.5 %.2f 2.35 0.5 %.2f", z + 0.2, z + 0.25));
      karten_.push_back(formatiert("SC 0 0 2.35 0.65 %.2f", z + 0.3));
    } else {
      karten_.push_back(formatiert("SM 2 2 2.6 0.5 %.2f 2.8 0.5 %.2f", z - 0.2, z - 0.2));
      karten_.push_back(formatiert("SC 0 0 2.8 0.75 %.2f", z - 0.1));
    }
  }

  // No copies, rotational copies, reflections or translated copies; the factor by which the
  // segment count grows.
  long long vervielfaeltigen() {
    const int zuwachs = wuerfel(2) ? 0 : 100;
    const int art = zahl(0, 3);
    if (art != 0) bildZuwachs_ = zuwachs;
    switch (art) {
      case 1: {
        const int n = eines({2, 3, 4, 6});
        karten_.push_back(formatiert("GR %d %d", zuwachs, n));
        return n;
      }
      case 2: {
        const int code = eines({1, 10, 100, 11, 101, 110, 111});
        karten_.push_back(formatiert("GX %d %03d", zuwachs, code));
        return 1LL << ((code / 100) + (code / 10 % 10) + (code % 10));
      }
      case 3: {
        const int n = zahl(1, 2);
        karten_.push_back(formatiert("GM %d %d 0 0 %.1f 0 0 6 0", zuwachs, n, wert(-180, 180)));
        return n + 1;
      }
      default:
        return 1;
    }
  }

  template <std::size_t N>
  int eines(const int (&liste)[N]) {
    return liste[static_cast<std::size_t>(zahl(0, N - 1))];
  }

  // A load on a range of an element's tag, on a copy's tag, or on absolute segments.
  std::string last(long long gesamt) {
    const char* werte = eines({"50 20 0", "0 0 1e-11", "0 1e-7 0"});
    const int art = std::string(werte) == "50 20 0" ? 4 : 1;
    if (wuerfel(3)) {
      const long long von = zahl(1, static_cast<int>(gesamt));
      const long long bis = std::min(gesamt, von + zahl(0, 8));
      return formatiert("LD %d 0 %lld %lld %s\n", art, von, bis, werte);
    }
    const int tag = tags_[static_cast<std::size_t>(zahl(0, static_cast<int>(tags_.size()) - 1))];
    const int erstes = zahl(0, 6);
    return formatiert("LD %d %d %d %d %s\n", art, tag + (wuerfel(3) ? bildZuwachs_ : 0), erstes,
                      erstes == 0 ? 0 : erstes + zahl(0, 5), werte);
  }

  std::string ausgabe(long long gesamt) {
    if (wuerfel(3)) {
      const long long von = zahl(1, static_cast<int>(gesamt));
      return formatiert("PT 0 0 %lld %lld\n", von, std::min(gesamt, von + zahl(0, 9)));
    }
    const int erstes = zahl(1, 8);
    return formatiert("%s 0 %d %d %d\n", eines({"PT", "PQ"}), tags_.front(), erstes,
                      erstes + zahl(0, 9));
  }

  std::mt19937 gen_;
  std::vector<std::string> karten_;
  std::vector<int> tags_;
  long long segmente_ = 0;
  int bildZuwachs_ = 0;  // tag increment of the first copy; 0 without copies
};

// Printed currents: every row of the original with the same current, and, for the flattened
// deck, no other.
::testing::AssertionResult gleicheStroeme(const std::vector<ferolith::Segment>& soll,
                                          const std::vector<ferolith::Segment>& ist,
                                          bool mehrErlaubt) {
  if (!mehrErlaubt && soll.size() != ist.size())
    return ::testing::AssertionFailure() << soll.size() << " Stromzeilen, " << ist.size();
  for (const auto& s : soll) {
    const auto t = std::find_if(ist.begin(), ist.end(),
                                [&](const ferolith::Segment& x) { return x.nummer == s.nummer; });
    if (t == ist.end()) return ::testing::AssertionFailure() << "Segment " << s.nummer << " fehlt";
    const double d = std::hypot(t->strom.re - s.strom.re, t->strom.im - s.strom.im);
    if (d > 2e-4 * std::hypot(s.strom.re, s.strom.im) + 1e-9)
      return ::testing::AssertionFailure() << "Strom von Segment " << s.nummer << " weicht ab";
  }
  return ::testing::AssertionSuccess();
}

class DeckZufallNec2c : public ::testing::TestWithParam<unsigned> {};

}  // namespace

TEST_P(DeckZufallNec2c, AbgeflachtUndEindeutigRechnetNec2cDasOriginal) {
  Zufallsgeometrie zufall(GetParam());
  int gerechnet = 0;
  constexpr int decks = 30;
  for (int i = 0; i < decks; ++i) {
    const std::string original = zufall.deck();
    SCOPED_TRACE(original);
    const auto soll = testlauf::rechnen(original);
    if (soll.status != 0) continue;
    ++gerechnet;
    const auto segmente = testlauf::segmenttabelle(soll.ausgabe);
    for (const bool eindeutig : {false, true}) {
      const std::string deck =
          eindeutig ? Geometrie::eindeutigeTags(original) : Geometrie::abflachen(original);
      SCOPED_TRACE(deck);
      const auto ist = testlauf::rechnen(deck);
      ASSERT_EQ(ist.status, 0);
      EXPECT_TRUE(
          testlauf::gleicheSegmente(segmente, testlauf::segmenttabelle(ist.ausgabe), !eindeutig));
      EXPECT_TRUE(testlauf::gleicheFlaechen(soll.ausgabe, ist.ausgabe));
      EXPECT_TRUE(testlauf::gleicheImpedanzen(soll.erste.quellen, ist.erste.quellen));
      EXPECT_TRUE(gleicheStroeme(soll.erste.segmente, ist.erste.segmente, eindeutig));
    }
  }
  // Every deck is one nec2c computes, or the comparison would thin out unseen.
  EXPECT_EQ(gerechnet, decks);
}

INSTANTIATE_TEST_SUITE_P(Saaten, DeckZufallNec2c, ::testing::Range(1000u, 1010u));
