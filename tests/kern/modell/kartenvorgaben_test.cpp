// Values of new cards for every type of the card editor's add menu.
#include "kern/modell/kartenvorgaben.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modell/testmodell.hpp"

namespace ferolith {
namespace {

using Felder = std::vector<std::string>;

using test::modellAus;

// Checks type, both field lists and the empty text together; the type is streamed into each
// failure message so a failing row of a looped table names itself.
void erwarteFelder(const Karte& karte, const std::string& typ, const Felder& ganz,
                   const Felder& reell) {
  EXPECT_EQ(karte.typ, typ);
  EXPECT_EQ(karte.ganz, ganz) << typ;
  EXPECT_EQ(karte.reell, reell) << typ;
  EXPECT_EQ(karte.text, "") << typ;
}

// With an empty model no card supplies a tag or a position, so each menu type shows its bare
// defaults; types outside the menu get zero-filled fields in the card table's counts, so EN has
// none, XQ one integer, and the unknown ZZ four integers and six reals.
TEST(NeueKarte, JederTypImLeerenModell) {
  struct Fall {
    const char* typ;
    Felder ganz;
    Felder reell;
  };
  const Fall faelle[] = {
      {"GW", {"1", "11"}, {"1", "-0.5", "1", "1", "0.5", "1", "1mm"}},
      {"GA", {"1", "12"}, {"0.5", "0", "180", "1mm"}},
      {"GH", {"1", "40"}, {"0.05", "0.5", "0.05", "0.05", "0.05", "0.05", "1mm", "0"}},
      {"GM", {"0", "0"}, {"0", "0", "0", "0", "0", "0", "0"}},
      {"GR", {"0", "1"}, {}},
      {"GX", {"0", "0"}, {}},
      {"GS", {"0", "0"}, {"1"}},
      {"GE", {"0"}, {}},
      {"GN", {"2", "0", "0", "0"}, {"13", "0.005"}},
      {"EX", {"0", "1", "1", "0"}, {"1", "0"}},
      {"LD", {"5", "0", "0", "0"}, {"5.8e7"}},
      {"TL", {"0", "0", "0", "0"}, {"0", "0", "0", "0", "0", "0"}},
      {"NT", {"0", "0", "0", "0"}, {"0", "0", "0", "0", "0", "0"}},
      {"FR", {"0", "1", "0", "0"}, {"14.2", "0"}},
      {"RP", {"0", "19", "73", "1000"}, {"0", "0", "5", "5"}},
      // Types outside the menu take the card table's counts.
      {"EN", {}, {}},
      {"XQ", {"0"}, {}},
      {"ZZ", {"0", "0", "0", "0"}, {"0", "0", "0", "0", "0", "0"}},
  };
  for (const Fall& f : faelle)
    erwarteFelder(Modellpruefung::neueKarte(f.typ, Modell()), f.typ, f.ganz, f.reell);
}

// The type is matched before the constructor upper-cases it, so "gw" misses the GW defaults and
// falls back to the general four-and-six count of zeros while still reading back as "GW".
TEST(NeueKarte, KleinGeschriebenerTypNimmtDieAllgemeineRegel) {
  // Matched exactly, counted before upper-casing: "gw" has the default counts (4, 6).
  erwarteFelder(Modellpruefung::neueKarte("gw", Modell()), "GW", Felder(4, "0"), Felder(6, "0"));
}

// Two calls with the same type and model must give different ids, so the id does not come from
// either argument.
TEST(NeueKarte, FrischeKennung) {
  EXPECT_NE(Modellpruefung::neueKarte("GW", Modell()).id,
            Modellpruefung::neueKarte("GW", Modell()).id);
}

// Plain tags 1 and 5 give new tag 6; "n+1" is not numeric, and the EX card's 9 is not counted as a
// wire tag. The x coordinates become 3 here, against 1 in the empty model.
TEST(NeueKarte, NeuerTagUndPlatzNebenDenDraehten) {
  const Modell m = modellAus({Karte("GW", {"1", "5"}), Karte("GA", {"5", "8"}),
                              Karte("GW", {"n+1", "5"}), Karte("EX", {"0", "9", "1"})});
  const Karte draht = Modellpruefung::neueKarte("GW", m);
  EXPECT_EQ(draht.ganz, (Felder{"6", "11"}));
  EXPECT_EQ(draht.reell, (Felder{"3", "-0.5", "1", "3", "0.5", "1", "1mm"}));
  EXPECT_EQ(Modellpruefung::neueKarte("GA", m).ganz, (Felder{"6", "12"}));
  EXPECT_EQ(Modellpruefung::neueKarte("GH", m).ganz, (Felder{"6", "40"}));
}

// Only an optional single sign followed by decimal digits counts as a tag. Whitespace, a decimal
// point, an exponent, hex, doubled signs or an out-of-range number all fall back to tag 1 at x 1.
// The int64 minimum parses, and its successor is returned.
TEST(NeueKarte, NurSchlichteGanzzahlenSindTags) {
  struct Fall {
    const char* tag;
    const char* neuerTag;
    const char* x;
  };
  const Fall faelle[] = {
      {"7", "8", "2"},
      {"+7", "8", "2"},
      {"-4", "-3", "2"},
      {" 7", "1", "1"},
      {"7 ", "1", "1"},
      {"\t7", "1", "1"},
      {"7\r\n", "1", "1"},
      {"3.0", "1", "1"},
      {"1e3", "1", "1"},
      {"", "1", "1"},
      {"+-7", "1", "1"},
      {"--7", "1", "1"},
      {"++7", "1", "1"},
      {"0x10", "1", "1"},
      {"99999999999999999999", "1", "1"},
      {"-9223372036854775808", "-9223372036854775807", "2"},
  };
  for (const Fall& f : faelle) {
    const Karte karte = Modellpruefung::neueKarte("GW", modellAus({Karte("GH", {f.tag, "4"})}));
    EXPECT_EQ(karte.ganz.front(), f.neuerTag) << "'" << f.tag << "'";
    EXPECT_EQ(karte.reell.front(), f.x) << "'" << f.tag << "'";
  }
  // A wire card without integer fields has the empty tag text: not numeric.
  EXPECT_EQ(Modellpruefung::neueKarte("GW", modellAus({Karte("GW")})).ganz.front(), "1");
}

// The tag at the int64 maximum cannot be raised by one, so it is passed over and the next highest,
// 2, gives 3.
TEST(NeueKarte, KeinTagUeberDemGroesstenGanzzahlwert) {
  const Modell m = modellAus({Karte("GW", {"9223372036854775807", "3"}), Karte("GW", {"1", "3"}),
                              Karte("GW", {"2", "3"})});
  EXPECT_EQ(Modellpruefung::neueKarte("GW", m).ganz.front(), "3");
}

// The feed takes the first GW card's tag as text and the middle segment (n+1)/2 with integer
// division: 21 gives 11, 10 gives 5, -3 gives -1. For the int64 maximum the result is 2^62, so the
// sum does not overflow. A missing or non-numeric count gives segment 1, and with no GW card the
// result is tag 1, segment 1.
TEST(NeueKarte, SpeisungAufDerMitteDesErstenGeradenDrahts) {
  struct Fall {
    std::vector<Karte> karten;
    Felder ganz;
  };
  const Fall faelle[] = {
      {{Karte("GW", {"2", "21"})}, {"0", "2", "11", "0"}},
      {{Karte("GW", {"t+1", "21"})}, {"0", "t+1", "11", "0"}},
      {{Karte("GW", {"3", "10"})}, {"0", "3", "5", "0"}},
      {{Karte("GW", {"3", "n"})}, {"0", "3", "1", "0"}},
      {{Karte("GW", {"3"})}, {"0", "3", "1", "0"}},
      {{Karte("GW")}, {"0", "1", "1", "0"}},
      {{Karte("GW", {"3", "-3"})}, {"0", "3", "-1", "0"}},
      {{Karte("GW", {"3", "9223372036854775807"})}, {"0", "3", "4611686018427387904", "0"}},
      // Arcs and helices do not count; the first GW card does.
      {{Karte("GA", {"8", "12"}), Karte("GW", {"4", "7"}), Karte("GW", {"5", "99"})},
       {"0", "4", "4", "0"}},
      {{Karte("GA", {"8", "12"})}, {"0", "1", "1", "0"}},
  };
  for (const Fall& f : faelle) {
    const Karte karte = Modellpruefung::neueKarte("EX", modellAus(f.karten));
    EXPECT_EQ(karte.ganz, f.ganz);
    EXPECT_EQ(karte.reell, (Felder{"1", "0"}));
  }
}

}  // namespace
}  // namespace ferolith
