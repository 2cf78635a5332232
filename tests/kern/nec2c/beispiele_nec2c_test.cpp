// Every example through nec2c, as written and with its geometry flattened and its tags unique,
// and the figures its notes state.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

#include "ausgabe/nec2c_testlauf.hpp"
#include "kern/analysen/guetetest.hpp"
#include "kern/lauf/nec2c_kern.hpp"
#include "kern/modell/beispiele.hpp"
#include "kern/modell/geometrie.hpp"

namespace ferolith {
namespace {

class BeispielNec2c : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BeispielNec2c, RechnetUndBleibtNachDemUmschreibenDieselbeAntenne) {
  const auto& eintrag = Beispiele::alle()[GetParam()];
  const std::string deck = eintrag.modell().deck();
  const auto soll = testlauf::rechnen(deck);
  ASSERT_EQ(soll.status, 0) << deck;
  ASSERT_EQ(soll.erste.quellen.size(), 1u);
  ASSERT_FALSE(soll.erste.segmente.empty());
  ASSERT_FALSE(soll.erste.diagramm.empty());
  EXPECT_EQ(soll.ausgabe.find("ERROR"), std::string::npos);

  for (const auto& [art, text] : {std::pair{"flach", Geometrie::abflachen(deck)},
                                  std::pair{"eindeutig", Geometrie::eindeutigeTags(deck)}}) {
    SCOPED_TRACE(art);
    const auto ist = testlauf::rechnen(text);
    ASSERT_EQ(ist.status, 0) << text;
    EXPECT_TRUE(testlauf::gleicheSegmente(soll.erste.segmente, ist.erste.segmente,
                                          std::string(art) == "flach"));
    EXPECT_TRUE(testlauf::gleicheImpedanzen(soll.erste.quellen, ist.erste.quellen));
  }
}

TEST_P(BeispielNec2c, GanzeAusgabeOhneWortUeberFehlendes) {
  // The example's run and its quality test's run, as the window computes them, are whole: no
  // false word of a cut output, no full folder.
  const Modell modell = Beispiele::alle()[GetParam()].modell();
  const NECErgebnis e = Nec2cKern().rechnen(modell.deck());
  ASSERT_FALSE(e.frequenzen.empty());
  EXPECT_EQ(e.unvollstaendig, std::nullopt);
  EXPECT_TRUE(e.warnungen.empty()) << e.warnungen.front();
  const FrequenzErgebnis& letzte = e.frequenzen.back();
  const NECErgebnis guete =
      ganzRechnen(Nec2cKern(), Guetetest::deck(modell, letzte.mhz, letzte.segmente));
  EXPECT_TRUE(Guetetest::mittlererGewinn(guete.frequenzen.at(0).diagramm));
}

INSTANTIATE_TEST_SUITE_P(Alle, BeispielNec2c, ::testing::Range<std::size_t>(0, 14),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name = std::to_string(info.param + 1) + "_";
                           for (const char c : Beispiele::alle()[info.param].name)
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

// The figures the notes state, computed by nec2c.
TEST(BeispieleNec2c, KollinearFusspunkt) {
  const auto lauf = testlauf::rechnen(Beispiele::kollinear70cm().deck());
  ASSERT_EQ(lauf.erste.quellen.size(), 1u);
  // "Fusspunkt ≈ 680 − j340 Ω"
  EXPECT_NEAR(lauf.erste.quellen[0].impedanz.re, 680, 10);
  EXPECT_NEAR(lauf.erste.quellen[0].impedanz.im, -340, 10);
}

TEST(BeispieleNec2c, HandfunkgeraetFusspunkt) {
  const auto lauf = testlauf::rechnen(Beispiele::handfunk2m().deck());
  ASSERT_EQ(lauf.erste.quellen.size(), 1u);
  // "Fusspunkt ≈ 10 Ω"
  EXPECT_NEAR(lauf.erste.quellen[0].impedanz.re, 10, 0.5);
}

TEST(BeispieleNec2c, FederwendelUnterDipolgewinn) {
  // "Händlerangaben von 2,15 dBi für solche Federn entsprechen einem vollen λ/2-Dipol": the
  // short stub with its coil on the board stays below that.
  const auto lauf = testlauf::rechnen(Beispiele::loraFeder().deck());
  ASSERT_EQ(lauf.status, 0);
  ASSERT_EQ(lauf.erste.diagramm.size(), 37u * 72u);
  double hoechst = -999;
  for (const auto& r : lauf.erste.diagramm) hoechst = std::max(hoechst, r.gesamt);
  EXPECT_LT(hoechst, 2.15);
  EXPECT_GT(hoechst, -10);
}

TEST(BeispieleNec2c, GroundplaneGuetetest) {
  // The loss-free copy in free space (the antenna stands 6 m above the ground), averaged over
  // the whole sphere: "Gütetest +0,27 dB".
  Modell m = Beispiele::groundplane();
  std::vector<Karte> karten;
  for (const Karte& k : m.karten) {
    if (k.typ == "GN" || k.typ == "RP" || k.typ == "FR" || k.typ == "EN") continue;
    karten.push_back(k.typ == "GE" ? Karte("GE", {"0"}) : k);
  }
  karten.push_back(Beispiele::fr("f"));
  karten.push_back(Karte("RP", {"0", "37", "72", "1000"}, {"0", "0", "5", "5"}));
  karten.push_back(Karte("EN"));
  m.karten = karten;
  const auto lauf = testlauf::rechnen(m.deck());
  ASSERT_EQ(lauf.status, 0);
  ASSERT_EQ(lauf.erste.diagramm.size(), 37u * 72u);
  const auto mittel = Guetetest::mittlererGewinn(lauf.erste.diagramm);
  ASSERT_TRUE(mittel.has_value());
  EXPECT_NEAR(10 * std::log10(*mittel), 0.27, 0.005);
}

}  // namespace
}  // namespace ferolith
