#include "kern/geometrie.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "kern/text.hpp"
#include "nec2c_testlauf.hpp"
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

// ---------------------------------------------------------------------------------------------
// The reference: nec2c computes the same antenna from the original cards, the flattened deck
// and the deck with unique tags.

struct Vorlage {
  const char* name;
  std::string geometrie;
  std::string rest;  // cards after GE, without FR and EN
};

void PrintTo(const Vorlage& v, std::ostream* aus) { *aus << v.name; }

std::string vollesDeck(const Vorlage& v) {
  return "CM " + std::string(v.name) + "\nCE\n" + v.geometrie + "\nGE 0\n" + v.rest +
         "\nFR 0 1 0 0 100 0\nXQ 0\nEN\n";
}

const std::vector<Vorlage>& vorlagen() {
  static const std::vector<Vorlage> liste = {
      {"Bogen", "GA 1 12 1.2 10 170 0.005\nGW 2 5 -1.18 0 0.21 -1.18 0 -0.6 0.005",
       "EX 0 1 6 0 1 0"},
      {"Bogen rueckwaerts und negativ", "GA 4 9 0.8 -30 -200 0.003", "EX 0 4 5 0 1 0"},
      {"Wendel rechtsgaengig", "GH 1 40 0.25 1.1 0.18 0.18 0.18 0.18 0.002", "EX 0 1 1 0 1 0"},
      {"Wendel linksgaengig", "GH 1 40 0.25 -1.1 0.18 0.18 0.18 0.18 0.002", "EX 0 1 1 0 1 0"},
      {"Wendel konisch elliptisch rechts",
       "GH 3 37 0.3 1.3 0.3 0.2 0.1 0.08 0.002\nGW 4 4 0.3 0 0 0.3 0 -0.4 0.002", "EX 0 4 4 0 1 0"},
      {"Wendel konisch elliptisch links", "GH 3 37 0.3 -1.3 0.3 0.2 0.1 0.08 0.002",
       "EX 0 3 2 0 1 0"},
      {"Verschieben und drehen", "GW 1 7 0 0 0 0.3 0.4 1.2 0.004\nGM 10 2 25 -40 65 0.3 -0.2 0.5 0",
       "EX 0 21 4 0 1 0"},
      {"Verschieben ab Starttag",
       "GW 3 5 0 0 0 0 0 1 0.004\nGW 1 5 0.5 0 0 0.5 0 1 0.004\nGW 2 5 1 0 0 1 0 1 0.004\nGW 0 5 "
       "1.5 0 0 1.5 0 1 0.004\nGM 7 0 10 20 30 0 0 2 1",
       "EX 0 8 3 0 1 0"},
      {"Kopieren ab Starttag gerundet",
       "GA 1 6 0.5 0 60 0.004\nGW 2 5 1 0 0 1 0 1 0.004\nGW 1 3 2 0 0 2 0 1 0.004\nGM 100 2 0 0 "
       "15 0 0.8 0 1.7",
       "EX 0 1 2 0 1 0"},
      {"Rotationssymmetrie", "GW 2 6 0.05 0 3 0.7 0 2.4 0.003\nGR 1 6\nGW 1 11 0 0 3 0 0 4.5 0.003",
       "EX 0 1 1 0 1 0"},
      {"Spiegeln 1", "GW 1 7 0.2 0.3 0.4 0.9 0.5 1.7 0.003\nGX 10 1", "EX 0 1 4 0 1 0"},
      {"Spiegeln 10", "GW 1 7 0.2 0.3 0.4 0.9 0.5 1.7 0.003\nGX 10 10", "EX 0 11 4 0 1 0"},
      {"Spiegeln 100", "GW 1 7 0.2 0.3 0.4 0.9 0.5 1.7 0.003\nGX 10 100", "EX 0 1 4 0 1 0"},
      {"Spiegeln 11", "GW 1 7 0.2 0.3 0.4 0.9 0.5 1.7 0.003\nGX 10 11", "EX 0 31 4 0 1 0"},
      {"Spiegeln 101", "GW 1 7 0.2 0.3 0.4 0.9 0.5 1.7 0.003\nGX 10 101", "EX 0 1 4 0 1 0"},
      {"Spiegeln 110", "GW 1 7 0.2 0.3 0.4 0.9 0.5 1.7 0.003\nGX 10 110", "EX 0 21 4 0 1 0"},
      {"Spiegeln 111", "GW 1 7 0.2 0.3 0.4 0.9 0.5 1.7 0.003\nGX 10 111", "EX 0 71 4 0 1 0"},
      {"Spiegeln Ziffer 2", "GW 1 7 0.2 0.3 0.4 0.9 0.5 1.7 0.003\nGX 10 120", "EX 0 1 4 0 1 0"},
      {"Skalieren", "GW 1 9 0 0 0 0 0 1500 4\nGS 0 0 0.001\nGW 2 3 0 0 1.5 0.3 0 1.5 0.004",
       "EX 0 1 5 0 1 0"},
      {"Alles zusammen",
       "GA 1 8 0.6 0 90 0.004\nGM 0 0 0 0 0 0.05 0.02 0.1\nGH 2 16 0.3 0.6 0.1 0.1 0.1 0.1 "
       "0.002\nGM 0 0 0 0 45 0.4 0.4 0.9 2\nGS 0 0 1.5\nGX 100 110",
       "EX 0 1 3 0 1 0\nEX 0 302 5 0 0.5 0\nTL 1 7 101 7 50 0 0 0 0 0\nNT 201 2 2 9 0 0.01 0 "
       "0 0 0.02"},
      // A GW of radius 0 takes its taper from the GC card directly behind it; copies, mirror
      // images and scaled wires keep it.
      {"Verjuengt", "GW 1 9 0 0 0 0 0 1 0\nGC 0 0 1.3 0.002 0.006\nGW 2 5 0 0 0 1 0 0 0.003",
       "EX 0 1 5 0 1 0"},
      {"Verjuengt kopiert gespiegelt skaliert",
       "GW 1 7 0.1 0 0.1 0.2 0.3 1 0\nGC 0 0 0.8 0.004 0.0015\nGW 2 4 0.1 0 0.1 0.6 0 0.1 "
       "0.002\nGM "
       "10 1 0 0 30 0.2 0 0.1 1\nGR 100 3\nGX 1000 1\nGS 0 0 1.5",
       "EX 0 1 4 0 1 0"},
      // Without symmetry, since nec2c repeats a load on every symmetric image of its segment.
      {"Lasten Leitungen Netzwerke",
       "GA 1 8 0.6 0 90 0.004\nGH 2 16 0.3 0.6 0.1 0.1 0.1 0.1 0.002\nGM 0 0 0 0 45 0.4 0.4 0.9 "
       "2\nGW 1 5 0.6 0 0 0.6 0 -0.5 0.004\nGM 10 1 0 0 0 1.5 0 0 1",
       "EX 0 1 3 0 1 0\nEX 5 12 5 0 0.5 0\nLD 4 1 2 10 20 30 0\nLD 1 12 3 0 0 1e-7 0\nLD 0 2 0 "
       "4 0 0 1e-11\nLD 5 0 0 0 5.8e7\nTL 1 7 11 12 50 0 0 0 0 0\nNT 2 2 12 9 0 0.01 0 0 0 0.02"},
      // Under symmetry nec2c puts a load on a segment of the symmetric cell on all its images
      // too, and ignores one named on an image.
      {"Lasten unter Spiegelung",
       "GW 1 5 0.2 0.3 0.1 0.2 0.3 1 0.003\nGW 2 4 0.2 0.3 1 0.6 0.3 1.2 0.003\nGX 10 110",
       "EX 0 1 3 0 1 0\nLD 0 1 2 2 100 0 0\nLD 4 12 1 3 50 20 0\nLD 0 0 20 22 30 0 0\nLD 4 0 3 "
       "12 7 -3 0\nLD 1 2 0 0 0 1e-7 0\nLD 5 0 0 0 5.8e7"},
      {"Lasten unter Rotationssymmetrie",
       "GW 1 6 0.3 0 0 0.3 0 1 0.003\nGW 0 3 0.3 0 1 0.05 0 1.1 0.003\nGR 0 4\nGM 0 0 0 0 20 0 0 "
       "0.5 1\nGS 0 0 1.2",
       "EX 0 1 2 0 1 0\nLD 4 1 3 4 470 0 0\nLD 4 1 9 10 33 0 0\nLD 0 0 8 8 0 0 1e-12"},
      {"Empfangsschleife mit Last", "GA 1 12 0.5 -90 90 0.002\nGX 1 100",
       "EX 0 1 6 0 1 0\nLD 4 1 12 12 470 0 0"},
      // Patches: moved, copied, turned, mirrored and scaled like wires, and a wire ending on a
      // patch centre joins it.
      {"Zylinder mit Draehten",
       "SP 0 0 1.00000E-01 0 7.33333E-02 0 0 3.84000E-03\nSP 0 0 1.00000E-01 0 0 0 0 "
       "3.84000E-03\nSP 0 0 1.00000E-01 0 -7.33333E-02 0 0 3.84000E-03\nGM 0 11 0 0 30 0 0 "
       "0\nSP 0 0 0 0 1.10000E-01 90 0 3.14159E-02\nSP 0 0 0 0 -1.10000E-01 -90 0 "
       "3.14159E-02\nGW 1 4 0 0 0.11 0 0 0.33 0.001\nGW 2 5 0.1 0 0 0.376 0 0 0.001",
       "EX 0 1 1 0 1 0"},
      {"Flaechen aller Formen gespiegelt gedreht skaliert",
       "GW 1 5 0.5 0.1 0.1 0.5 0.1 1 0.001\nSP 0 1 0.1 0.1 1 0.3 0.1 1.1\nSC 0 0 0.3 0.3 1.2\nSM "
       "2 3 0 0 1.4 0.3 0 1.5\nSC 0 0 0.35 0.2 1.6\nSP 0 2 0 0 2 0.3 0.05 2.02\nSC 0 0 0.25 0.2 "
       "2.1\nSP 0 3 0 0 2.5 0.3 0.05 2.5\nSC 0 0 0.25 0.2 2.5 -0.02 0.15 2.5\nGM 0 0 10 0 0 0.1 "
       "0.2 0.3\nGX 10 100\nGR 100 3\nGS 0 0 1.5",
       "EX 0 1 3 0 1 0"},
      {"Platte mit Draht kopiert",
       "SM 2 2 -0.2 -0.2 0 0.2 -0.2 0\nSC 0 0 0.2 0.2 0\nGW 1 6 0.1 0.1 0 0.1 0.1 0.5 "
       "0.003\nGM 1 1 0 0 0 0 0 1.5",
       "EX 0 1 1 0 1 0\nEX 0 2 1 0 1 0"},
      // Printed currents of a tag's segments over several wires.
      {"Stromausgabe ueber mehrere Draehte", "GA 3 10 0.8 0 120 0.003\nGW 4 5 1 0 0 1 0 1 0.003",
       "EX 0 4 3 0 1 0\nPT 0 3 4 8"},
  };
  return liste;
}

class GeometrieNec2cVorlage : public ::testing::TestWithParam<Vorlage> {};

TEST_P(GeometrieNec2cVorlage, AbgeflachtUndEindeutigRechnetNec2cDieselbeAntenne) {
  const std::string original = vollesDeck(GetParam());
  const auto soll = testlauf::rechnen(original);
  ASSERT_EQ(soll.status, 0) << original;
  ASSERT_FALSE(soll.erste.segmente.empty());
  ASSERT_FALSE(soll.erste.quellen.empty());

  const std::string flach = abflachen(original);
  const auto abgeflacht = testlauf::rechnen(flach);
  ASSERT_EQ(abgeflacht.status, 0) << flach;
  EXPECT_TRUE(testlauf::gleicheSegmente(soll.erste.segmente, abgeflacht.erste.segmente, true))
      << flach;
  EXPECT_TRUE(testlauf::gleicheImpedanzen(soll.erste.quellen, abgeflacht.erste.quellen)) << flach;
  EXPECT_TRUE(testlauf::gleicheFlaechen(soll.ausgabe, abgeflacht.ausgabe)) << flach;

  const std::string eindeutig = eindeutigeTags(original);
  const auto einzeln = testlauf::rechnen(eindeutig);
  ASSERT_EQ(einzeln.status, 0) << eindeutig;
  EXPECT_TRUE(testlauf::gleicheSegmente(soll.erste.segmente, einzeln.erste.segmente, false))
      << eindeutig;
  EXPECT_TRUE(testlauf::gleicheImpedanzen(soll.erste.quellen, einzeln.erste.quellen)) << eindeutig;
  EXPECT_TRUE(testlauf::gleicheFlaechen(soll.ausgabe, einzeln.ausgabe)) << eindeutig;
  // Every wire its own tag: tags rise by one from wire to wire.
  for (std::size_t i = 1; i < einzeln.erste.segmente.size(); ++i) {
    const long long schritt = einzeln.erste.segmente[i].tag - einzeln.erste.segmente[i - 1].tag;
    EXPECT_TRUE(schritt == 0 || schritt == 1) << "Segment " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Karten, GeometrieNec2cVorlage, ::testing::ValuesIn(vorlagen()),
                         [](const ::testing::TestParamInfo<Vorlage>& info) {
                           std::string name;
                           for (const char c : std::string(info.param.name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

TEST(GeometrieNec2c, LastbereicheWieNec2c) {
  // The same loads read by nec2c on the shared tags and on the split cards load the same
  // segments: compared through the feed impedance.
  const std::string geometrie =
      "GA 1 6 0.5 0 90 0.003\nGW 1 4 0 0 0.5 0 0 1.3 0.003\nGW 2 5 0.5 0 0 1.2 0 0 0.003";
  for (const char* last :
       {"LD 4 1 0 0 30 0 0", "LD 4 1 0 3 30 0 0", "LD 4 1 3 0 30 0 0", "LD 4 1 5 8 30 0 0",
        "LD 4 1 -2 2 30 0 0", "LD 4 1 9 12 30 0 0", "LD 4 1 4 30 30 0 0", "LD 1 1 2 7 0 2e-7 0"}) {
    SCOPED_TRACE(last);
    const Vorlage v{"Lasten", geometrie, std::string(last) + "\nEX 0 2 1 0 1 0"};
    const auto soll = testlauf::rechnen(vollesDeck(v));
    ASSERT_EQ(soll.status, 0);
    const std::string eindeutig = eindeutigeTags(vollesDeck(v));
    const auto ist = testlauf::rechnen(eindeutig);
    ASSERT_EQ(ist.status, 0) << eindeutig;
    EXPECT_TRUE(testlauf::gleicheImpedanzen(soll.erste.quellen, ist.erste.quellen)) << eindeutig;
  }
}

TEST(GeometrieNec2c, WendelradienJederFormGebenDieSegmenteVonNec2c) {
  // Every combination of equal and different x radii with y radii of 0 or their own value,
  // wound both ways: the flattened deck gives nec2c's segmentation of the helix card.
  for (const char* steigung : {"1.1", "-1.1"})
    for (const auto& [a1, a2] : {std::pair{"0.3", "0.3"}, {"0.3", "0.18"}})
      for (const char* b1 : {"0", "0.22"})
        for (const char* b2 : {"0", "0.12"}) {
          const std::string karte =
              formatiert("GH 1 24 0.25 %s %s %s %s %s 0.002", steigung, a1, b1, a2, b2);
          SCOPED_TRACE(karte);
          const std::string original = vollesDeck({"Wendel", karte, "EX 0 1 1 0 1 0"});
          const auto soll = testlauf::rechnen(original);
          ASSERT_EQ(soll.status, 0);
          const auto ist = testlauf::rechnen(abflachen(original));
          ASSERT_EQ(ist.status, 0);
          EXPECT_TRUE(testlauf::gleicheSegmente(soll.erste.segmente, ist.erste.segmente, true));
          EXPECT_TRUE(testlauf::gleicheImpedanzen(soll.erste.quellen, ist.erste.quellen));
        }
}

TEST(GeometrieNec2c, StromausgabeUeberGetrennteDraehteEinesTags) {
  // Tag 1 on two wires with a wire of tag 2 between them: nec2c prints segments 4, 5 and 9 of
  // the original. No single card names just these under unique tags; the renumbered card
  // names their absolute range, which prints each of them and the segments between.
  const Vorlage v{
      "Stromausgabe",
      "GW 1 5 0 0 0 0 0 1 0.003\nGW 2 3 0.5 0 0 0.5 0 1 0.003\nGW 1 4 1 0 0 1 0 1 0.003",
      "EX 0 2 2 0 1 0\nPT 0 1 4 6"};
  const auto soll = testlauf::rechnen(vollesDeck(v));
  ASSERT_EQ(soll.status, 0);
  std::vector<int> gedruckt;
  for (const Segment& s : soll.erste.segmente) gedruckt.push_back(s.nummer);
  EXPECT_EQ(gedruckt, (std::vector<int>{4, 5, 9}));
  const std::string eindeutig = eindeutigeTags(vollesDeck(v));
  const auto ist = testlauf::rechnen(eindeutig);
  ASSERT_EQ(ist.status, 0) << eindeutig;
  std::vector<int> neu;
  for (const Segment& s : ist.erste.segmente) neu.push_back(s.nummer);
  EXPECT_EQ(neu, (std::vector<int>{4, 5, 6, 7, 8, 9})) << eindeutig;
  for (const Segment& s : soll.erste.segmente) {
    const auto gleich = std::find_if(ist.erste.segmente.begin(), ist.erste.segmente.end(),
                                     [&](const Segment& t) { return t.nummer == s.nummer; });
    ASSERT_NE(gleich, ist.erste.segmente.end());
    EXPECT_NEAR(gleich->strom.re, s.strom.re, 1e-4 * std::abs(s.strom.re) + 1e-12);
    EXPECT_NEAR(gleich->strom.im, s.strom.im, 1e-4 * std::abs(s.strom.im) + 1e-12);
  }
}

TEST(GeometrieNec2c, AbgelehnteGeometriekartenLehntDerKernWeiterhinAb) {
  // nec2c refuses each original; the flattened and renumbered decks must stay refusable rather
  // than compute an antenna nec2c never built.
  const std::string draehte =
      "GW 1 4 0 0 0 0 0 1 0.003\nGW 2 4 0.5 0 0 0.5 0 1 0.003\nGW 5 4 1 0 0 1 0 1 0.003\n";
  for (const std::string& karten :
       {draehte + "GM 0 1 0 0 0 0 0 1 3", draehte + "GM 0 1 0 0 0 0 0 1 -2",
        draehte + "GX 10 100\nGM 0 0 0 0 45 0 0 0 4", draehte + "GA 3 8 1 0 400 0.003",
        "GA 3 8 1 -200 200 0.003\n" + draehte}) {
    SCOPED_TRACE(karten);
    const Vorlage v{"Abgelehnt", karten, "EX 0 1 1 0 1 0"};
    ASSERT_NE(testlauf::rechnen(vollesDeck(v)).status, 0);
    const std::string flach = abflachen(vollesDeck(v));
    EXPECT_NE(testlauf::rechnen(flach).status, 0) << flach;
    const std::string eindeutig = eindeutigeTags(vollesDeck(v));
    EXPECT_NE(testlauf::rechnen(eindeutig).status, 0) << eindeutig;
  }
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

TEST(GeometrieNec2c, UngueltigeVerweiseMeldetDerKernWeiterhin) {
  // nec2c refuses each of these decks; with unique tags it must refuse it too rather than
  // compute a source or load that moved elsewhere.
  const std::string geometrie =
      "GW 1 4 0 0 0 0 0 1 0.003\nGW 1 4 0 0 1 0 0 2 0.003\nGW 5 40 1 0 0 1 0 4 0.003";
  for (const char* karten :
       {"EX 0 1 9 0 1 0", "EX 0 1 0 0 1 0", "EX 0 2 1 0 1 0", "EX 0 3 30 0 1 0",
        "LD 4 3 1 2 5 0 0\nEX 0 1 1 0 1 0", "LD 4 1 5 2 5 0 0\nEX 0 1 1 0 1 0"}) {
    SCOPED_TRACE(karten);
    const Vorlage v{"Verweise", geometrie, karten};
    ASSERT_NE(testlauf::rechnen(vollesDeck(v)).status, 0);
    const std::string eindeutig = eindeutigeTags(vollesDeck(v));
    EXPECT_NE(testlauf::rechnen(eindeutig).status, 0) << eindeutig;
  }
}

}  // namespace
}  // namespace ferolith
