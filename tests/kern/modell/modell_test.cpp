/*
 * Tests the document model. A default Modell has fixed values, and Karte upper-cases its type on
 * construction. Equality includes the identifiers that each construction makes fresh, so only
 * copies compare equal. The static card table maps types to their integer and real field counts
 * and descriptions. Modell::zahl writes numbers the way printf does in the "C" locale, switching
 * between %.9g and %.9E by magnitude.
 */
#include "kern/modell/modell.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "kern/grund/text.hpp"

using ferolith::Karte;
using ferolith::Modell;
using ferolith::Variable;

TEST(Modell, LeeresDokument) {
  const Modell modell;
  EXPECT_EQ(modell.name, "Neue Antenne");
  EXPECT_TRUE(modell.kommentar.empty());
  EXPECT_TRUE(modell.variablen.empty());
  EXPECT_TRUE(modell.karten.empty());
  EXPECT_EQ(modell.z0, 50);
  // Two default models compare equal, so an empty model holds no identifier that differs between
  // constructions.
  EXPECT_EQ(Modell(), Modell());
}

TEST(Modell, KarteUndVariableBeimAnlegen) {
  const Karte karte("gw", {"1", "5"}, {"0", "h"}, "Strahler");
  EXPECT_EQ(karte.typ, "GW");
  EXPECT_EQ(karte.ganz, (std::vector<std::string>{"1", "5"}));
  EXPECT_EQ(karte.reell, (std::vector<std::string>{"0", "h"}));
  EXPECT_EQ(karte.text, "Strahler");
  EXPECT_EQ(Karte("ex").text, "");
  // Upper-casing is full Unicode, not ASCII only.
  EXPECT_EQ(Karte("äb").typ, "ÄB");

  const Variable variable("L", "10cm");
  EXPECT_EQ(variable.name, "L");
  EXPECT_EQ(variable.ausdruck, "10cm");
  EXPECT_FALSE(variable.optimieren);
  EXPECT_FALSE(variable.minimum.has_value());
  EXPECT_FALSE(variable.maximum.has_value());

  // Assigning the field directly keeps the text as it is.
  Karte roh("GW");
  // Only the constructor upper-cases the type, so direct assignment can leave a lower-case type.
  roh.typ = "gw";
  EXPECT_EQ(roh.typ, "gw");
}

// Copying a model copies the ids, so b starts equal to a. Each later change to a single field,
// such as a bound, the card text, z0, the name, an extra real or the optimise flag, must break
// equality on its own.
TEST(Modell, Gleichheit) {
  // Identifiers take part: equal arguments still make different cards and variables.
  EXPECT_NE(Karte("GW", {"1"}), Karte("GW", {"1"}));
  EXPECT_NE(Variable("a", "1"), Variable("a", "1"));

  Modell a;
  a.kommentar = {"Dipol"};
  a.variablen.emplace_back("l", "10");
  a.karten.emplace_back("GW", std::vector<std::string>{"1", "5"});
  Modell b = a;
  EXPECT_EQ(a, b);

  b.variablen[0].minimum = 1;
  EXPECT_NE(a, b);
  a.variablen[0].minimum = 1;
  EXPECT_EQ(a, b);
  b.variablen[0].maximum = 2;
  EXPECT_NE(a, b);

  b = a;
  b.karten[0].text = "Notiz";
  EXPECT_NE(a, b);
  b = a;
  b.z0 = 75;
  EXPECT_NE(a, b);
  b = a;
  b.name = "X";
  EXPECT_NE(a, b);
  b = a;
  b.karten[0].reell.push_back("0");
  EXPECT_NE(a, b);
  b = a;
  b.variablen[0].optimieren = true;
  EXPECT_NE(a, b);
}

// Types with a null description must have no entry in the description map. Unknown, lower-case and
// empty types fall back to four integer and six real fields.
TEST(Modell, Kartentabelle) {
  struct Zeile {
    const char* typ;
    const char* beschreibung;  // nullptr: no entry
    int ganz;
    int reell;
  };
  const Zeile tabelle[] = {
      {"GW", "Draht", 2, 7},
      {"GA", "Drahtbogen", 2, 4},
      {"GH", "Wendel (Helix)", 2, 8},
      {"GS", "Skalieren", 2, 1},
      {"GM", "Verschieben/Drehen/Kopieren", 2, 7},
      {"GR", "Rotationssymmetrie", 2, 0},
      {"GX", "Spiegeln", 2, 0},
      {"GE", "Geometrie-Ende", 1, 0},
      {"GN", "Boden", 4, 6},
      {"EX", "Speisung", 4, 6},
      {"LD", "Last", 4, 3},
      {"TL", "Leitung", 4, 6},
      {"NT", "Netzwerk", 4, 6},
      {"FR", "Frequenz", 4, 2},
      {"RP", "Strahlungsdiagramm", 4, 6},
      {"EK", "Erweiterter Kern", 1, 0},
      // nec2c reads the distance of KH from its real columns behind four integer ones.
      {"KH", "Interaktionsabstand", 4, 1},
      {"XQ", "Rechnen", 1, 0},
      {"NE", "Nahfeld E", 4, 6},
      {"NH", "Nahfeld H", 4, 6},
      {"PT", "Stromausgabe", 4, 0},
      {"PQ", "Ladungsausgabe", 4, 0},
      {"EN", "Ende", 0, 0},
      {"CM", "Kommentar", 4, 6},
      // The wire taper card has integer tag and segment fields and three real ones.
      {"GC", nullptr, 2, 3},
      // Surface patches: shape or grid counts, then two corners (or centre and angles).
      {"SP", "Flächenstück (Patch)", 2, 6},
      {"SM", "Flächenstücke (Gitter)", 2, 6},
      {"SC", "Flächenstück-Ecken", 2, 6},
      {"CE", nullptr, 4, 6},
      {"SY", nullptr, 4, 6},
      {"ZZ", nullptr, 4, 6},
      {"gw", nullptr, 4, 6},
      {"", nullptr, 4, 6},
  };
  for (const Zeile& zeile : tabelle) {
    SCOPED_TRACE(zeile.typ);
    EXPECT_EQ(Karte::felder(zeile.typ), (Karte::Felder{zeile.ganz, zeile.reell}));
    const auto& beschreibung = Karte::beschreibung();
    const auto eintrag = beschreibung.find(zeile.typ);
    if (zeile.beschreibung == nullptr) {
      EXPECT_EQ(eintrag, beschreibung.end());
    } else {
      ASSERT_NE(eintrag, beschreibung.end());
      EXPECT_EQ(eintrag->second, zeile.beschreibung);
    }
  }
  // The 27 rows with a description are the whole map, so it holds no other types.
  EXPECT_EQ(Karte::beschreibung().size(), 27u);
  const auto [ganz, reell] = Karte::felder("GW");
  // The two counts unpack in order: GW has 2 integer and 7 real fields, 9 in all.
  EXPECT_EQ(ganz + reell, 9);
}

// A magnitude in [0.001, 1e7) uses %.9g, and anything else uses %.9E. So 10000000 becomes
// 1.000000000E+07 and 0.000999 the E form. Nine significant digits turn 2/3 into 0.666666667 and
// round 0.1+0.2 back to 0.3. Both zeros give "0", and infinities and NaN are upper-case.
TEST(Modell, Zahlentext) {
  struct Fall {
    double wert;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Fall faelle[] = {
      {0, "0"},
      {-0.0, "0"},
      {0.001, "0.001"},
      {-0.001, "-0.001"},
      {9999999, "9999999"},
      {9999999.5, "9999999.5"},
      {10000000, "1.000000000E+07"},
      {-10000000, "-1.000000000E+07"},
      {0.000999, "9.990000000E-04"},
      {-0.00001, "-1.000000000E-05"},
      {-3.5, "-3.5"},
      {2.0 / 3.0, "0.666666667"},
      {0.1 + 0.2, "0.3"},
      {14.1, "14.1"},
      {1e-300, "1.000000000E-300"},
      {inf, "INF"},
      {-inf, "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.text);
    EXPECT_EQ(Modell::zahl(fall.wert), fall.text);
  }
  // Any double reads as printf in the "C" locale writes it, rounding included.
  std::mt19937_64 zufall(1214);
  // ldexp with exponents from -1030 to 1030 reaches subnormals and values that overflow to
  // infinity; the fixed seed keeps the sample repeatable.
  for (int i = 0; i < 20000; ++i) {
    const double wert = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(zufall),
                                   std::uniform_int_distribution<int>(-1030, 1030)(zufall));
    const double betrag = std::fabs(wert);
    const char* format = betrag >= 0.001 && betrag < 1e7 ? "%.9g" : "%.9E";
    // Zero is skipped because zahl writes "0" where %.9E would not.
    if (wert == 0) continue;
    EXPECT_EQ(Modell::zahl(wert), ferolith::formatiert(format, wert)) << wert;
  }
}
