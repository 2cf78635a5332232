// The pre-check: every rule in its order, with its message byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kern/beispiele.hpp"
#include "kern/modellpruefung.hpp"
#include "testmodell.hpp"

namespace ferolith {
namespace {

using Felder = std::vector<std::string>;

Karte gw(std::string tag, std::string segmente,
         Felder reell = {"0", "0", "0", "0", "0", "1", "1mm"}) {
  return Karte("GW", {std::move(tag), std::move(segmente)}, std::move(reell));
}
Karte ex(std::string art, std::string tag, std::string segment) {
  return Karte("EX", {std::move(art), std::move(tag), std::move(segment), "0"}, {"1", "0"});
}
Karte ge() { return Karte("GE", {"0"}); }
Karte fr(std::string mhz = "14.2") {
  return Karte("FR", {"0", "1", "0", "0"}, {std::move(mhz), "0"});
}

using test::modellAus;

// A computable dipole: one wire of tag 1 with 11 segments, fed in its middle.
Modell dipol(Karte speisung = ex("0", "1", "6")) {
  return modellAus({gw("1", "11"), ge(), std::move(speisung), fr()});
}

const std::string keinDraht = "Kein Draht: Füge eine Karte GW (Draht) hinzu.";
const std::string keinGE = "Karte GE (Geometrie-Ende) fehlt – sie schliesst die Drähte ab.";
const std::string reihenfolge =
    "Eine Geometriekarte (G…) steht nach GE – Drähte gehören vor die Karte GE.";
const std::string keinEX = "Keine Speisung: Karte EX fehlt – ohne Speisung gibt es keine Impedanz.";
const std::string keinFR = "Karte FR (Frequenz) fehlt.";
const std::string drahtFeld = "Draht: Feld nicht lesbar (Formel prüfen).";
const std::string frequenz = "Frequenz muss grösser als 0 MHz sein.";

TEST(Vorpruefung, GueltigesModellHatKeinenEinwand) {
  EXPECT_EQ(Modellpruefung::vorpruefen(dipol()), std::nullopt);
}

TEST(Vorpruefung, AlleBeispieleSindRechenbar) {
  for (const auto& beispiel : Beispiele::alle())
    EXPECT_EQ(Modellpruefung::vorpruefen(beispiel.modell()), std::nullopt) << beispiel.name;
}

TEST(Vorpruefung, VariablenZuerst) {
  // The variables are checked before anything else, even in a model without cards.
  EXPECT_EQ(Modellpruefung::vorpruefen(modellAus({}, {Variable("a", "1"), Variable("b", "C+1")})),
            "Variable: Variable 'c' unbekannt");
  EXPECT_EQ(Modellpruefung::vorpruefen(modellAus({}, {Variable("a", "(1")})),
            "Variable: ')' fehlt");
}

TEST(Vorpruefung, FehlendeKartenInIhrerReihenfolge) {
  struct Fall {
    std::vector<Karte> karten;
    std::optional<std::string> erwartet;
  };
  const Fall faelle[] = {
      {{}, keinDraht},
      {{ge(), ex("0", "1", "1"), fr()}, keinDraht},
      {{gw("1", "11")}, keinGE},
      {{gw("1", "11"), ge()}, keinEX},
      {{gw("1", "11"), ge(), ex("0", "1", "6")}, keinFR},
      // A helix or an arc is a wire too.
      {{Karte("GH", {"1", "40"}, {"0.05", "0.5", "0.05", "0.05", "0.05", "0.05", "1mm", "0"}), ge(),
        ex("0", "7", "3"), fr()},
       std::nullopt},
      {{Karte("GA", {"1", "12"}, {"0.5", "0", "180", "1mm"}), ge(), ex("0", "1", "6"), fr()},
       std::nullopt},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(Modellpruefung::vorpruefen(modellAus(f.karten)), f.erwartet);
}

TEST(Vorpruefung, GeometriekartenVorGE) {
  struct Fall {
    std::vector<Karte> karten;
    std::optional<std::string> erwartet;
  };
  const Fall faelle[] = {
      {{gw("1", "11"), ge(), Karte("GN", {"1"}), ex("0", "1", "6"), fr()}, std::nullopt},
      {{gw("1", "11"), ge(), Karte("GS", {"0", "0"}, {"1"}), ex("0", "1", "6"), fr()}, reihenfolge},
      {{gw("1", "11"), ge(), gw("2", "11"), ex("0", "1", "6"), fr()}, reihenfolge},
      // A second GE is accepted, and so is GD, the extra ground parameters behind GN.
      {{gw("1", "11"), ge(), ge(), ex("0", "1", "6"), fr()}, std::nullopt},
      {{gw("1", "11"), ge(), Karte("GN", {"2", "0", "0", "0"}, {"13", "0.005"}),
        Karte("GD", {"0", "0", "0", "0"}, {"13", "0.005", "10", "0"}), ex("0", "1", "6"), fr()},
       std::nullopt},
      // Cards before GE may be any G card; cards after it that are not G cards pass.
      {{gw("1", "11"), Karte("GM", {"0", "0"}, {"0", "0", "0", "0", "0", "1", "0"}), ge(),
        ex("0", "1", "6"), fr(), Karte("RP", {"0", "19", "73", "1000"})},
       std::nullopt},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(Modellpruefung::vorpruefen(modellAus(f.karten)), f.erwartet);
}

TEST(Vorpruefung, GeraderDraht) {
  struct Fall {
    Karte draht;
    std::vector<Variable> variablen;
    std::string erwartet;
  };
  const Fall faelle[] = {
      {gw("1", ""), {}, "Draht (Tag 1) braucht mindestens 1 Segment."},
      {gw("-3", "0"), {}, "Draht (Tag -3) braucht mindestens 1 Segment."},
      {Karte("GW", {"4"}, {"0", "0", "0", "0", "0", "1", "1mm"}),
       {},
       "Draht (Tag 4) braucht mindestens 1 Segment."},
      {Karte("GW"), {}, "Draht (Tag 0) braucht mindestens 1 Segment."},
      {gw("7", "11", {"0", "0", "0", "0", "0", "1"}),
       {},
       "Draht (Tag 7) braucht einen Radius grösser als 0."},
      {gw("7", "11", {"0", "0", "0", "0", "0", "1", "-0.001"}),
       {},
       "Draht (Tag 7) braucht einen Radius grösser als 0."},
      {gw("2", "5", {"1", "2", "3", "1", "2", "3", "1mm"}),
       {},
       "Draht (Tag 2) hat die Länge 0 – Anfangs- und Endpunkt sind gleich."},
      // Tags and counts are truncated toward zero.
      {gw("2.9", "0.9"), {}, "Draht (Tag 2) braucht mindestens 1 Segment."},
      {gw("-2.9", "0"), {}, "Draht (Tag -2) braucht mindestens 1 Segment."},
      // Unreadable tag or count: 7.1; unreadable real field: 7.3 with the tag.
      {gw("1", "n"), {}, drahtFeld},
      {gw("x", "11"), {}, drahtFeld},
      {gw("5", "11", {"0", "0", "0", "0", "0", "1", "n"}),
       {},
       "Draht (Tag 5): Feld nicht lesbar (Formel prüfen)."},
      // A count or tag with no integer form is refused, never converted.
      {gw("1", "1/0"), {}, drahtFeld},
      {gw("1", "sqrt(-1)"), {}, drahtFeld},
      {gw("1e19", "11"), {}, drahtFeld},
      {gw("-1e19", "11"), {}, drahtFeld},
      {gw("1", "n"), {Variable("N", "4")}, ""},
  };
  for (const Fall& f : faelle) {
    const auto meldung = Modellpruefung::vorpruefen(
        modellAus({f.draht, ge(), ex("0", "0", "1"), fr()}, f.variablen));
    if (f.erwartet.empty())
      EXPECT_EQ(meldung, std::nullopt);
    else
      EXPECT_EQ(meldung, f.erwartet) << f.draht.ganz.front();
  }
}

TEST(Vorpruefung, NurDerErsteFehlerZaehlt) {
  // The first wire's error wins over a later wire's and over every source and frequency rule.
  const Modell m = modellAus({gw("1", "0"), gw("2", "n"), ge(), ex("0", "9", "9"), fr("0")});
  EXPECT_EQ(Modellpruefung::vorpruefen(m), "Draht (Tag 1) braucht mindestens 1 Segment.");
}

TEST(Vorpruefung, DrahtMitRadiusNullUndKonusKarte) {
  // NEC-2 takes the radii of a GW card with radius 0 from the GC card directly behind it; a GC
  // card behind another wire does not help.
  const Karte gc("GC", {"0", "0", "0", "0"}, {"1", "0.001", "0.002"});
  const Karte ohneRadius = gw("1", "11", {"0", "0", "0", "0", "0", "1", "0"});
  EXPECT_EQ(Modellpruefung::vorpruefen(modellAus({ohneRadius, gc, ge(), ex("0", "1", "6"), fr()})),
            std::nullopt);
  EXPECT_EQ(Modellpruefung::vorpruefen(
                modellAus({ohneRadius, gw("2", "11"), gc, ge(), ex("0", "1", "6"), fr()})),
            "Draht (Tag 1) braucht einen Radius grösser als 0.");
  // A negative radius stays wrong.
  const Karte negativ = gw("1", "11", {"0", "0", "0", "0", "0", "1", "-1mm"});
  EXPECT_EQ(Modellpruefung::vorpruefen(modellAus({negativ, gc, ge(), ex("0", "1", "6"), fr()})),
            "Draht (Tag 1) braucht einen Radius grösser als 0.");
}

TEST(Vorpruefung, Speisung) {
  struct Fall {
    Karte speisung;
    std::optional<std::string> erwartet;
  };
  const Fall faelle[] = {
      {ex("0", "1", "6"), std::nullopt},
      {ex("0", "1", "1"), std::nullopt},
      {ex("0", "1", "11"), std::nullopt},
      {ex("0", "1", "12"), "Speisung: Draht 1 hat 11 Segmente, Segment 12 gibt es nicht."},
      {ex("0", "1", "0"), "Speisung: Draht 1 hat 11 Segmente, Segment 0 gibt es nicht."},
      {ex("5", "1", "-4"), "Speisung: Draht 1 hat 11 Segmente, Segment -4 gibt es nicht."},
      {ex("0", "1", "11.9"), std::nullopt},
      {ex("0", "2", "1"), "Speisung auf Draht 2 – einen Draht mit diesem Tag gibt es nicht."},
      {ex("5", "2", "1"), "Speisung auf Draht 2 – einen Draht mit diesem Tag gibt es nicht."},
      // Other kinds, tag 0 and below, and unreadable fields pass.
      {ex("1", "2", "1"), std::nullopt},
      {ex("0.5", "2", "1"), std::nullopt},
      // Tag 0 names a segment of the whole structure.
      {ex("0", "0", "11"), std::nullopt},
      {ex("0", "0", "12"),
       "Speisung: Die Drähte haben zusammen 11 Segmente, Segment 12 gibt es nicht."},
      {ex("0", "0", "0"),
       "Speisung: Die Drähte haben zusammen 11 Segmente, Segment 0 gibt es nicht."},
      {ex("0", "-2", "1"), std::nullopt},
      {ex("art", "2", "1"), std::nullopt},
      {ex("0", "t", "1"), std::nullopt},
      {ex("0", "1", "s"), std::nullopt},
      {Karte("EX"), "Speisung: Die Drähte haben zusammen 11 Segmente, Segment 0 gibt es nicht."},
      // Values with no integer form are skipped like unreadable ones.
      {ex("0", "1/0", "1"), std::nullopt},
      {ex("0", "1", "1e300"), std::nullopt},
      {ex("0", "1", "0/0"), std::nullopt},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(Modellpruefung::vorpruefen(dipol(f.speisung)), f.erwartet) << f.speisung.ganz.size();
}

TEST(Vorpruefung, SegmenteEinesTagsUeberAlleSeineDraehte) {
  // NEC-2 numbers the segments of a tag across all its wires: 5 + 5 segments on tag 1.
  const Karte a = gw("1", "5", {"0", "0", "0", "0", "0", "1", "1mm"});
  const Karte b = gw("1", "5", {"0", "0", "1", "0", "0", "2", "1mm"});
  EXPECT_EQ(Modellpruefung::vorpruefen(modellAus({a, b, ge(), ex("0", "1", "8"), fr()})),
            std::nullopt);
  EXPECT_EQ(Modellpruefung::vorpruefen(modellAus({a, b, ge(), ex("0", "1", "11"), fr()})),
            "Speisung: Draht 1 hat 10 Segmente, Segment 11 gibt es nicht.");
}

TEST(Vorpruefung, TagPruefungNurOhneErzeugendeKarten) {
  // Copies with tag increment 0 and arcs or helices sharing a tag add segments to known tags;
  // copies and renumbering make new tags. With any such card no count is checked.
  for (const char* typ : {"GM", "GR", "GX", "GA", "GH"})
    for (const Karte& speisung : {ex("0", "2", "1"), ex("0", "1", "12"), ex("0", "0", "30")}) {
      const Modell m = modellAus({gw("1", "11"), Karte(typ, {"0", "2"}), ge(), speisung, fr()});
      EXPECT_EQ(Modellpruefung::vorpruefen(m), std::nullopt) << typ << speisung.ganz[2];
    }
  // Tag 0 counts every wire, whatever its tag.
  const Modell zwei = modellAus({gw("1", "5"), gw("0", "4", {"0", "0", "1", "0", "0", "2", "1mm"}),
                                 ge(), ex("0", "0", "9"), fr()});
  EXPECT_EQ(Modellpruefung::vorpruefen(zwei), std::nullopt);
}

TEST(Vorpruefung, Frequenz) {
  struct Fall {
    Karte frequenz;
    std::optional<std::string> erwartet;
  };
  const Fall faelle[] = {
      {fr("14.2"), std::nullopt},
      {fr("0"), frequenz},
      {fr("-7"), frequenz},
      {fr(""), frequenz},
      {Karte("FR", {"0", "1", "0", "0"}), frequenz},
      {fr("f"), std::nullopt},
      {fr("0/0"), std::nullopt},
  };
  for (const Fall& f : faelle) {
    const Modell m = modellAus({gw("1", "11"), ge(), ex("0", "1", "6"), fr(), f.frequenz});
    EXPECT_EQ(Modellpruefung::vorpruefen(m), f.erwartet);
  }
}

TEST(Vorpruefung, FormelnSehenDieVariablen) {
  const Modell m = modellAus({gw("T", "N"), ge(), ex("0", "T", "N/2+1"), fr("F")},
                             {Variable("t", "3"), Variable("n", "11"), Variable("F", "7.1")});
  EXPECT_EQ(Modellpruefung::vorpruefen(m), std::nullopt);
  Modell falsch = m;
  falsch.karten[2] = ex("0", "T", "N+1");
  EXPECT_EQ(Modellpruefung::vorpruefen(falsch),
            "Speisung: Draht 3 hat 11 Segmente, Segment 12 gibt es nicht.");
}

}  // namespace
}  // namespace ferolith
