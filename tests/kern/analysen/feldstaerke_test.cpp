// The near-field deck, effective values and the ICNIRP 1998 reference levels.
#include "kern/analysen/feldstaerke.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "textzeilen.hpp"

namespace ferolith {
namespace {

using test::zeilen;

std::vector<std::string> letzte(const std::vector<std::string>& alle, std::size_t anzahl) {
  return {alle.end() - static_cast<std::ptrdiff_t>(anzahl), alle.end()};
}

Modell dipol() {
  Modell m;
  m.karten = {Karte("GW", {"1", "11"}, {"0", "-5", "10", "0", "5", "10", "1mm"}),
              Karte("GE", {"0"}),
              Karte("EX", {"0", "1", "6", "0"}, {"1", "0"}),
              Karte("LD", {"5", "0", "0", "0"}, {"5.8e7"}),
              Karte("FR", {"0", "1", "0", "0"}, {"14.2", "0"}),
              Karte("RP", {"0", "19", "73", "1000"}, {"0", "0", "5", "5"}),
              Karte("XQ", {"0"}),
              Karte("RP", {"0", "1", "1", "1000"}, {"90", "0", "0", "0"}),
              Karte("NE", {"0", "1", "1", "1"}, {"0", "0", "0", "0", "0", "0"}),
              Karte("EN")};
  return m;
}

TEST(Feldstaerke, DeckErsetztAnfragenDurchDasGitter) {
  const auto deck = zeilen(Feldstaerke::deck(dipol(), 14.2, 2, 0, 0, 15, 3));
  const std::vector<std::string> erwartet{
      "CM Neue Antenne",
      "CE",
      "GW 1 11 0 -5 10 0 5 10 0.001",
      "GE 0",
      "EX 0 1 6 0 1 0 0 0 0 0",
      "LD 5 0 0 0 5.800000000E+07 0 0",
      "FR 0 1 0 0 14.2 0",
      "NE 0 3 3 1 -15 -15 2 15 15 0",
      "NH 0 3 3 1 -15 -15 2 15 15 0",
      "XQ 0",
      "EN",
  };
  EXPECT_EQ(deck, erwartet);
}

TEST(Feldstaerke, DeckOhneAnfragenEndetGleich) {
  Modell m = dipol();
  m.karten.erase(m.karten.begin() + 4, m.karten.end());
  EXPECT_EQ(letzte(zeilen(Feldstaerke::deck(m, 14.2, 2, 0, 0, 15, 3)), 5),
            letzte(zeilen(Feldstaerke::deck(dipol(), 14.2, 2, 0, 0, 15, 3)), 5));
}

TEST(Feldstaerke, Gitterschritt) {
  struct Fall {
    int n;
    double mx, my, halb;
    std::string ne;
  };
  const Fall faelle[] = {
      {61, 0, 0, 15, "NE 0 61 61 1 -15 -15 2 0.5 0.5 0"},
      {1, 0, 0, 15, "NE 0 1 1 1 -15 -15 2 30 30 0"},
      {0, 0, 0, 15, "NE 0 0 0 1 -15 -15 2 30 30 0"},
      {5, 1.5, -2, 0.25, "NE 0 5 5 1 1.25 -2.25 2 0.125 0.125 0"},
      {3, 0, 0, 0.0002,
       "NE 0 3 3 1 -2.000000000E-04 -2.000000000E-04 2 2.000000000E-04 "
       "2.000000000E-04 0"},
  };
  for (const Fall& f : faelle) {
    const auto deck = zeilen(Feldstaerke::deck(dipol(), 14.2, 2, f.mx, f.my, f.halb, f.n));
    EXPECT_EQ(deck[deck.size() - 4], f.ne) << f.n;
  }
}

TEST(Feldstaerke, DeckGibtFormelfehlerWeiter) {
  Modell m = dipol();
  m.karten[0].reell[6] = "r";
  EXPECT_THROW(Feldstaerke::deck(m, 14.2, 2, 0, 0, 15, 3), Ausdruck::Fehler);
}

TEST(Feldstaerke, Effektivwert) {
  EXPECT_NEAR(Feldstaerke::effektiv(10, 1, 1), 7.0711, 5e-5);
  EXPECT_NEAR(Feldstaerke::effektiv(10, 1, 100), 70.711, 5e-4);
  EXPECT_NEAR(Feldstaerke::effektiv(3, 0.5, 2), 3 / std::sqrt(2.0) * 2, 1e-12);
  EXPECT_TRUE(std::isnan(Feldstaerke::effektiv(10, 0, 100)));
  EXPECT_TRUE(std::isnan(Feldstaerke::effektiv(10, -1, 100)));
  EXPECT_TRUE(std::isnan(Feldstaerke::effektiv(10, std::nan(""), 100)));
}

TEST(Feldstaerke, IcnirpAnDenBandgrenzen) {
  struct Fall {
    double f;
    double e, h;
  };
  const double unten = std::nextafter(1.0, 0.0);
  const Fall faelle[] = {
      {0.15, 87, 4.8667}, {0.5, 87, 1.46},          {unten, 87, 0.73},
      {1, 87, 0.73},      {3.6, 45.853, 0.20278},   {std::nextafter(10.0, 0.0), 27.512, 0.073},
      {10, 28, 0.073},    {145, 28, 0.073},         {std::nextafter(400.0, 0.0), 28, 0.073},
      {400, 27.5, 0.074}, {1000, 43.481, 0.117004}, {std::nextafter(2000.0, 0.0), 61.492, 0.16547},
      {2000, 61, 0.16},   {300000, 61, 0.16},
  };
  for (const Fall& f : faelle) {
    const auto werte = Feldstaerke::icnirp(f.f);
    ASSERT_TRUE(werte) << f.f;
    EXPECT_NEAR(werte->e, f.e, 5e-4 * f.e) << f.f;
    EXPECT_NEAR(werte->h, f.h, 5e-4 * f.h) << f.f;
  }
  for (double f : {0.1, std::nextafter(0.15, 0.0), std::nextafter(300000.0, 1e6), 1e6, -1.0,
                   std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(Feldstaerke::icnirp(f), std::nullopt) << f;
}

// The map's figures: RMS fields at the transmitter power, as shares of the public reference
// levels (at 14 MHz 28 V/m and 0.073 A/m); a magnetic point by the same index, none beyond
// the magnetic table, and no shares where the frequency has no level.
TEST(Feldstaerke, KarteTeiltDurchDieReferenz) {
  const Nahfeldpunkt e0{1, 2, 3, {3, 4, 0}, {0, 0, 0}};     // |E| = 5 V/m peak
  const Nahfeldpunkt e1{4, 5, 6, {0, 0, 10}, {0, 0, 0}};    // 10 V/m peak
  const Nahfeldpunkt h0{1, 2, 3, {0, 0.03, 0}, {0, 0, 0}};  // 0.03 A/m peak
  // The kernel's run fed 2 W; the map is for 8 W: every field doubles.
  const Feldkarte karte = Feldstaerke::karte({e0, e1}, {h0}, 14, 2, 8);
  EXPECT_EQ(karte.mhz, 14);
  EXPECT_EQ(karte.leistung, 8);
  ASSERT_EQ(karte.punkte.size(), 2u);
  const Feldkartenpunkt& p = karte.punkte[0];
  EXPECT_EQ((std::vector{p.x, p.y, p.z}), (std::vector<double>{1, 2, 3}));
  EXPECT_DOUBLE_EQ(p.e, 5 / std::sqrt(2.0) * 2);
  ASSERT_TRUE(p.h && p.eAnteil && p.hAnteil);
  EXPECT_DOUBLE_EQ(*p.h, 0.03 / std::sqrt(2.0) * 2);
  EXPECT_DOUBLE_EQ(*p.eAnteil, p.e / 28);
  EXPECT_DOUBLE_EQ(*p.hAnteil, *p.h / 0.073);
  const Feldkartenpunkt& q = karte.punkte[1];
  EXPECT_DOUBLE_EQ(q.e, 10 / std::sqrt(2.0) * 2);
  EXPECT_FALSE(q.h);
  EXPECT_FALSE(q.hAnteil);
  ASSERT_TRUE(q.eAnteil);

  const Feldkarte ohneReferenz = Feldstaerke::karte({e0}, {h0}, 0.1, 2, 8);
  EXPECT_TRUE(ohneReferenz.punkte[0].h);
  EXPECT_FALSE(ohneReferenz.punkte[0].eAnteil);
  EXPECT_FALSE(ohneReferenz.punkte[0].hAnteil);
}

}  // namespace
}  // namespace ferolith
