// The loss-free test deck for its three cases and the average gain of a pattern.
#include "kern/analysen/guetetest.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "textzeilen.hpp"

namespace ferolith {
namespace {

using test::zeilen;

Modell modell(std::vector<Karte> karten) {
  Modell m;
  m.name = "Test";
  m.karten = std::move(karten);
  return m;
}

// A vertical wire from z = unten up 10 m, as the kernel segments it: 10 segments of 1 m.
std::vector<Segment> senkrecht(double unten, double laenge = 1) {
  std::vector<Segment> segmente;
  for (int i = 0; i < 10; ++i) {
    Segment s;
    s.nummer = i + 1;
    s.tag = 1;
    s.z = unten + (i + 0.5) * laenge;
    s.laenge = laenge;
    s.alpha = 90;
    s.radius = 0.001;
    segmente.push_back(s);
  }
  return segmente;
}

const Karte gw("GW", {"1", "10"}, {"0", "0", "0", "0", "0", "10", "1mm"});
const Karte ex("EX", {"0", "1", "1", "0"}, {"1", "0"});
const Karte fr("FR", {"0", "1", "0", "0"}, {"7", "0"});
const Karte rp("RP", {"0", "19", "73", "1000"}, {"0", "0", "5", "5"});
const Karte en("EN");

TEST(Guetetest, FreierRaum) {
  const Modell m = modell({gw, Karte("GE", {"0"}), ex, Karte("LD", {"5", "1", "0", "0"}, {"5.8e7"}),
                           Karte("LD", {"0", "1", "5", "5"}, {"12", "1e-6", "0"}), fr, rp,
                           Karte("XQ", {"0"}), Karte("NE", {"0", "1", "1", "1"}), en});
  const std::vector<std::string> erwartet{
      "CM Test",
      "CE",
      "GW 1 10 0 0 0 0 0 10 0.001",
      "GE 0",
      "EX 0 1 1 0 1 0 0 0 0 0",
      "LD 0 1 5 5 0 1.000000000E-06 0",
      "FR 0 1 0 0 14.2 0",
      "RP 0 37 72 1000 0 0 5 5 0 0",
      "EN",
  };
  EXPECT_EQ(zeilen(Guetetest::deck(m, 14.2, senkrecht(0))), erwartet);
  EXPECT_EQ(zeilen(Guetetest::deck(m, 14.2, std::nullopt)), erwartet);
}

TEST(Guetetest, LastOhneReelleFelderBekommtWiderstandNull) {
  const Modell m = modell({gw, Karte("GE"), ex, Karte("LD", {"1", "1", "1", "1"}), fr});
  const auto deck = zeilen(Guetetest::deck(m, 14.2, std::nullopt));
  EXPECT_EQ(deck[5], "LD 1 1 1 1 0 0 0");
}

TEST(Guetetest, AufUndUeberDemBoden) {
  const Modell m = modell(
      {gw, Karte("GE", {"1"}), Karte("GN", {"2", "0", "0", "0"}, {"13", "0.005"}), ex, fr, rp, en});
  // Standing on the ground: a perfect ground behind GE and the upper hemisphere.
  const std::vector<std::string> aufDemBoden{"GE 1", "GN 1 0 0 0 0 0 0 0 0 0",
                                             "EX 0 1 1 0 1 0 0 0 0 0", "FR 0 1 0 0 14.2 0",
                                             "RP 0 19 72 1000 0 0 5 5 0 0"};
  // Above it: free space and the whole sphere.
  const std::vector<std::string> freierRaum{"GE 0", "EX 0 1 1 0 1 0 0 0 0 0", "FR 0 1 0 0 14.2 0",
                                            "RP 0 37 72 1000 0 0 5 5 0 0"};
  struct Fall {
    std::optional<std::vector<Segment>> segmente;
    const std::vector<std::string>& erwartet;
  };
  const Fall faelle[] = {
      {senkrecht(0), aufDemBoden},
      // Without segments the ground flag on GE says the antenna touches.
      {std::nullopt, aufDemBoden},
      // A segment reaching below the ground touches too.
      {senkrecht(-3), aufDemBoden},
      {senkrecht(2, 0.1), freierRaum},
  };
  for (const Fall& f : faelle) {
    const auto deck = zeilen(Guetetest::deck(m, 14.2, f.segmente));
    ASSERT_GE(deck.size(), 4u);
    EXPECT_EQ(deck[2], "GW 1 10 0 0 0 0 0 10 0.001");
    EXPECT_EQ(std::vector<std::string>(deck.begin() + 3, deck.end() - 1), f.erwartet);
    EXPECT_EQ(deck.back(), "EN");
  }
}

TEST(Guetetest, BeruehrungsSchwelle) {
  const Modell m = modell({gw, Karte("GE", {"0"}), Karte("GN", {"1"}), ex, fr});
  const auto rp = [&](const std::vector<Segment>& segmente) {
    for (const std::string& zeile : zeilen(Guetetest::deck(m, 14.2, segmente)))
      if (zeile.starts_with("RP")) return zeile.substr(0, 7);
    return std::string();
  };
  const auto hemisphaere = [&](double unten, double laenge) {
    return rp(senkrecht(unten, laenge));
  };
  EXPECT_EQ(hemisphaere(0.0004, 0.05), "RP 0 19");  // threshold 0.0005 m
  EXPECT_EQ(hemisphaere(0.0006, 0.05), "RP 0 37");
  EXPECT_EQ(hemisphaere(0.0000009, 1e-5), "RP 0 19");  // threshold at least 1e-6 m
  EXPECT_EQ(hemisphaere(0.0000011, 1e-5), "RP 0 37");
  // An empty segment list touches nothing.
  EXPECT_EQ(rp({}), "RP 0 37");
}

TEST(Guetetest, BodenErkennung) {
  struct Fall {
    std::vector<Karte> karten;
    std::vector<std::string> erwartet;
  };
  const Fall faelle[] = {
      // GN -1 removes a ground: no ground; the card stays in the deck.
      {{gw, Karte("GE", {"0"}), Karte("GN", {"-1"}), ex},
       {"GE 0", "GN -1 0 0 0 0 0 0 0 0 0", "EX 0 1 1 0 1 0 0 0 0 0", "FR 0 1 0 0 14.2 0",
        "RP 0 37 72 1000 0 0 5 5 0 0"}},
      // A GN card without fields is a ground; GE without fields is not.
      {{gw, Karte("GE"), Karte("GN"), ex},
       {"GE 0", "GN 1 0 0 0 0 0 0 0 0 0", "EX 0 1 1 0 1 0 0 0 0 0", "FR 0 1 0 0 14.2 0",
        "RP 0 19 72 1000 0 0 5 5 0 0"}},
      // Fields are compared as text: "-1.0" is not "-1".
      {{gw, Karte("GE", {"0"}), Karte("GN", {"-1.0"}), ex},
       {"GE 0", "GN 1 0 0 0 0 0 0 0 0 0", "EX 0 1 1 0 1 0 0 0 0 0", "FR 0 1 0 0 14.2 0",
        "RP 0 19 72 1000 0 0 5 5 0 0"}},
  };
  for (const Fall& f : faelle) {
    const auto deck = zeilen(Guetetest::deck(modell(f.karten), 14.2, senkrecht(0)));
    EXPECT_EQ(std::vector<std::string>(deck.begin() + 3, deck.end() - 1), f.erwartet);
  }
}

TEST(Guetetest, PerfekterBodenOhneGEKarte) {
  // Without GE the ground card goes behind the first card.
  const Modell m = modell(
      {gw, Karte("GN", {"1"}), Karte("GW", {"2", "3"}, {"1", "0", "0", "1", "0", "1", "1mm"}), ex});
  const auto deck = zeilen(Guetetest::deck(m, 14.2, senkrecht(0)));
  EXPECT_EQ(deck[3], "GN 1 0 0 0 0 0 0 0 0 0");
  EXPECT_EQ(deck[4].substr(0, 4), "GW 2");
}

TEST(Guetetest, DeckGibtFormelfehlerWeiter) {
  const Modell m = modell({Karte("GW", {"1", "n"}), Karte("GE"), ex, fr});
  EXPECT_THROW(Guetetest::deck(m, 14.2, std::nullopt), Ausdruck::Fehler);
}

// A pattern on a theta × phi grid with the gain of a function of the direction.
template <typename Gewinn>
std::vector<Richtung> gitter(int thetas, double thetaSchritt, int phis, double phiSchritt,
                             Gewinn gewinn) {
  std::vector<Richtung> diagramm;
  for (int t = 0; t < thetas; ++t)
    for (int p = 0; p < phis; ++p) {
      Richtung r;
      r.theta = t * thetaSchritt;
      r.phi = p * phiSchritt;
      r.gesamt = gewinn(r.theta, r.phi);
      diagramm.push_back(r);
    }
  return diagramm;
}

TEST(Guetetest, MittlererGewinnKonstanterDiagramme) {
  const auto kugel = gitter(37, 5, 72, 5, [](double, double) { return 0.0; });
  ASSERT_TRUE(Guetetest::mittlererGewinn(kugel));
  EXPECT_NEAR(*Guetetest::mittlererGewinn(kugel), 0.99937, 5e-6);
  const auto halbraum = gitter(19, 5, 72, 5, [](double, double) { return 3.0103; });
  ASSERT_TRUE(Guetetest::mittlererGewinn(halbraum));
  EXPECT_NEAR(*Guetetest::mittlererGewinn(halbraum), 0.99937, 5e-6);
}

TEST(Guetetest, MittlererGewinnEinesDipols) {
  // The short dipole, 1.5 sin²θ: the average over the sphere is 1.
  const auto dipol = gitter(37, 5, 72, 5, [](double theta, double) {
    const double s = std::sin(theta * M_PI / 180);
    return s == 0 ? -999.99 : 10 * std::log10(1.5 * s * s);
  });
  EXPECT_NEAR(*Guetetest::mittlererGewinn(dipol), 1.0, 1e-3);
}

TEST(Guetetest, OhneWertZaehltNichtAberBestimmtDasGitter) {
  auto kugel = gitter(37, 5, 72, 5, [](double, double) { return 0.0; });
  auto ohne = kugel;
  for (Richtung& r : ohne)
    if (r.phi == 0) r.gesamt = -900;
  EXPECT_NEAR(*Guetetest::mittlererGewinn(ohne), 0.99937 * 71 / 72, 5e-6);
  // Duplicated points count twice.
  kugel.push_back(kugel[100]);
  EXPECT_GT(*Guetetest::mittlererGewinn(kugel), 0.99937);
}

TEST(Guetetest, KeinGeschlossenesGitter) {
  const auto null = [](double, double) { return 0.0; };
  EXPECT_EQ(Guetetest::mittlererGewinn({}), std::nullopt);
  EXPECT_EQ(Guetetest::mittlererGewinn(gitter(37, 5, 73, 5, null)), std::nullopt);  // 0°…360°
  EXPECT_TRUE(Guetetest::mittlererGewinn(gitter(37, 5, 72, 5, null)));
  EXPECT_EQ(Guetetest::mittlererGewinn(gitter(2, 90, 72, 5, null)), std::nullopt);
  EXPECT_EQ(Guetetest::mittlererGewinn(gitter(37, 5, 1, 5, null)), std::nullopt);
  EXPECT_EQ(Guetetest::mittlererGewinn(gitter(37, 5, 36, 5, null)), std::nullopt);  // half circle
  auto kaputt = gitter(37, 5, 72, 5, null);
  kaputt[5].theta = std::nan("");
  EXPECT_EQ(Guetetest::mittlererGewinn(kaputt), std::nullopt);
}

}  // namespace
}  // namespace ferolith
