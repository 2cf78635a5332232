/*
 * Checks the built-in example antenna documents: their menu order, names, reference impedance and
 * comment lines, and the exact cards of selected examples. Beispiele::alle lists entries whose
 * modell() builds a new document on each call, and named factories such as dipol or yagi2m build
 * the same documents directly; the tests compare both routes. The helpers texte and karteTexte
 * flatten a Modell or a Karte into plain strings, so documents can be compared while their
 * identifiers are ignored. The cards Beispiele::rp and Beispiele::boden are shared by identifier
 * across builds, while every other card and variable gets a fresh one.
 */
#include "kern/modell/beispiele.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "kern/modell/geometrie.hpp"

namespace ferolith {
namespace {

// Everything of a document but the identifiers.
struct Texte {
  std::string name;
  std::vector<std::string> kommentar;
  // One entry per variable: its name, then its formula.
  std::vector<std::vector<std::string>> variablen;
  // One entry per card: the type, a "|" marker, the integer fields, another "|", the real fields,
  // then "|" joined to the free text; the markers stop a field moved between the integer and real
  // lists from comparing equal.
  std::vector<std::vector<std::string>> karten;
  double z0;
  // Defaulted memberwise equality, so EXPECT_EQ compares every text and z0 exactly.
  bool operator==(const Texte&) const = default;
};

Texte texte(const Modell& m) {
  // The two vector members start empty and are filled from the variables and cards below.
  Texte t{m.name, m.kommentar, {}, {}, m.z0};
  for (const auto& v : m.variablen) t.variablen.push_back({v.name, v.ausdruck});
  for (const auto& k : m.karten) {
    std::vector<std::string> zeile = {k.typ, "|"};
    zeile.insert(zeile.end(), k.ganz.begin(), k.ganz.end());
    zeile.push_back("|");
    zeile.insert(zeile.end(), k.reell.begin(), k.reell.end());
    // The free text is joined onto the last marker, so an empty text still leaves one "|" entry.
    zeile.push_back("|" + k.text);
    t.karten.push_back(zeile);
  }
  return t;
}

// Flattens a card to its type, then its integer fields, then its real fields, with no markers or
// free text; tests use it to spell out an expected card as a list of strings.
std::vector<std::string> karteTexte(const Karte& k) {
  std::vector<std::string> zeile = {k.typ};
  zeile.insert(zeile.end(), k.ganz.begin(), k.ganz.end());
  zeile.insert(zeile.end(), k.reell.begin(), k.reell.end());
  return zeile;
}

// Walks Beispiele::alle in order against the expected names and reference impedances, checking
// that the first comment line repeats the name and that any further lines are the entry from
// hinweise.
TEST(Beispiele, AlleVierzehnInMenueOrdnung) {
  const std::vector<std::pair<std::string, double>> soll = {
      {"Halbwellendipol 20 m", 50},
      {"Inverted-V 40 m", 50},
      {"3-Element-Yagi 20 m", 50},
      {"Groundplane λ/4 mit Radials", 50},
      {"Quad-Schleife 20 m", 100},
      {"Wendelantenne (Helix) 70 cm", 140},
      {"Dipol 2 m (vertikal)", 50},
      {"Dipol 70 cm (vertikal)", 50},
      {"Yagi 2 m, 5 Elemente", 50},
      {"Yagi 70 cm, 5 Elemente", 50},
      {"Kollinear 70 cm, 2 × 5/8 λ", 50},
      {"Handfunkgerät 2 m, kurze Antenne", 50},
      {"868-MHz-Funkmodul: λ/4-Stab auf Platine", 50},
      {"868-MHz-Funkmodul: Federwendel auf Platine", 50},
  };
  const auto& alle = Beispiele::alle();
  // Asserted, so indexing soll[i] below stays in range.
  ASSERT_EQ(alle.size(), soll.size());
  std::size_t mitHinweis = 0;
  for (std::size_t i = 0; i < alle.size(); ++i) {
    SCOPED_TRACE(alle[i].name);
    EXPECT_EQ(alle[i].name, soll[i].first);
    const Modell m = alle[i].modell();
    EXPECT_EQ(m.name, alle[i].name);
    EXPECT_EQ(m.z0, soll[i].second);
    ASSERT_FALSE(m.kommentar.empty());
    EXPECT_EQ(m.kommentar[0], m.name);
    // hinweise is keyed by document name: an example with a note carries the note's lines after
    // the name, and one without it has only the name line.
    const auto it = Beispiele::hinweise().find(m.name);
    if (it != Beispiele::hinweise().end()) {
      ++mitHinweis;
      EXPECT_EQ(std::vector<std::string>(m.kommentar.begin() + 1, m.kommentar.end()), it->second);
    } else {
      EXPECT_EQ(m.kommentar.size(), 1u);
    }
    for (const auto& k : m.karten) EXPECT_EQ(k.text, "");
    // Every example ends with an EN card; back() needs karten to be non-empty.
    EXPECT_EQ(m.karten.back().typ, "EN");
  }
  // Eight of the fourteen examples have a note, and hinweise holds exactly eight entries, so no
  // note is left without a matching example.
  EXPECT_EQ(mitHinweis, 8u);
  EXPECT_EQ(Beispiele::hinweise().size(), 8u);
  // The named factories agree: the quad has only its name line, the handheld has three note lines
  // and the collinear has two.
  EXPECT_EQ(Beispiele::quad().kommentar.size(), 1u);
  EXPECT_EQ(Beispiele::handfunk2m().kommentar.size(), 4u);
  EXPECT_EQ(Beispiele::kollinear70cm().kommentar.size(), 3u);
}

// Builds each example twice: the two documents differ by identifiers only.
TEST(Beispiele, JederAufrufEinNeuesDokumentMitGleichenTexten) {
  for (const auto& e : Beispiele::alle()) {
    SCOPED_TRACE(e.name);
    const Modell a = e.modell();
    const Modell b = e.modell();
    // Modell equality includes identifiers, so fresh ones make two builds unequal.
    EXPECT_NE(a, b);
    EXPECT_EQ(texte(a), texte(b));
    // Fresh identifiers for every card and variable except the shared pattern and ground cards.
    std::set<Uuid> ids;
    // Variable identifiers must all be distinct within one document.
    for (const auto& v : a.variablen) EXPECT_TRUE(ids.insert(v.id).second);
    for (std::size_t i = 0; i < a.karten.size(); ++i) {
      // A card counts as shared when its id equals the one held by rp() or boden(); such cards
      // keep their id between builds, while any other card gets a new id that no variable or other
      // card of the document uses.
      const bool geteilt =
          a.karten[i].id == Beispiele::rp().id || a.karten[i].id == Beispiele::boden().id;
      EXPECT_EQ(a.karten[i].id == b.karten[i].id, geteilt) << a.karten[i].typ;
      if (!geteilt) {
        EXPECT_TRUE(ids.insert(a.karten[i].id).second);
      }
    }
  }
  // Entry 2 of alle is the 3-element Yagi, and its texts equal those of Beispiele::yagi().
  EXPECT_EQ(texte(Beispiele::alle()[2].modell()), texte(Beispiele::yagi()));
}

// The dipole has one card before six closing cards; the ground and pattern cards are the shared
// ones, and the collinear closes with a free-space ending instead.
TEST(Beispiele, GemeinsameKartenUndSchluss) {
  const Modell d = Beispiele::dipol();
  ASSERT_EQ(d.karten.size(), 7u);
  const std::vector<std::vector<std::string>> schluss = {
      {"GE", "1"},
      {"GN", "2", "0", "0", "0", "13", "0.005"},
      {"EX", "0", "1", "11", "0", "1", "0"},
      {"FR", "0", "1", "0", "0", "f", "0"},
      {"RP", "0", "19", "73", "1000", "0", "0", "5", "5"},
      {"EN"}};
  for (std::size_t i = 0; i < schluss.size(); ++i)
    EXPECT_EQ(karteTexte(d.karten[i + 1]), schluss[i]);
  // Index 2 is the GN card and index 5 the RP card of the closing sequence.
  EXPECT_EQ(d.karten[2], Beispiele::boden());
  EXPECT_EQ(d.karten[5], Beispiele::rp());
  // In the groundplane the ground card sits at index 4.
  EXPECT_EQ(Beispiele::groundplane().karten[4], Beispiele::boden());

  // The collinear has GE 0 with no GN card, and an LD card whose field refers to the variable
  // lphase.
  const Modell k = Beispiele::kollinear70cm();
  const std::vector<std::vector<std::string>> frei = {
      {"GE", "0"},
      {"LD", "0", "2", "1", "1", "0", "lphase", "0"},
      {"EX", "0", "1", "1", "0", "1", "0"},
      {"FR", "0", "1", "0", "0", "f", "0"},
      {"RP", "0", "37", "72", "1000", "0", "0", "5", "5"},
      {"EN"}};
  // Seven cards come before the six closing cards, 13 in all.
  ASSERT_EQ(k.karten.size(), 7u + frei.size());
  for (std::size_t i = 0; i < frei.size(); ++i) EXPECT_EQ(karteTexte(k.karten[i + 7]), frei[i]);
}

TEST(Beispiele, YagiFamilieSpeistDasMittelsegment) {
  struct Fall {
    Modell modell;
    const char* segment;
  };
  // The 2 m Yagi feeds segment 11 of tag 2, the 70 cm Yagi segment 7.
  for (const Fall& f : {Fall{Beispiele::yagi2m(), "11"}, Fall{Beispiele::yagi70cm(), "7"}}) {
    SCOPED_TRACE(f.modell.name);
    ASSERT_EQ(f.modell.karten.size(), 11u);
    EXPECT_EQ(karteTexte(f.modell.karten[7]),
              (std::vector<std::string>{"EX", "0", "2", f.segment, "0", "1", "0"}));
    // Card 3 is wire tag 4; its segment count is the same text as the first card's (ganz[1]), it
    // sits at x = a1+a2+a3 and height h, and it spans from -dir2/2 to dir2/2 in y.
    EXPECT_EQ(karteTexte(f.modell.karten[3]),
              (std::vector<std::string>{"GW", "4", f.modell.karten[0].ganz[1], "a1+a2+a3",
                                        "-dir2/2", "h", "a1+a2+a3", "dir2/2", "h", "rad"}));
    std::vector<std::string> namen;
    for (const auto& v : f.modell.variablen) namen.push_back(v.name);
    // Variables must appear in exactly this order.
    EXPECT_EQ(namen, (std::vector<std::string>{"f", "refl", "strahler", "dir1", "dir2", "dir3",
                                               "a1", "a2", "a3", "a4", "h", "rad"}));
  }
}

TEST(Beispiele, HandfunkgeraetGehaeuse) {
  const Modell m = Beispiele::handfunk2m();
  // 66 cards: 58 housing wires (16 + 40 + 2), the antenna wire at index 58, and seven further
  // cards.
  ASSERT_EQ(m.karten.size(), 16u + 40u + 2u + 1u + 7u);
  EXPECT_EQ(karteTexte(m.karten[0]),
            (std::vector<std::string>{"GW", "10", "3", "-0.031", "-0.017", "0", "-0.031", "-0.017",
                                      "0.02525", "0.5mm"}));
  // Housing wires are numbered in sequence: the card at index i has tag 10 + i, and real field 6
  // is the radius 0.5mm.
  for (std::size_t i = 0; i < 58; ++i) {
    EXPECT_EQ(m.karten[i].typ, "GW");
    EXPECT_EQ(m.karten[i].ganz[0], std::to_string(10 + i));
    EXPECT_EQ(m.karten[i].reell[6], "0.5mm");
  }
  // The first ring at z = 0: long sides 3 segments per half, short sides 2, halves meeting in
  // the middle of each side.
  const std::vector<std::vector<std::string>> ring = {
      {"GW", "26", "3", "-0.031", "-0.017", "0", "0", "-0.017", "0", "0.5mm"},
      {"GW", "27", "3", "0", "-0.017", "0", "0.031", "-0.017", "0", "0.5mm"},
      {"GW", "28", "2", "0.031", "-0.017", "0", "0.031", "0", "0", "0.5mm"},
      {"GW", "29", "2", "0.031", "0", "0", "0.031", "0.017", "0", "0.5mm"},
      {"GW", "30", "3", "0.031", "0.017", "0", "0", "0.017", "0", "0.5mm"},
      {"GW", "31", "3", "0", "0.017", "0", "-0.031", "0.017", "0", "0.5mm"},
      {"GW", "32", "2", "-0.031", "0.017", "0", "-0.031", "0", "0", "0.5mm"},
      {"GW", "33", "2", "-0.031", "0", "0", "-0.031", "-0.017", "0", "0.5mm"}};
  // The ring starts at index 16 with tag 26; e.g. index 16 + 3 is tag 29, the second half of the
  // right short side.
  for (std::size_t i = 0; i < ring.size(); ++i) EXPECT_EQ(karteTexte(m.karten[16 + i]), ring[i]);
  // Index 55, the last of the forty ring wires, lies at z = 0.101, the height where the antenna
  // wire starts.
  EXPECT_EQ(m.karten[16 + 39].reell[2], "0.101");
  EXPECT_EQ(karteTexte(m.karten[56]),
            (std::vector<std::string>{"GW", "66", "4", "-0.031", "0", "0.101", "0", "0", "0.101",
                                      "0.5mm"}));
  // The antenna wire has tag 1 and 16 segments, and rises from z = 0.101 by the variable stab.
  EXPECT_EQ(karteTexte(m.karten[58]), (std::vector<std::string>{"GW", "1", "16", "0", "0", "0.101",
                                                                "0", "0", "0.101+stab", "0.5mm"}));
  // Card 60 is a load whose fields are formulas in f, lspule and q.
  EXPECT_EQ(
      karteTexte(m.karten[60]),
      (std::vector<std::string>{"LD", "0", "1", "1", "1", "2*pi*f*lspule/q", "lspule*1e-6", "0"}));
  // Card 61 sets 5.8e7 on tag 0 with zero segment bounds.
  EXPECT_EQ(karteTexte(m.karten[61]),
            (std::vector<std::string>{"LD", "5", "0", "0", "0", "5.8e7"}));
}

TEST(Beispiele, PlatineAlsDrahtgitter) {
  const auto karten = Beispiele::platine();
  // 162 = 84 vertical wires (7 columns × 12) + 78 horizontal wires (13 rows × 6).
  ASSERT_EQ(karten.size(), 162u);
  const std::vector<std::string> spalten = {"-0.0125",         "-0.00833333333", "-0.00416666667",
                                            "1.734723476E-18", "0.00416666667",  "0.00833333333",
                                            "0.0125"};
  const std::vector<std::string> zeilen = {
      "0",     "0.00416666667", "0.00833333333", "0.0125", "0.0166666667", "0.0208333333",
      "0.025", "0.0291666667",  "0.0333333333",  "0.0375", "0.0416666667", "0.0458333333",
      "0.05"};
  // Vertical wire for column k and row step i is at index 12k + i with tag 10 + 12k + i; e.g. k =
  // 1, i = 0 gives index 12 and tag 22.
  for (std::size_t k = 0; k < 7; ++k)
    for (std::size_t i = 0; i < 12; ++i)
      EXPECT_EQ(
          karteTexte(karten[k * 12 + i]),
          (std::vector<std::string>{"GW", std::to_string(10 + k * 12 + i), "1", spalten[k], "0",
                                    zeilen[i], spalten[k], "0", zeilen[i + 1], "0.4mm"}));
  // Horizontal wires start at index 84 with tag 94 + 6i + k; e.g. i = 12, k = 5 gives index 161
  // and tag 171, the card checked next.
  for (std::size_t i = 0; i < 13; ++i)
    for (std::size_t k = 0; k < 6; ++k)
      EXPECT_EQ(
          karteTexte(karten[84 + i * 6 + k]),
          (std::vector<std::string>{"GW", std::to_string(94 + i * 6 + k), "1", spalten[k], "0",
                                    zeilen[i], spalten[k + 1], "0", zeilen[i], "0.4mm"}));
  // The last card is the rightmost horizontal wire of the top row, at z = 0.05.
  EXPECT_EQ(karteTexte(karten.back()),
            (std::vector<std::string>{"GW", "171", "1", "0.00833333333", "0", "0.05", "0.0125", "0",
                                      "0.05", "0.4mm"}));

  const Modell stab = Beispiele::loraStab();
  const Modell feder = Beispiele::loraFeder();
  // Both examples place their own cards after the 162 board wires: seven for the rod and eight for
  // the spring coil.
  EXPECT_EQ(stab.karten.size(), 162u + 7u);
  EXPECT_EQ(feder.karten.size(), 162u + 8u);
  // Each antenna wire starts at x = 0 on the board's top edge z = 0.05 and rises by the variable
  // stab or feder.
  EXPECT_EQ(karteTexte(stab.karten[162]),
            (std::vector<std::string>{"GW", "1", "22", "0", "0", "0.05", "0", "0", "0.05+stab",
                                      "0.4mm"}));
  EXPECT_EQ(karteTexte(feder.karten[162]),
            (std::vector<std::string>{"GW", "1", "3", "0", "0", "0.05", "0", "0", "0.05+feder",
                                      "0.4mm"}));
}

}  // namespace
}  // namespace ferolith
