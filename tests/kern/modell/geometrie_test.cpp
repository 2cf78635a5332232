#include "kern/modell/geometrie.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "kern/grund/text.hpp"
#include "textzeilen.hpp"

namespace ferolith {
namespace {

using Geometrie::abflachen;
using Geometrie::eindeutigeTags;

// The GW lines of a rewritten deck, in order.
std::vector<std::string> drahtZeilen(const std::string& text) {
  std::vector<std::string> gw;
  for (const auto& z : test::zeilen(text))
    if (z.rfind("GW ", 0) == 0) gw.push_back(z);
  return gw;
}

struct Draht {
  long long tag = 0, segmente = 0;
  double a[3] = {}, b[3] = {};
  double radius = 0;
};

std::vector<Draht> draehte(const std::string& text) {
  std::vector<Draht> liste;
  for (const auto& z : drahtZeilen(text)) {
    std::vector<std::string> f;
    for (std::size_t i = 0, e; i < z.size(); i = e + 1) {
      e = std::min(z.find(' ', i), z.size());
      f.push_back(z.substr(i, e - i));
    }
    EXPECT_EQ(f.size(), 10u) << z;
    if (f.size() != 10) continue;
    Draht d;
    d.tag = *ganzzahlLesen(f[1]);
    d.segmente = *ganzzahlLesen(f[2]);
    for (int k = 0; k < 3; ++k) {
      d.a[k] = *zahlLesen(f[3 + k]);
      d.b[k] = *zahlLesen(f[6 + k]);
    }
    d.radius = *zahlLesen(f[9]);
    liste.push_back(d);
  }
  return liste;
}

std::string deck(const std::string& geometrie, const std::string& rest = "EN") {
  return "CM test\nCE\n" + geometrie + "\nGE 0\n" + rest + "\n";
}

// ---------------------------------------------------------------------------------------------
// Flattening: the rules card by card.

TEST(GeometrieAbflachen, GeradeDrahtZeileStehtDirektVorGE) {
  const std::string ein = "CM Dipol\nCE\nGW 1 5 0 0 0 0 0 1 0.001\nGE 0\nFR 0 1 0 0 300 0\nEN\n";
  EXPECT_EQ(abflachen(ein), "CM Dipol\nCE\nGW 1 5 0 0 0 0 0 1 0.001\nGE 0\nFR 0 1 0 0 300 0\nEN\n");
  // Blanks in runs, signs and exponents are read, the numbers written in deck number text.
  EXPECT_EQ(abflachen("GW  +3 7 1e-3 -0 2.50 0 0 1.0E+01   0.0005\nGE 1"),
            "GW 3 7 0.001 0 2.5 0 0 10 5.000000000E-04\nGE 1");
}

TEST(GeometrieAbflachen, AndereZeilenBleibenInIhrerOrdnungVorDemDrahtblock) {
  const std::string ein =
      "CM a\n\nCE\nGW 1 3 0 0 0 1 0 0 0.01\nGC 0 0 1.1 0.01 0.02\nGX 1\n  \nGW 2 3 0 0 1 1 0 1 "
      "0.01\nGE 0\nGW 9 9 9 9 9 9 9 9 9\nCM danach\nEN";
  EXPECT_EQ(abflachen(ein),
            "CM a\n\nCE\nGC 0 0 1.1 0.01 0.02\nGX 1\n  \nGW 1 3 0 0 0 1 0 0 0.01\nGW 2 3 0 0 1 1 0 "
            "1 0.01\nGE 0\nGW 9 9 9 9 9 9 9 9 9\nCM danach\nEN");
}

TEST(GeometrieAbflachen, VerjuengungFolgtIhremDraht) {
  // nec2c reads the taper of a GW of radius 0 from the card directly behind it, so the GC line
  // travels with its wire and with every copy of it; a GC line behind any other line stays.
  struct Fall {
    const char* geometrie;
    const char* draehte;
  };
  const std::vector<Fall> faelle = {
      {"GW 1 9 0 0 0 0 0 1 0\nGC 0 0 1.3 0.002 0.006\nGW 2 5 0 0 0 1 0 0 0.003",
       "GW 1 9 0 0 0 0 0 1 0\nGC 0 0 1.3 0.002 0.006\nGW 2 5 0 0 0 1 0 0 0.003\nGE 0"},
      {"GW 1 9 0 0 0 0 0 1 0\nGC 0 0 1.3 0.002 0.006\nGM 1 1 0 0 0 1 0 0\nGS 0 0 2",
       "GW 1 9 0 0 0 0 0 2 0\nGC 0 0 1.3 0.004 0.012\nGW 2 9 2 0 0 2 0 2 0\nGC 0 0 1.3 0.004 "
       "0.012\nGE 0"},
      {"GW 1 9 0 0 0 0 0 1 0\nGC 0 0 1.3", "GW 1 9 0 0 0 0 0 1 0\nGC 0 0 1.3 0 0\nGE 0"},
      {"GW 1 9 0 0 0 0 0 1 0.001\nGC 0 0 1.3 0.002 0.006",
       "GC 0 0 1.3 0.002 0.006\nGW 1 9 0 0 0 0 0 1 0.001\nGE 0"},
      {"GW 1 9 0 0 0 0 0 1 0\nCM\nGC 0 0 1.3 0.002 0.006",
       "CM\nGC 0 0 1.3 0.002 0.006\nGW 1 9 0 0 0 0 0 1 0\nGE 0"},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(abflachen(deck(f.geometrie)), "CM test\nCE\n" + std::string(f.draehte) + "\nEN\n")
        << f.geometrie;
}

TEST(GeometrieAbflachen, OhneGEBleibtKeinDraht) {
  EXPECT_EQ(abflachen("CM x\nCE\nGW 1 3 0 0 0 1 0 0 0.01\nGA 2 4 1 0 90 0.01\nEX 0 1 1 0 1 0\nEN"),
            "CM x\nCE\nEX 0 1 1 0 1 0\nEN");
  EXPECT_EQ(abflachen(""), "");
  EXPECT_EQ(abflachen("\n"), "\n");
}

TEST(GeometrieAbflachen, Bogen) {
  const auto d = draehte(abflachen(deck("GA 7 4 1 0 90 0.001")));
  ASSERT_EQ(d.size(), 4u);
  for (std::size_t i = 0; i < d.size(); ++i) {
    EXPECT_EQ(d[i].tag, 7);
    EXPECT_EQ(d[i].segmente, 1);
    EXPECT_EQ(d[i].radius, 0.001);
    const double t0 = (M_PI / 2 * static_cast<double>(i)) / 4;
    EXPECT_NEAR(d[i].a[0], std::cos(t0), 1e-9);
    EXPECT_EQ(d[i].a[1], 0);
    EXPECT_NEAR(d[i].a[2], std::sin(t0), 1e-9);
  }
  EXPECT_EQ(drahtZeilen(abflachen(deck("GA 7 4 1 0 90 0.001")))[3],
            "GW 7 1 0.382683432 0 0.923879533 6.123233996E-17 0 1 0.001");
  EXPECT_TRUE(drahtZeilen(abflachen(deck("GA 7 0 1 0 90 0.001"))).empty());
}

TEST(GeometrieAbflachen, WendelRechtsUndLinksgaengig) {
  // Right-handed: starts on +x, x radius along x. nec2c builds the left-handed helix (negative
  // length) as the mirror image turned by 90 degrees about z: it starts on +y with the x radius
  // along y, and winds clockwise seen from above.
  const auto rechts = draehte(abflachen(deck("GH 1 8 0.5 1 0.3 0.2 0.1 0.05 0.001")));
  const auto links = draehte(abflachen(deck("GH 1 8 0.5 -1 0.3 0.2 0.1 0.05 0.001")));
  ASSERT_EQ(rechts.size(), 8u);
  ASSERT_EQ(links.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    const double f = static_cast<double>(i) / 8;
    const double phi = (f * 2 * M_PI) / 0.5;
    const double a = 0.3 - 0.2 * f, b = 0.2 - 0.15 * f;
    EXPECT_NEAR(rechts[i].a[0], a * std::cos(phi), 1e-9);
    EXPECT_NEAR(rechts[i].a[1], b * std::sin(phi), 1e-9);
    EXPECT_NEAR(links[i].a[0], b * std::sin(phi), 1e-9);
    EXPECT_NEAR(links[i].a[1], a * std::cos(phi), 1e-9);
    EXPECT_NEAR(rechts[i].a[2], f, 1e-12);
    EXPECT_EQ(links[i].a[2], rechts[i].a[2]);
    EXPECT_EQ(links[i].b[2], rechts[i].b[2]);
  }
  EXPECT_NEAR(links[0].b[0], 0.18125, 1e-9);  // a quarter turn: +y towards +x
  EXPECT_NEAR(links[0].b[1], 0, 1e-9);
}

TEST(GeometrieAbflachen, WendelOhneSteigungIstEineGerade) {
  for (const auto* zeile :
       {"GH 3 5 0 2 0.4 0.4 0.1 0.1 0.002", "GH 3 5 0 -2 0.4 0.4 0.1 0.1 0.002"}) {
    const auto d = draehte(abflachen(deck(zeile)));
    ASSERT_EQ(d.size(), 5u) << zeile;
    const int quer = std::string(zeile).find(" -") != std::string::npos
                         ? 1
                         : 0;  // the radius lies along y when left-handed
    for (std::size_t i = 0; i < d.size(); ++i) {
      EXPECT_EQ(d[i].a[1 - quer], 0) << zeile;
      EXPECT_NEAR(d[i].a[quer], 0.4 - 0.3 * static_cast<double>(i) / 5, 1e-12) << zeile;
      EXPECT_NEAR(d[i].b[2], 0.4 * static_cast<double>(i + 1), 1e-12) << zeile;
    }
  }
}

TEST(GeometrieAbflachen, SkalierenWirktNurAufDieDraehteDavor) {
  const auto d =
      draehte(abflachen(deck("GW 1 3 0 0 0 1000 0 0 2\nGS 0 0 0.001\nGW 2 3 0 0 1 1 0 1 0.002")));
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].b[0], 1);
  EXPECT_EQ(d[0].radius, 0.002);
  EXPECT_EQ(d[1].b[0], 1);
  EXPECT_EQ(d[1].b[2], 1);
}

TEST(GeometrieAbflachen, VerschiebenDrehenKopieren) {
  struct Fall {
    const char* geometrie;
    std::vector<long long> tags;
    std::vector<double> x1, y1, z1;  // first end of each wire
  };
  const std::vector<Fall> faelle = {
      // Rotation counter-clockwise about z, one copy, same tag.
      {"GW 1 1 1 0 0 2 0 0 0.01\nGM 0 1 0 0 90 0 0 0", {1, 1}, {1, 0}, {0, 1}, {0, 0}},
      // Two copies stacked along z, tags advancing.
      {"GW 1 1 0 0 0 1 0 0 0.01\nGM 10 2 0 0 0 0 0 1",
       {1, 11, 21},
       {0, 0, 0},
       {0, 0, 0},
       {0, 1, 2}},
      // Rotation about x, then y, then z, then the translation.
      {"GW 1 1 1 2 3 4 5 6 0.01\nGM 0 1 90 90 90 10 20 30 1", {1, 1}, {1, 13}, {2, 22}, {3, 29}},
      // NEC-2 moves everything from the first wire with the start tag to the end: tag 0 and
      // smaller tags after it too, tags other than 0 advanced.
      {"GW 1 1 0 0 0 1 0 0 0.01\nGW 3 1 0 1 0 1 1 0 0.01\nGW 0 1 0 2 0 1 2 0 0.01\nGW 2 1 0 3 0 "
       "1 3 0 0.01\nGM 5 0 0 0 0 0 0 1 3",
       {1, 8, 0, 7},
       {0, 0, 0, 0},
       {0, 1, 2, 3},
       {0, 1, 1, 1}},
      // The start tag is the field's nearest whole number.
      {"GW 1 1 0 0 0 1 0 0 0.01\nGW 2 1 0 1 0 1 1 0 0.01\nGM 10 1 0 0 0 0 0 1 1.6",
       {1, 2, 12},
       {0, 0, 0},
       {0, 1, 1},
       {0, 0, 1}},
      {"GW 1 1 0 0 0 1 0 0 0.01\nGW 2 1 0 1 0 1 1 0 0.01\nGM 10 1 0 0 0 0 0 1 1.4",
       {1, 2, 11, 12},
       {0, 0, 0, 0},
       {0, 1, 0, 1},
       {0, 0, 1, 1}},
      // A start tag of 0 or below takes the whole structure, copies keep tag 0.
      {"GW 0 1 0 0 0 1 0 0 0.01\nGW 2 1 0 1 0 1 1 0 0.01\nGM 3 1 0 0 0 0 0 1 -1",
       {0, 2, 0, 5},
       {0, 0, 0, 0},
       {0, 1, 0, 1},
       {0, 0, 1, 1}},
  };
  for (const Fall& f : faelle) {
    const auto d = draehte(abflachen(deck(f.geometrie)));
    ASSERT_EQ(d.size(), f.tags.size()) << f.geometrie;
    for (std::size_t i = 0; i < d.size(); ++i) {
      EXPECT_EQ(d[i].tag, f.tags[i]) << f.geometrie << " Draht " << i;
      EXPECT_NEAR(d[i].a[0], f.x1[i], 1e-9) << f.geometrie << " Draht " << i;
      EXPECT_NEAR(d[i].a[1], f.y1[i], 1e-9) << f.geometrie << " Draht " << i;
      EXPECT_NEAR(d[i].a[2], f.z1[i], 1e-9) << f.geometrie << " Draht " << i;
    }
  }
}

TEST(GeometrieAbflachen, Rotationssymmetrie) {
  const auto d =
      draehte(abflachen(deck("GW 0 2 1 0 0 2 0 0 0.01\nGW 4 2 1 0 1 2 0 1 0.01\nGR 3 4")));
  ASSERT_EQ(d.size(), 8u);
  const std::vector<long long> tags = {0, 4, 0, 7, 0, 10, 0, 13};
  for (std::size_t i = 0; i < d.size(); ++i) {
    const double w = M_PI / 2 * static_cast<double>(i / 2);
    EXPECT_EQ(d[i].tag, tags[i]);
    EXPECT_NEAR(d[i].a[0], std::cos(w), 1e-12);
    EXPECT_NEAR(d[i].a[1], std::sin(w), 1e-12);
    EXPECT_EQ(d[i].a[2], static_cast<double>(i % 2));
  }
  for (const char* wenig : {"GR 3 1", "GR 3 0", "GR 3 -4"}) {
    const std::string aus = abflachen(deck(std::string("GW 4 2 1 0 1 2 0 1 0.01\n") + wenig));
    EXPECT_EQ(drahtZeilen(aus).size(), 1u) << wenig;
    EXPECT_EQ(aus.find("GR"), std::string::npos) << wenig;
  }
}

TEST(GeometrieAbflachen, SpiegelnNachNec2cStellen) {
  struct Fall {
    const char* karte;
    std::vector<long long> tags;
    std::vector<std::vector<int>> vorzeichen;  // sign of x, y, z of the first end
  };
  // nec2c reads the code digit by digit (hundreds X, tens Y, units Z); every digit other than
  // 0 reflects, Z first, and each reflection doubles the increment.
  const std::vector<Fall> faelle = {
      {"GX 100 111",
       {1, 101, 201, 301, 401, 501, 601, 701},
       {{1, 1, 1},
        {1, 1, -1},
        {1, -1, 1},
        {1, -1, -1},
        {-1, 1, 1},
        {-1, 1, -1},
        {-1, -1, 1},
        {-1, -1, -1}}},
      {"GX 7 11", {1, 8, 15, 22}, {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}}},
      {"GX 7 10", {1, 8}, {{1, 1, 1}, {1, -1, 1}}},
      {"GX 7 1", {1, 8}, {{1, 1, 1}, {1, 1, -1}}},
      {"GX 7 100", {1, 8}, {{1, 1, 1}, {-1, 1, 1}}},
      {"GX 7 2", {1, 8}, {{1, 1, 1}, {1, 1, -1}}},
      {"GX 7 1000", {1, 8}, {{1, 1, 1}, {-1, 1, 1}}},
      {"GX 7 -1", {1, 8}, {{1, 1, 1}, {1, 1, -1}}},
      {"GX 7 -100", {1, 8}, {{1, 1, 1}, {-1, 1, 1}}},
      {"GX 7 0", {1}, {{1, 1, 1}}},
  };
  for (const Fall& f : faelle) {
    const auto d = draehte(abflachen(deck(std::string("GW 1 1 1 2 3 2 3 4 0.01\n") + f.karte)));
    ASSERT_EQ(d.size(), f.tags.size()) << f.karte;
    for (std::size_t i = 0; i < d.size(); ++i) {
      EXPECT_EQ(d[i].tag, f.tags[i]) << f.karte << " Draht " << i;
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(d[i].a[k], f.vorzeichen[i][k] * (k + 1.0)) << f.karte << " Draht " << i;
        EXPECT_EQ(d[i].b[k], f.vorzeichen[i][k] * (k + 2.0)) << f.karte << " Draht " << i;
      }
    }
  }
}

TEST(GeometrieAbflachen, UnbrauchbareKartenGehenUnveraendertDurch) {
  // Each card is left for the kernel to refuse: too few fields, impossible counts, a start
  // tag no wire carries, tag arithmetic beyond 64 bits, or more wires than any kernel solves.
  const std::string draht = "GW 1 2 0 0 0 1 0 0 0.01";
  for (const std::string karte : {
           "GW 1 2 0 0 0 1 0 0",
           "GW 1 x 0 0 0 1 0 0 0.01",
           "GA 1 4 1 0 90",
           "GA 1 -4 1 0 90 0.01",
           "GA 1 1000000 1 0 90 0.01",
           // nec2c refuses arcs of more than a full turn.
           "GA 1 4 1 0 400 0.01",
           "GA 1 4 1 -200 200 0.01",
           "GA 1 4 1 0 nan 0.01",
           "GH 1 8 0.5 1 0.3 0.3 0.3",
           "GH 1 5000000 0.5 1 0.3 0.3 0.3 0.3 0.001",
           "GM 0 1 0 0 0 0 0",
           "GM 0 -1 0 0 0 0 0 1",
           "GM 9223372036854775807 1 0 0 0 0 0 1",
           "GM 1 1000000 0 0 0 0 0 1",
           "GR 1",
           "GR 1 1000000",
           "GR 9223372036854775807 3",
           "GX 1",
           "GX 4611686018427387904 11",
           "GS",
       }) {
    const std::string aus = abflachen(deck(draht + "\n" + karte));
    EXPECT_EQ(aus, "CM test\nCE\n" + karte + "\n" + draht + "\nGE 0\nEN\n") << karte;
  }
}

TEST(GeometrieAbflachen, AbgelehnteVerschiebungStehtHinterIhrenDraehten) {
  // nec2c refuses a GM card whose start tag no wire carries, or below -1, but only when wires
  // stand before it: the card keeps its place behind the wires made so far, and the wires and
  // patches after it follow at GE.
  for (const std::string karte : {"GM 0 1 0 0 0 0 0 1 7", "GM 0 1 0 0 0 0 0 1 1e300",
                                  "GM 0 1 0 0 0 0 0 1 -2", "GM 0 0 0 0 0 0 0 1 -1.6"}) {
    const std::string aus = abflachen(
        deck("GW 1 2 0 0 0 1 0 0 0.01\nGX 10 100\n" + karte + "\nGW 2 3 0 0 1 1 0 1 0.01"));
    EXPECT_EQ(aus, "CM test\nCE\nGW 1 2 0 0 0 1 0 0 0.01\nGW 11 2 0 0 0 -1 0 0 0.01\n" + karte +
                       "\nGW 2 3 0 0 1 1 0 1 0.01\nGE 0\nEN\n")
        << karte;
  }
  // Before any wire nec2c moves nothing and goes on.
  EXPECT_EQ(abflachen(deck("GM 0 1 0 0 0 0 0 1 7\nGW 2 3 0 0 1 1 0 1 0.01")),
            "CM test\nCE\nGM 0 1 0 0 0 0 0 1 7\nGW 2 3 0 0 1 1 0 1 0.01\nGE 0\nEN\n");
}

TEST(GeometrieAbflachen, WendelradienWieNec2c) {
  // nec2c: equal x radii take the first y radius throughout, a y radius of 0 meaning the x
  // radius; different x radii take a second y radius of 0 as the second x radius.
  struct Fall {
    double a1, b1, a2, b2;      // on the card
    double ya1, yb1, ya2, yb2;  // as built
  };
  const std::vector<Fall> faelle = {
      {0.3, 0, 0.3, 0, 0.3, 0.3, 0.3, 0.3},   {0.3, 0.2, 0.3, 0, 0.3, 0.2, 0.3, 0.2},
      {0.3, 0, 0.3, 0.2, 0.3, 0.3, 0.3, 0.3}, {0.3, 0.2, 0.3, 0.1, 0.3, 0.2, 0.3, 0.2},
      {0.3, 0, 0.2, 0, 0.3, 0, 0.2, 0.2},     {0.3, 0.25, 0.2, 0, 0.3, 0.25, 0.2, 0.2},
      {0.3, 0, 0.2, 0.15, 0.3, 0, 0.2, 0.15}, {0.3, 0.25, 0.2, 0.15, 0.3, 0.25, 0.2, 0.15},
  };
  for (const Fall& f : faelle) {
    const std::string karte = formatiert("GH 1 8 0.5 1 %g %g %g %g 0.001", f.a1, f.b1, f.a2, f.b2);
    const auto d = draehte(abflachen(deck(karte)));
    ASSERT_EQ(d.size(), 8u) << karte;
    for (std::size_t i = 0; i < d.size(); ++i) {
      const double t = static_cast<double>(i) / 8, phi = (t * 2 * M_PI) / 0.5;
      EXPECT_NEAR(d[i].a[0], (f.ya1 + (f.ya2 - f.ya1) * t) * std::cos(phi), 1e-9) << karte;
      EXPECT_NEAR(d[i].a[1], (f.yb1 + (f.yb2 - f.yb1) * t) * std::sin(phi), 1e-9) << karte;
    }
  }
}

TEST(GeometrieAbflachen, GrosseTagzuwaechse) {
  // The increment doubles only between reflections: one reflection with the largest increment
  // that still fits is made; two would overflow and leave the card to the kernel.
  const auto d = draehte(abflachen(deck("GW 1 1 1 2 3 2 3 4 0.01\nGX 4611686018427387904 1")));
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1].tag, 4611686018427387905);
  const auto m =
      draehte(abflachen(deck("GW -5 1 1 2 3 2 3 4 0.01\nGM -9223372036854775803 1 0 0 0 0 0 1")));
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[1].tag, std::numeric_limits<long long>::min());
}

TEST(GeometrieAbflachen, Zahlen) {
  struct Fall {
    std::vector<std::string> felder;
    std::vector<double> werte;
  };
  const std::vector<Fall> faelle = {
      {{"1", "-2.5", "3e-3", "+4", ".5"}, {1, -2.5, 0.003, 4, 0.5}},
      {{"x", "1", "", "2,5", "1.0.0", "3"}, {1, 3}},
      {{}, {}},
  };
  for (const Fall& f : faelle) EXPECT_EQ(Geometrie::zahlen(f.felder), f.werte);
  const auto inf = Geometrie::zahlen({"inf"});
  ASSERT_EQ(inf.size(), 1u);
  EXPECT_TRUE(std::isinf(inf[0]));
}

// ---------------------------------------------------------------------------------------------
// Unique tags.

std::string nachGE(const std::string& text) { return text.substr(text.find("\nGE 0\n") + 6); }

TEST(GeometrieEindeutigeTags, DrahtlisteNeuNummeriert) {
  const std::string aus = eindeutigeTags(
      deck("GW 1 10 0 0 0 1 0 0 0.01\nGW 0 3 0 0 1 1 0 1 0.01\nGW 1 5 0 0 2 1 0 2 0.01"));
  EXPECT_EQ(drahtZeilen(aus),
            (std::vector<std::string>{"GW 1 10 0 0 0 1 0 0 0.01", "GW 2 3 0 0 1 1 0 1 0.01",
                                      "GW 3 5 0 0 2 1 0 2 0.01"}));
}

TEST(GeometrieEindeutigeTags, VerweiseZeigenAufDieselbenSegmente) {
  // Tag 1: wires of 10 and 5 segments; tag 2: an arc of 8 one-segment pieces; tag 3: two
  // wires of 4 segments.
  const std::string geometrie =
      "GW 1 10 0 0 0 1 0 0 0.01\nGW 1 5 0 0 1 1 0 1 0.01\nGA 2 8 3 0 90 0.01\nGW 3 4 0 5 0 1 5 "
      "0 0.01\nGW 3 4 0 6 0 1 6 0 0.01";
  struct Fall {
    const char* ein;
    const char* aus;
  };
  const std::vector<Fall> faelle = {
      {"EX 0 1 12 0 1 0", "EX 0 2 2 0 1 0"},
      {"EX 0  1 3  0 1 0", "EX 0 1 3 0 1 0"},
      {"EX 5 2 4 0 1 0", "EX 5 6 1 0 1 0"},
      {"EX 0 0 14 0 1 0", "EX 0 0 14 0 1 0"},
      // Plane waves and the current source carry angle counts in these fields.
      {"EX 1 2 4 0 0 90", "EX 1 2 4 0 0 90"},
      {"EX 3 1 12 0 0 0", "EX 3 1 12 0 0 0"},
      // Segments that do not exist stay non-existent, for the kernel to report.
      {"EX 0 1 0 0 1 0", "EX 0 1 0 0 1 0"},
      {"EX 0 2 99 0 1 0", "EX 0 2 99 0 1 0"},
      {"EX 0 1 16 0 1 0", "EX 0 1 16 0 1 0"},
      {"EX 0 7 1 0 1 0", "EX 0 13 1 0 1 0"},
      {"EX 0 40 1 0 1 0", "EX 0 40 1 0 1 0"},
      {"EX 0 3 20 0 1 0", "EX 0 3 20 0 1 0"},
      {"TL 1 12 2 8 50 0 0 0 0 0", "TL 2 2 10 1 50 0 0 0 0 0"},
      {"NT 3 5 0 3 1 0 0 0 0 0", "NT 12 1 0 3 1 0 0 0 0 0"},
      {"TL 1 12 2", "TL 1 12 2"},
      // Printed currents and charges: within one wire on its tag, across several on their
      // absolute segments, a selection of nothing on a tag no wire carries.
      {"PT 0 1 12 12", "PT 0 2 2 2"},
      {"PT 0 1 3 12", "PT 0 0 3 12"},
      {"PT 0 2 3 5", "PT 0 0 18 20"},
      {"PQ 0 3 2 0", "PQ 0 11 2 2"},
      {"PQ 0 3 -1 6", "PQ 0 0 24 29"},
      {"PT 0 1 0 0", "PT 0 1 0 0"},
      {"PT 0 1 0 3", "PT 0 1 0 3"},
      {"PT 0 0 5 9", "PT 0 0 5 9"},
      {"PT 0 40 1 1", "PT 0 13 1 1"},
      {"PT 0 1 20 30", "PT 0 13 20 30"},
      {"PT -1 0 0 0", "PT -1 0 0 0"},
      {"PT 0 1 x 3", "PT 0 1 x 3"},
      {"GN 1 0 0 0", "GN 1 0 0 0"},
      {"GN 2 0 0 0 13 0.005", "GN 2 0 0 0 13 0.005"},
      // Loads: one card per wire the range touches, with nec2c's reading of the range.
      {"LD 4 3 0 0 10 0 0", "LD 4 11 1 4 10 0 0\nLD 4 12 1 4 10 0 0"},
      {"LD 4 3 0 2 10 0 0", "LD 4 11 1 4 10 0 0\nLD 4 12 1 4 10 0 0"},
      {"LD 4 3 3 6 10 0 0", "LD 4 11 3 4 10 0 0\nLD 4 12 1 2 10 0 0"},
      {"LD 4 3 6 0 10 0 0", "LD 4 12 2 2 10 0 0"},
      {"LD 4 3 -2 3 10 0 0", "LD 4 11 1 3 10 0 0"},
      {"LD 4 3 7 30 10 0 0", "LD 4 12 3 4 10 0 0"},
      {"LD 4 2 3 5 10 0 0", "LD 4 5 1 1 10 0 0\nLD 4 6 1 1 10 0 0\nLD 4 7 1 1 10 0 0"},
      {"LD 4 3 9 12 10 0 0", ""},
      {"LD 4 3 5 2 10 0 0", "LD 4 3 5 2 10 0 0"},
      {"LD 4 7 1 1 10 0 0", "LD 4 13 1 1 10 0 0"},
      {"LD 4 40 1 1 10 0 0", "LD 4 40 1 1 10 0 0"},
      {"LD 5 0 0 0 5.8e7", "LD 5 0 0 0 5.8e7"},
      {"LD 5  0 0 0   5.8e7", "LD 5  0 0 0   5.8e7"},
      {"LD 4 3  5 2 10", "LD 4 3  5 2 10"},
      {"LD 4 0 3 5 10 0 0", "LD 4 0 3 5 10 0 0"},
  };
  for (const Fall& f : faelle) {
    const std::string aus = eindeutigeTags(deck(geometrie, std::string(f.ein) + "\nEN"));
    const std::string erwartet = std::string(f.aus) + (f.aus[0] ? "\n" : "") + "EN\n";
    EXPECT_EQ(nachGE(aus), erwartet) << f.ein;
  }
}

TEST(GeometrieEindeutigeTags, OhneGEBleibtAllesWieGeschrieben) {
  const std::string ein = "CM x\nCE\nGW 1 5 0 0 0 1 0 0 0.01\nEX 0 1 3 0 1 0\nLD 4 1 2 3 5\nEN";
  EXPECT_EQ(eindeutigeTags(ein), "CM x\nCE\nEX 0 1 3 0 1 0\nLD 4 1 2 3 5\nEN");
}

std::string wiederholt(const std::string& zeile, int mal) {
  std::string text;
  for (int i = 0; i < mal; ++i) text += zeile + "\n";
  return text;
}

std::vector<std::string> zeilenMit(const std::string& text, const std::string& anfang) {
  std::vector<std::string> gefunden;
  for (auto& z : test::zeilen(text))
    if (z.rfind(anfang, 0) == 0) gefunden.push_back(z);
  return gefunden;
}

TEST(GeometrieEindeutigeTags, LastenUeberVieleDraehteSchreibenHoechstensAchtMebibyte) {
  // A helix of 1,000 one-segment wires under one tag, loaded whole by 1,000 cards of 14 bytes:
  // split, they would write a million lines. The first cards are split while the bound lasts;
  // the others stay one card each, on a tag no wire carries, for the kernel to report.
  const std::string ein = "CM x\nCE\nGH 1 1000 0.1 10 1 1 1 1 0.001\nGE 0\n" +
                          wiederholt("LD 0 1 0 0 50", 1000) + "EN\n";
  const std::string aus = eindeutigeTags(ein);
  EXPECT_LT(aus.size(), (std::size_t{8} << 20) + 200'000);
  const auto lasten = zeilenMit(aus, "LD ");
  const auto unveraendert = zeilenMit(aus, "LD 0 1001 0 0 50");
  ASSERT_GT(unveraendert.size(), 0u);
  ASSERT_LT(unveraendert.size(), 1000u);
  const std::size_t geteilt = 1000 - unveraendert.size();
  EXPECT_EQ(lasten.size(), geteilt * 1000 + unveraendert.size());
  EXPECT_EQ(lasten.front(), "LD 0 1 1 1 50");
  EXPECT_EQ(lasten[geteilt * 1000 - 1], "LD 0 1000 1 1 50");
  EXPECT_EQ(lasten[geteilt * 1000], "LD 0 1001 0 0 50");
}

TEST(GeometrieAbflachen, LastenUnterSymmetrieSchreibenHoechstensAchtMebibyte) {
  // One wire turned into 50,000 images: each load on it is written once per image. A thousand
  // such cards would write fifty million lines; past the bound the cards stay as written.
  const std::string aus = abflachen(
      deck("GW 1 1 1 0 0 1 0 1 0.001\nGR 0 50000", wiederholt("LD 0 1 1 1 50", 1000) + "EN"));
  EXPECT_LT(aus.size(), (std::size_t{8} << 20) + 8'000'000u);
  const auto bilder = zeilenMit(aus, "LD 0 0 ");
  const auto unveraendert = zeilenMit(aus, "LD 0 1 1 1 50");
  ASSERT_GT(bilder.size(), 0u);
  EXPECT_EQ(bilder.size() % 50000, 0u);
  EXPECT_EQ(bilder.size() / 50000 + unveraendert.size(), 1000u);
  EXPECT_EQ(bilder.front(), "LD 0 0 1 1 50");
  EXPECT_EQ(bilder[49999], "LD 0 0 50000 50000 50");
}

TEST(GeometrieAbflachen, KartenUeberAlleDraehteHabenEinBudget) {
  // 100,000 wires, moved by 150 cards of which each costs the whole list: the first 50 are
  // applied, the others pass through unchanged ahead of the wires.
  const std::string aus = abflachen(
      deck("GH 1 100000 0.1 1000 1 1 1 1 0.001\n" + wiederholt("GM 0 0 0 0 0 0 0 0.001", 150)));
  EXPECT_EQ(zeilenMit(aus, "GM ").size(), 100u);
  const auto d = draehte(aus);
  ASSERT_EQ(d.size(), 100000u);
  EXPECT_NEAR(d.front().a[2], 50 * 0.001, 1e-12);
  EXPECT_NEAR(d.back().b[2], 1000 + 50 * 0.001, 1e-9);
  EXPECT_LT(aus.find("GM "), aus.find("GW "));
}

TEST(GeometrieEindeutigeTags, RiesigeSegmentzahlenLaufenNichtUeber) {
  // Segment counts no kernel could hold: the load split leaves the card for the kernel instead
  // of overflowing its running segment number.
  const std::string geometrie =
      "GW 1 4611686018427387904 0 0 0 0 0 1 0.003\nGW 1 9223372036854775807 1 0 0 1 0 1 0.003";
  for (const char* last : {"LD 4 1 0 0 10 0 0", "LD 4 1 5 9223372036854775807 10 0 0"}) {
    const std::string aus = eindeutigeTags(deck(geometrie, std::string(last) + "\nEN"));
    EXPECT_EQ(nachGE(aus), std::string(last) + "\nEN\n") << last;
  }
  const std::string aus =
      eindeutigeTags(deck(geometrie, "PT 0 1 4611686018427387900 4611686018427387910\nEN"));
  EXPECT_EQ(nachGE(aus), "PT 0 1 4611686018427387900 4611686018427387910\nEN\n");
}

}  // namespace
}  // namespace ferolith
