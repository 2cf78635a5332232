#include "kern/analysen/selbsttest.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "kern/lauf/nec2c_kern.hpp"
#include "lauf/testkern.hpp"

using namespace ferolith;
using test::TestKern;

namespace {

// Which reference run a deck is: 1 short dipole, 2 half-wave dipole, 3 monopole, 4 near field.
int lauf(const std::string& deck) {
  if (!test::zeilen(deck, "NE").empty()) return 4;
  if (!test::zeilen(deck, "GN").empty()) return 3;
  return test::felder(deck, "GW")[1] == 21 ? 1 : 2;
}

// The full-sphere grid of run 2 with a constant gain.
std::vector<Richtung> kugel(double dbi) {
  std::vector<Richtung> diagramm;
  for (int t = 0; t <= 180; t += 5)
    for (int p = 0; p < 360; p += 5) diagramm.push_back({double(t), double(p), 0, 0, dbi});
  return diagramm;
}

// Answers of an ideal kernel: exactly the expected values, changed where a test says so.
struct Werte {
  double r1 = 0.49348022005446796;
  double g1 = 1.76;
  double r2 = 77.9;
  double g2 = 2.15;
  double r3 = 38.95;
  double g3 = 5.16;
  double p4 = 0.005;
  bool nahfeld = true;
  double n4 = 0.02338;
};

NECErgebnis antwort(const std::string& deck, const Werte& w) {
  FrequenzErgebnis f;
  f.mhz = 299.792458;
  switch (lauf(deck)) {
    case 1:
      f.impedanz = Komplex{w.r1, -3000};
      f.diagramm = {{90, 0, w.g1, -999.99, w.g1}};
      break;
    case 2:
      f.impedanz = Komplex{w.r2, 40};
      // A constant 0 dBi sphere averages 0.99937; the one maximum adds 0.0004.
      f.diagramm = kugel(0);
      f.diagramm[18 * 72].gesamt = w.g2;
      break;
    case 3:
      f.impedanz = Komplex{w.r3, 20};
      f.mitBoden = true;
      f.diagramm = {{90, 0, w.g3, -999.99, w.g3}};
      break;
    case 4:
      f.impedanz = Komplex{w.r2, 40};
      f.leistungEingang = w.p4;
      if (w.nahfeld) f.nahfeldE = {{30, 0, 0, {0, 0, w.n4}, {0, 0, 0}}};
      break;
  }
  NECErgebnis e;
  e.frequenzen = {f};
  return e;
}

}  // namespace

TEST(Selbsttest, IdealerKernBestehtAlleZeilen) {
  const TestKern kern([](const std::string& deck) { return antwort(deck, Werte{}); });
  const auto zeilen = Selbsttest::laufen(kern);
  ASSERT_EQ(zeilen.size(), 8u);
  for (const auto& z : zeilen) EXPECT_EQ(z.bestanden, true) << z.pruefung << ": " << z.ist;

  EXPECT_EQ(zeilen[0].pruefung, "Kurzer Dipol 0,05 λ: Strahlungswiderstand (Ω)");
  EXPECT_EQ(zeilen[0].soll, "0.4935 ± 0.0247");
  EXPECT_EQ(zeilen[0].ist, "0.4935");
  EXPECT_EQ(zeilen[3].soll, "77.90 ± 1.56");
  EXPECT_EQ(zeilen[3].quelle, "nec2c, gegen a → 0 = 73,1 Ω geprüft");
  EXPECT_EQ(zeilen[4].ist, "1.000");
  EXPECT_EQ(zeilen[5].ist, "1.000");
  EXPECT_EQ(zeilen[6].pruefung, "Monopol: Gewinn − Dipol (dB)");
  EXPECT_EQ(zeilen[6].ist, "3.01");
  // With G = 2.15 dBi and P = 0.005 W the far field at 30 m is 0.02338 V/m.
  EXPECT_EQ(zeilen[7].pruefung, "|E| in 30 λ (V/m, Spitzenwert)");
  EXPECT_EQ(zeilen[7].soll, "0.02338 ± 0.00023");
  EXPECT_EQ(zeilen[7].quelle, "Fernfeld aus G und P");

  // Four runs in order; the decks are fixed texts.
  const auto decks = kern.decks();
  ASSERT_EQ(decks.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lauf(decks[i]), i + 1);
  EXPECT_EQ(decks[2],
            "CM M\nCE\nGW 1 25 0 0 0 0 0 0.25 1e-5\nGE 1\nGN 1\nEX 0 1 1 0 1 0\n"
            "FR 0 1 0 0 299.792458 0\nRP 0 1 1 1000 90 0 0 0\nEN\n");
}

TEST(Selbsttest, KernOhneErgebnisGibtStricheOhneUrteil) {
  // Failing by an exception, by returning nothing and by a cut output look the same in the
  // table.
  const TestKern wirft([](const std::string&) -> NECErgebnis { throw KernFehler("kaputt"); });
  const TestKern leer([](const std::string&) { return NECErgebnis{}; });
  // A cut output is a failed run too, whatever of it came back.
  const TestKern abgeschnitten([](const std::string& deck) {
    NECErgebnis e = Nec2cKern().rechnen(deck);
    e.unvollstaendig = "Testkern: Ausgabe unvollständig: das Ende der Ausgabe von nec2c fehlt";
    return e;
  });
  // Each row says why it has no value: the message of its first run that gave nothing. The
  // near field is not said to be missing: no whole output came back.
  struct Fall {
    const TestKern* kern;
    const char* grund;
  };
  for (const Fall& f :
       {Fall{&wirft, "kaputt"}, Fall{&leer, "Testkern: keine Frequenz in der Ausgabe"},
        Fall{&abgeschnitten,
             "Testkern: Ausgabe unvollständig: das Ende der "
             "Ausgabe von nec2c fehlt"}}) {
    const auto zeilen = Selbsttest::laufen(*f.kern);
    ASSERT_EQ(zeilen.size(), 8u);
    const char* soll[] = {"0.4935", "1.76", "2.15", "77.90", "1.000", "1.000", "3.01", "–"};
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(zeilen[i].soll, soll[i]) << i;
      EXPECT_EQ(zeilen[i].ist, "–") << i;
      EXPECT_FALSE(zeilen[i].bestanden) << i;
      EXPECT_EQ(zeilen[i].grund, f.grund) << i;
    }
    EXPECT_EQ(zeilen[7].pruefung, "|E| in 30 λ (V/m)");
    EXPECT_EQ(zeilen[7].quelle, "Fernfeld aus G und P");
    EXPECT_EQ(f.kern->decks().size(), 4u);
  }
}

TEST(Selbsttest, GrundJeZeileVomErstenLaufOhneWert) {
  // Run 2 cut, run 4 refused by its kernel: the rows of run 2 and those that need it name the
  // cut (run 2 comes first), the rows of runs 1 and 3 alone have values and no reason.
  const TestKern kern([](const std::string& deck) -> NECErgebnis {
    if (lauf(deck) == 4) throw KernFehler("Testkern: Der temporäre Ordner „/t“ ist voll");
    NECErgebnis e = antwort(deck, Werte{});
    if (lauf(deck) == 2) e.unvollstaendig = "Testkern: Ausgabe unvollständig: RP";
    return e;
  });
  const auto zeilen = Selbsttest::laufen(kern);
  ASSERT_EQ(zeilen.size(), 8u);
  for (int i : {0, 1}) {
    EXPECT_EQ(zeilen[i].grund, std::nullopt) << i;
    EXPECT_EQ(zeilen[i].bestanden, true) << i;
  }
  for (int i : {2, 3, 4, 5, 6, 7})
    EXPECT_EQ(zeilen[i].grund, "Testkern: Ausgabe unvollständig: RP") << i;
  EXPECT_EQ(zeilen[7].quelle, "Fernfeld aus G und P");

  // Only run 4 refused: the near-field row alone names it.
  const TestKern nurNahfeld([](const std::string& deck) -> NECErgebnis {
    if (lauf(deck) == 4) throw KernFehler("Testkern: Der temporäre Ordner „/t“ ist voll");
    return antwort(deck, Werte{});
  });
  const auto ohne4 = Selbsttest::laufen(nurNahfeld);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ohne4[i].grund, std::nullopt) << i;
  EXPECT_EQ(ohne4[7].grund, "Testkern: Der temporäre Ordner „/t“ ist voll");
  EXPECT_EQ(ohne4[7].quelle, "Fernfeld aus G und P");
}

TEST(Selbsttest, GrenzenDerToleranz) {
  // |R − 77.9| ≤ 1.558 in double precision.
  struct Fall {
    double r2;
    bool bestanden;
  };
  for (const Fall f : {Fall{76.35, true}, Fall{79.45, true}, Fall{76.3, false}, Fall{79.5, false},
                       Fall{std::numeric_limits<double>::quiet_NaN(), false}}) {
    Werte w;
    w.r2 = f.r2;
    const TestKern kern([&w](const std::string& deck) { return antwort(deck, w); });
    EXPECT_EQ(Selbsttest::laufen(kern)[3].bestanden, f.bestanden) << f.r2;
  }
}

TEST(Selbsttest, GrenzeDesKurzenDipols) {
  // The expected resistance is 20 π² · 0.05² rounded once to 0.49348022005446796, the bound 5 %
  // of that. Multiplied out left to right, 20·π·π·0.05·0.05 lands one unit in the last place
  // lower and would let the resistance just below the lower bound pass.
  struct Fall {
    double r1;
    bool bestanden;
  };
  for (const Fall f : {Fall{0.4688062090517445, false}, Fall{0.4688062090517446, true}}) {
    Werte w;
    w.r1 = f.r1;
    const TestKern kern([&w](const std::string& deck) { return antwort(deck, w); });
    EXPECT_EQ(Selbsttest::laufen(kern)[0].bestanden, f.bestanden) << std::hexfloat << f.r1;
  }
}

TEST(Selbsttest, DipolwiderstandNullLaesstDasVerhaeltnisScheitern) {
  Werte w;
  w.r2 = 0;
  const TestKern kern([&w](const std::string& deck) { return antwort(deck, w); });
  const auto zeilen = Selbsttest::laufen(kern);
  EXPECT_EQ(zeilen[5].bestanden, false);
  EXPECT_EQ(zeilen[5].ist, "inf");
}

TEST(Selbsttest, OhneNahfeldUndOhneDiagramm) {
  // Everything computed but no near field: row 8 shows the expectation without a value.
  Werte w;
  w.nahfeld = false;
  const TestKern ohneNahfeld([&w](const std::string& deck) { return antwort(deck, w); });
  const auto zeile = Selbsttest::laufen(ohneNahfeld)[7];
  EXPECT_EQ(zeile.pruefung, "|E| in 30 λ (V/m, Spitzenwert)");
  EXPECT_EQ(zeile.soll, "0.02338");
  EXPECT_EQ(zeile.ist, "–");
  EXPECT_FALSE(zeile.bestanden);

  // No pattern in run 2: rows 3, 5 and 7 have no value, row 8 falls back to its first case.
  const TestKern ohneDiagramm([](const std::string& deck) {
    NECErgebnis e = antwort(deck, Werte{});
    if (lauf(deck) == 2) e.frequenzen[0].diagramm.clear();
    return e;
  });
  const auto zeilen = Selbsttest::laufen(ohneDiagramm);
  for (int i : {2, 4, 6}) {
    EXPECT_EQ(zeilen[i].ist, "–") << i;
    EXPECT_FALSE(zeilen[i].bestanden) << i;
  }
  EXPECT_EQ(zeilen[3].bestanden, true);
  EXPECT_EQ(zeilen[7].pruefung, "|E| in 30 λ (V/m)");
  EXPECT_EQ(zeilen[7].soll, "–");
  EXPECT_EQ(zeilen[7].quelle, "Fernfeld aus G und P");
  EXPECT_EQ(zeilen[7].grund, std::nullopt);

  // Whole outputs without a pattern in run 2 and without a near field in run 4: the kernel
  // delivers no near field, and no row has a reason of a run.
  const TestKern ohneBeides([&w](const std::string& deck) {
    NECErgebnis e = antwort(deck, w);
    if (lauf(deck) == 2) e.frequenzen[0].diagramm.clear();
    return e;
  });
  const auto beide = Selbsttest::laufen(ohneBeides);
  EXPECT_EQ(beide[7].quelle, "Kern liefert kein Nahfeld");
  for (const auto& z : beide) EXPECT_EQ(z.grund, std::nullopt) << z.pruefung;
}

TEST(Selbsttest, FremdeAusnahmenWerdenGeschluckt) {
  const TestKern kern([](const std::string& deck) -> NECErgebnis {
    if (lauf(deck) == 1) throw std::logic_error("irgendwas");
    if (lauf(deck) == 3) throw 7;
    return antwort(deck, Werte{});
  });
  const auto zeilen = Selbsttest::laufen(kern);
  EXPECT_FALSE(zeilen[0].bestanden);
  EXPECT_EQ(zeilen[2].bestanden, true);
  EXPECT_FALSE(zeilen[5].bestanden);
  EXPECT_EQ(zeilen[7].bestanden, true);
}

TEST(Selbsttest, Nec2cBestehtAlleZeilen) {
  const Nec2cKern kern(std::filesystem::path(FEROLITH_NEC2C));
  const auto zeilen = Selbsttest::laufen(kern);
  ASSERT_EQ(zeilen.size(), 8u);
  for (const auto& z : zeilen) {
    EXPECT_EQ(z.bestanden, true) << z.pruefung << ": soll " << z.soll << ", ist " << z.ist;
    EXPECT_NE(z.ist, "–") << z.pruefung;
  }
}

TEST(Selbsttest, KernDessenProgrammScheitert) {
  // A program that fails every run: eight rows without values and without verdict.
  const Nec2cKern kern(std::filesystem::path("/bin/false"));
  const auto zeilen = Selbsttest::laufen(kern);
  ASSERT_EQ(zeilen.size(), 8u);
  for (const auto& z : zeilen) {
    EXPECT_EQ(z.ist, "–") << z.pruefung;
    EXPECT_FALSE(z.bestanden) << z.pruefung;
    ASSERT_TRUE(z.grund) << z.pruefung;
    EXPECT_EQ(z.grund->rfind("nec2c:", 0), 0u) << *z.grund;
  }
  EXPECT_EQ(zeilen[7].quelle, "Fernfeld aus G und P");
}
