// The segmentation checks, findings and the German reading of kernel messages.
#include "kern/analysen/modellpruefung.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysen/befund_druck.hpp"

namespace ferolith {
namespace {

using Stufe = Befund::Stufe;

// A straight wire of `anzahl` segments from `anfang` to `ende`, numbered from `ersteNummer`, with
// NEC-2 style connection numbers: 0 at a free end, the neighbour's number otherwise.
std::vector<Segment> draht(int tag, int ersteNummer, int anzahl, Punkt3 anfang, Punkt3 ende,
                           double radius = 0.001, bool mitVerbindungen = true) {
  const double dx = ende[0] - anfang[0], dy = ende[1] - anfang[1], dz = ende[2] - anfang[2];
  const double laenge = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double alpha = std::asin(dz / laenge) * 180 / M_PI;
  const double beta = std::atan2(dy, dx) * 180 / M_PI;
  std::vector<Segment> segmente;
  for (int i = 0; i < anzahl; ++i) {
    const double t = (i + 0.5) / anzahl;
    Segment s;
    s.nummer = ersteNummer + i;
    s.tag = tag;
    s.x = anfang[0] + t * dx;
    s.y = anfang[1] + t * dy;
    s.z = anfang[2] + t * dz;
    s.laenge = laenge / anzahl;
    s.alpha = alpha;
    s.beta = beta;
    s.radius = radius;
    if (mitVerbindungen) {
      s.vorher = i == 0 ? 0 : s.nummer - 1;
      s.nachher = i == anzahl - 1 ? 0 : s.nummer + 1;
    }
    segmente.push_back(s);
  }
  return segmente;
}

std::vector<Segment> verbinde(std::vector<Segment> a, const std::vector<Segment>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

constexpr double mhz = 14.2;  // λ = 21.112 m

TEST(Befund, StufeUndGleichheit) {
  EXPECT_EQ(Befund::stufeAusRohwert(0), Stufe::hinweis);
  EXPECT_EQ(Befund::stufeAusRohwert(1), Stufe::warnung);
  EXPECT_EQ(Befund::stufeAusRohwert(2), Stufe::fehler);
  EXPECT_EQ(Befund::stufeAusRohwert(3), std::nullopt);
  EXPECT_EQ(Befund::stufeAusRohwert(-1), std::nullopt);
  EXPECT_EQ(static_cast<int>(Stufe::fehler), 2);
  const Befund a{Stufe::warnung, "x"};
  EXPECT_EQ(a.id(), "x");
  EXPECT_EQ(a, (Befund{Stufe::warnung, "x"}));
  EXPECT_NE(a, (Befund{Stufe::fehler, "x"}));
  EXPECT_NE(a, (Befund{Stufe::warnung, "y"}));
}

TEST(Modellpruefung, SegmentlaengeGegenWellenlaenge) {
  struct Fall {
    double segmentlaenge;
    std::vector<Befund> erwartet;
  };
  const Fall faelle[] = {
      {0.95, {}},
      {1.2,
       {{Stufe::warnung,
         "Längstes Segment 0.057 λ – für genaue Impedanzen unter 0,05 λ bleiben."}}},
      {2.5,
       {{Stufe::fehler,
         "Segment bis 0.118 λ lang – NEC verlangt unter 0,1 λ (besser unter 0,05 λ). Mehr "
         "Segmente."}}},
  };
  for (const Fall& f : faelle) {
    // Ten segments along x, radius small enough for every other rule.
    const auto segmente = draht(1, 1, 10, {0, 0, 10}, {10 * f.segmentlaenge, 0, 10}, 0.001);
    EXPECT_EQ(Modellpruefung::pruefen(segmente, mhz), f.erwartet) << f.segmentlaenge;
  }
}

// A deck at an absurd frequency (a typo like 10^308 MHz) makes every segment some 1e305
// wavelengths long; its findings give the figure in exponent form, not as hundreds of digits.
TEST(Modellpruefung, RiesigeVerhaeltnisseInExponentenform) {
  const auto segmente = draht(1, 1, 10, {0, 0, 10}, {10, 0, 10}, 0.001);
  EXPECT_EQ(Modellpruefung::pruefen(segmente, 1e308),
            (std::vector<Befund>{
                {Stufe::fehler,
                 "Segment bis 3.34e+305 λ lang – NEC verlangt unter 0,1 λ (besser unter 0,05 λ). "
                 "Mehr Segmente."},
                {Stufe::warnung,
                 "Drahtradius 3.34e+302 λ – über 0,01 λ ist das Dünndrahtmodell grob."}}));
}

TEST(Modellpruefung, KuerzestesSegment) {
  const auto segmente = draht(1, 1, 5, {0, 0, 10}, {0.05, 0, 10}, 0.0001);
  EXPECT_EQ(Modellpruefung::pruefen(segmente, mhz),
            (std::vector<Befund>{
                {Stufe::warnung,
                 "Kürzestes Segment 0.00047 λ – unter 0,001 λ wird NEC numerisch ungenau."}}));
}

TEST(Modellpruefung, DuenndrahtVerhaeltnis) {
  auto fuenf = draht(1, 1, 5, {0, 0, 10}, {0.5, 0, 10}, 0.02);
  EXPECT_EQ(Modellpruefung::pruefen(fuenf, mhz),
            (std::vector<Befund>{
                {Stufe::warnung, "Segmentlänge 5.0 × Radius – unter 8 weicht die Impedanz ab."}}));
  // The thin-wire rule takes the worst segment; radius 0 is left out of it.
  auto eins = draht(2, 6, 5, {0, 5, 10}, {0.5, 5, 10}, 0.1);
  eins.front().radius = 0;
  const auto befunde = Modellpruefung::pruefen(eins, mhz);
  ASSERT_FALSE(befunde.empty());
  EXPECT_EQ(befunde.front(),
            (Befund{Stufe::fehler,
                    "Segmentlänge nur 1.0 × Radius – Dünndraht-Näherung ungültig (mindestens 2, "
                    "besser über 8)."}));
  std::vector<Segment> ohneRadius = draht(3, 1, 5, {0, 0, 10}, {0.5, 0, 10}, 0);
  EXPECT_EQ(Modellpruefung::pruefen(ohneRadius, mhz), std::vector<Befund>{});
}

TEST(Modellpruefung, DickerDraht) {
  // Segments of 1 m keep the thin-wire ratio above 8 for these radii.
  const auto hinweis = draht(1, 1, 10, {0, 0, 10}, {10, 0, 10}, 0.05);
  EXPECT_EQ(Modellpruefung::pruefen(hinweis, mhz),
            (std::vector<Befund>{
                {Stufe::hinweis,
                 "Dicker Draht (0.0024 λ): verschiedene Rechenkerne weichen beim Blindanteil um "
                 "einige Ω ab – Ergebnis mit einem zweiten Kern vergleichen."}}));
  const auto warnung = draht(1, 1, 4, {0, 0, 10}, {4, 0, 10}, 0.25);
  const auto befunde = Modellpruefung::pruefen(warnung, mhz);
  ASSERT_EQ(befunde.size(), 2u);  // 1 m / 0.25 m = 4 is also a thin-wire warning
  EXPECT_EQ(
      befunde[1],
      (Befund{Stufe::warnung, "Drahtradius 0.0118 λ – über 0,01 λ ist das Dünndrahtmodell grob."}));
}

TEST(Modellpruefung, LaengenSprungAnVerbindungen) {
  struct Fall {
    double langesSegment;
    double luecke;
    bool befund;
  };
  const Fall faelle[] = {{0.6, 0, true}, {0.5, 0, false}, {0.6, 0.002, false}};
  for (const Fall& f : faelle) {
    const auto kurz = draht(1, 1, 3, {0, 0, 10}, {0.3, 0, 10}, 0.0001);
    const auto lang = draht(2, 4, 2, {0.3 + f.luecke, 0, 10},
                            {0.3 + f.luecke + 2 * f.langesSegment, 0, 10}, 0.0001);
    const auto befunde = Modellpruefung::pruefen(verbinde(kurz, lang), mhz);
    const Befund sprung{Stufe::warnung,
                        "An einer Verbindung sind Segmente 6.0-mal so lang wie ihr Nachbar – "
                        "höchstens etwa 5, besser gleich lang."};
    EXPECT_EQ(std::find(befunde.begin(), befunde.end(), sprung) != befunde.end(), f.befund)
        << f.langesSegment << " " << f.luecke;
  }
}

TEST(Modellpruefung, FreiesDrahtendeAufAnderemDraht) {
  // Wire 2 stands on the middle of segment 3 of wire 1 (0.4 m to 0.6 m) without a junction.
  const auto waagerecht = draht(1, 1, 5, {0, 0, 10}, {1, 0, 10});
  const auto senkrecht = draht(2, 6, 4, {0.5, 0, 10}, {0.5, 0, 11});
  const std::vector<Befund> erwartet{
      {Stufe::fehler,
       "Draht 2 endet auf Draht 1, ist dort aber nicht verbunden (1 Stelle(n)) – NEC verbindet "
       "nur an Segmentenden. Segmentzahl so wählen, dass am Anschlusspunkt ein Segmentende "
       "liegt."}};
  EXPECT_EQ(Modellpruefung::verbindungenPruefen(verbinde(waagerecht, senkrecht)), erwartet);
  EXPECT_EQ(Modellpruefung::pruefen(verbinde(waagerecht, senkrecht), mhz), erwartet);

  // The kernel connected the end (its number is not 0), or printed no connection data.
  auto verbunden = verbinde(waagerecht, senkrecht);
  verbunden[5].vorher = 3;
  EXPECT_EQ(Modellpruefung::verbindungenPruefen(verbunden), std::vector<Befund>{});
  const auto ohneDaten = verbinde(draht(1, 1, 5, {0, 0, 10}, {1, 0, 10}, 0.001, false),
                                  draht(2, 6, 4, {0.5, 0, 10}, {0.5, 0, 11}, 0.001, false));
  EXPECT_EQ(Modellpruefung::verbindungenPruefen(ohneDaten), std::vector<Befund>{});

  // Both ends of a wire lying across two others: two places, the first names wire 3 on 1.
  const auto quer = draht(3, 10, 4, {0.5, 0, 10}, {0.5, 2, 10});
  const auto zweiter = draht(4, 14, 4, {0, 2, 10}, {1, 2, 10});
  const auto befunde =
      Modellpruefung::verbindungenPruefen(verbinde(verbinde(waagerecht, zweiter), quer));
  ASSERT_EQ(befunde.size(), 1u);
  EXPECT_EQ(befunde[0].text.substr(0, 62),
            "Draht 3 endet auf Draht 1, ist dort aber nicht verbunden (2 St");
}

TEST(Modellpruefung, SegmenteUnterDemBoden) {
  const auto haengend = draht(1, 1, 4, {0, 0, 1}, {0, 0, -1});
  EXPECT_EQ(Modellpruefung::bodenPruefen(haengend, false), std::vector<Befund>{});
  EXPECT_EQ(Modellpruefung::bodenPruefen(haengend, true),
            (std::vector<Befund>{{Stufe::fehler,
                                  "2 Segment(e) liegen unter der Erdoberfläche (z < 0) – über "
                                  "Boden nicht zulässig."}}));
  // Ends on the ground plane, and within the rounding of nec2c's four printed decimals of
  // centre and length, are fine; a millimetre below is not.
  for (const double z : {0.0, -0.0000005, -0.00007})
    EXPECT_EQ(Modellpruefung::bodenPruefen(draht(1, 1, 4, {0, 0, z}, {0, 0, 2}), true),
              std::vector<Befund>{})
        << z;
  for (const double z : {-0.0001, -0.001})
    EXPECT_EQ(Modellpruefung::bodenPruefen(draht(1, 1, 4, {0, 0, z}, {0, 0, 2}), true).size(), 1u)
        << z;
}

TEST(Modellpruefung, OhneSegmenteOderFrequenzKeinBefund) {
  EXPECT_EQ(Modellpruefung::pruefen({}, mhz), std::vector<Befund>{});
  const auto zuLang = draht(1, 1, 2, {0, 0, 10}, {10, 0, 10});
  EXPECT_EQ(Modellpruefung::pruefen(zuLang, 0), std::vector<Befund>{});
  EXPECT_EQ(Modellpruefung::pruefen(zuLang, -1), std::vector<Befund>{});
  EXPECT_EQ(Modellpruefung::pruefen(zuLang, std::nan("")), std::vector<Befund>{});
  EXPECT_EQ(Modellpruefung::verbindungenPruefen({}), std::vector<Befund>{});
  EXPECT_EQ(Modellpruefung::bodenPruefen({}, true), std::vector<Befund>{});
}

TEST(Modellpruefung, ReihenfolgeDerBefunde) {
  // Long, short, thin, thick, a junction jump and a free end (the kernel did not join the two
  // wires), in that order.
  const auto kurz = draht(1, 1, 3, {0, 0, 10}, {0.015, 0, 10}, 0.003);
  const auto lang = draht(2, 4, 2, {0.015, 0, 10}, {5.015, 0, 10}, 0.3);
  const auto befunde = Modellpruefung::pruefen(verbinde(kurz, lang), mhz);
  std::vector<Stufe> stufen;
  std::vector<std::string> anfaenge;
  for (const Befund& b : befunde) {
    stufen.push_back(b.stufe);
    anfaenge.push_back(b.text.substr(0, 8));
  }
  EXPECT_EQ(anfaenge, (std::vector<std::string>{"Segment ", "Kürzest", "Segmentl", "Drahtrad",
                                                "An einer", "Draht 1 "}));
  EXPECT_EQ(stufen, (std::vector<Stufe>{Stufe::fehler, Stufe::warnung, Stufe::fehler,
                                        Stufe::warnung, Stufe::warnung, Stufe::fehler}));
}

TEST(NecMeldung, UeberschriftNachSchlagwort) {
  struct Fall {
    const char* meldung;
    const char* erwartet;
  };
  const Fall faelle[] = {
      {"keine Ausgabe", "NEC hat das Modell nicht gerechnet. NEC meldet: keine Ausgabe"},
      {"  bad segment number\t",
       "Fehler in den Drähten (Lage, Verbindung, Segmente). NEC meldet: "
       "bad segment number"},
      {"GEOMETRY DATA ERROR",
       "Fehler in den Drähten (Lage, Verbindung, Segmente). NEC meldet: "
       "GEOMETRY DATA ERROR"},
      {"Excitation error", "Fehler bei der Speisung (EX). NEC meldet: Excitation error"},
      {"voltage source on tag 3",
       "Fehler bei der Speisung (EX). NEC meldet: voltage source on tag 3"},
      {"LOAD over GROUND", "Fehler bei einer Last (LD). NEC meldet: LOAD over GROUND"},
      {"transmission line",
       "Fehler bei Leitung oder Netzwerk (TL/NT). NEC meldet: transmission line"},
      {"NETWORK DATA", "Fehler bei Leitung oder Netzwerk (TL/NT). NEC meldet: NETWORK DATA"},
      {"ground parameters", "Fehler beim Boden (GN). NEC meldet: ground parameters"},
      {"out of memory", "Das Modell ist ungültig oder zu gross. NEC meldet: out of memory"},
      {"Allocation failed", "Das Modell ist ungültig oder zu gross. NEC meldet: Allocation failed"},
      {"segment and source",
       "Fehler in den Drähten (Lage, Verbindung, Segmente). NEC meldet: "
       "segment and source"},
      {"", "NEC hat das Modell nicht gerechnet. NEC meldet: "},
      // Only blanks and tabs are trimmed; line breaks stay.
      {" a\nb\n", "NEC hat das Modell nicht gerechnet. NEC meldet: a\nb\n"},
  };
  for (const Fall& f : faelle) EXPECT_EQ(Modellpruefung::necMeldung(f.meldung), f.erwartet);
}

}  // namespace
// Figures that are no numbers, each at the first frequency that has any; a NaN among the gains
// is a gap like −999.99 dB, a pattern of nothing else is no gain.
TEST(ZahlenPruefen, NenntWasKeineZahlIst) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const auto frequenz = [](double mhz, std::optional<Komplex> z, std::vector<double> gewinne) {
    FrequenzErgebnis f;
    f.mhz = mhz;
    f.impedanz = z;
    double phi = 0;
    for (double g : gewinne) f.diagramm.push_back({90, phi += 10, g, g, g});
    return f;
  };
  const std::string anfang = "Der Kern hat keine brauchbaren Zahlen geliefert: ";
  struct Fall {
    const char* name;
    std::vector<FrequenzErgebnis> frequenzen;
    std::optional<std::string> erwartet;
  };
  const std::vector<Fall> faelle{
      {"keine Frequenz", {}, std::nullopt},
      {"alles Zahlen", {frequenz(14.2, Komplex{73, -12}, {2.1, -999.99})}, std::nullopt},
      {"ohne Impedanz und Diagramm", {frequenz(14.2, std::nullopt, {})}, std::nullopt},
      {"ein NaN im Diagramm", {frequenz(14.2, Komplex{73, 0}, {2.1, nan})}, std::nullopt},
      {"Impedanz NaN",
       {frequenz(14.2, Komplex{nan, 3}, {2.1})},
       anfang + "Impedanz bei 14.2 MHz ist keine gültige Zahl."},
      {"Blindanteil unendlich",
       {frequenz(14.2, Komplex{3, -inf}, {2.1})},
       anfang + "Impedanz bei 14.2 MHz ist keine gültige Zahl."},
      {"Diagramm nur NaN",
       {frequenz(7, Komplex{50, 0}, {nan, nan})},
       anfang + "Gewinn bei 7 MHz ist keine gültige Zahl."},
      {"Gewinn unendlich",
       {frequenz(7, Komplex{50, 0}, {inf, 1})},
       anfang + "Gewinn bei 7 MHz ist keine gültige Zahl."},
      {"alles bei 10^308",
       {frequenz(1e308, Komplex{nan, nan}, {nan})},
       anfang + "Impedanz und Gewinn bei 1e+308 MHz sind keine gültigen Zahlen."},
      {"Frequenz unendlich",
       {frequenz(inf, Komplex{nan, nan}, {nan})},
       anfang + "Frequenz, Impedanz und Gewinn sind keine gültigen Zahlen."},
      {"die erste Frequenz mit einem Fehler",
       {frequenz(14, Komplex{50, 0}, {1}), frequenz(15, std::nullopt, {inf}),
        frequenz(16, Komplex{nan, 0}, {1})},
       anfang + "Gewinn bei 15 MHz ist keine gültige Zahl."},
  };
  for (const Fall& f : faelle) {
    NECErgebnis ergebnis;
    ergebnis.frequenzen = f.frequenzen;
    EXPECT_EQ(Modellpruefung::zahlenPruefen(ergebnis), f.erwartet) << f.name;
  }
}

}  // namespace ferolith
