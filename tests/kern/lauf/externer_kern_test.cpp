// Outside kernel programs, played by shell scripts (most of them handing the deck on to the real
// nec2c): the argument template, the deck adaptations, one run per field card with merging, and
// how a failing program is reported.
#include "kern/lauf/externer_kern.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "ausgabe/ausgabe_schnitt.hpp"
#include "kern/ausgabe/ergebnis.hpp"
#include "kern/lauf/nec2c_kern.hpp"
#include "kern/modell/geometrie.hpp"
#include "kernskripte.hpp"
#include "nec2c_lauf.hpp"

namespace ferolith {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string nec2c = FEROLITH_NEC2C;

// A dipole at two frequencies with a near-field and a pattern request, blank lines and an
// execute card: what a field-card kernel has to take apart.
const char* const feldDeck =
    "CM Dipol\nCE\nGW 1 21 0 0 -5.2 0 0 5.2 0.001\nGE 0\n\nEX 0 1 11 0 1 0\n"
    "FR 0 2 0 0 14.0 0.2\nNE 0 1 1 3 1 0 0 0 0 1\nRP 0 5 1 1000 0 0 20 0\nXQ\nEN\n";

// A helix and an arc, which flattening turns into straight wires.
const char* const helixDeck =
    "CM Helix\nCE\nGH 1 20 0.5 1.5 0.1 0.1 0.1 0.1 0.001\nGA 2 8 0.5 0 90 0.001\n"
    "GW 3 5 0 0 -1 0 0 -0.2 0.001\nGE 0\nEX 0 3 3 0 1 0\nFR 0 1 0 0 100 0\nXQ\nEN\n";

std::string lesen(const std::filesystem::path& pfad) {
  std::ifstream datei(pfad, std::ios::binary);
  std::stringstream inhalt;
  inhalt << datei.rdbuf();
  return inhalt.str();
}

class ExternerKernTest : public test::KernUmgebung {
 protected:
  ExternerKern kern(const std::filesystem::path& programm, std::vector<std::string> argumente,
                    bool helix = false, bool tags = false, bool feldkarten = false,
                    double zeitlimit = Prozess::standardZeitlimit) const {
    return ExternerKern("test", "Testkern", "Ein Kern zum Testen", programm, std::move(argumente),
                        helix, tags, feldkarten, zeitlimit);
  }

  // A kernel that keeps a copy of every deck it is given (separated by "----") and computes it
  // with nec2c. Like the outside kernels, and unlike nec2c, it computes a deck that ends
  // without an execute card.
  std::filesystem::path protokollierend() {
    protokoll_ = tmp().parent_path() / "skripte" / "decks.log";
    return skript("protokoll", "cat \"$1\" >> '" + protokoll_.string() + "'\necho ---- >> '" +
                                   protokoll_.string() +
                                   "'\ngrep -v -e '^XQ' -e '^EN' \"$1\" > x.nec\n"
                                   "printf 'XQ\\nEN\\n' >> x.nec\nexec " +
                                   nec2c + " -i x.nec -o \"$2\"\n");
  }
  std::vector<std::string> protokollierteDecks() const {
    std::vector<std::string> decks;
    std::string text = lesen(protokoll_);
    for (auto ende = text.find("----\n"); ende != std::string::npos; ende = text.find("----\n")) {
      decks.push_back(text.substr(0, ende));
      text.erase(0, ende + 5);
    }
    return decks;
  }

 private:
  std::filesystem::path protokoll_;
};

TEST_F(ExternerKernTest, ArgumentVorlage) {
  const struct {
    std::vector<std::string> vorlage;
    std::vector<std::string> argumente;
  } faelle[] = {
      {{"{ein}", "{aus}"}, {"a.nec", "a.out"}},
      {{"-i", "{ein}", "-o", "{aus}"}, {"-i", "a.nec", "-o", "a.out"}},
      {{"--deck={ein}", "x{aus}y{ein}z", "fest", ""},
       {"--deck=a.nec", "xa.outya.necz", "fest", ""}},
      {{"{ein}{ein}", "{EIN}", "{aus"}, {"a.neca.nec", "{EIN}", "{aus"}},
      {{}, {}},
  };
  // The program writes its arguments as warning lines, so the result shows what it was given.
  const auto programm =
      skript("argumente", "for a in \"$@\"; do printf 'WARNING <%s>\\n' \"$a\"; done > a.out\n");
  for (const auto& fall : faelle) {
    const ExternerKern k = kern(programm, fall.vorlage);
    EXPECT_EQ(k.laufArgumente(), fall.argumente);
    std::vector<std::string> erwartet;
    for (const auto& a : fall.argumente) erwartet.push_back("WARNING <" + a + ">");
    EXPECT_EQ(k.rechnen("EN\n").warnungen, erwartet);
  }
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ExternerKernTest, RechnetWieNec2cUndTraegtSeinenNamen) {
  const ExternerKern k =
      kern(skript("huelle", "exec " + nec2c + " -i \"$1\" -o \"$2\"\n"), {"{ein}", "{aus}"});
  EXPECT_EQ(k.kennung(), "test");
  EXPECT_EQ(k.name(), "Testkern");
  EXPECT_EQ(k.beschreibung(), "Ein Kern zum Testen");
  EXPECT_TRUE(k.verfuegbar());
  const NECErgebnis e = k.rechnen(feldDeck);
  const NECErgebnis referenz = Nec2cKern().rechnen(feldDeck);
  ASSERT_EQ(e.frequenzen.size(), 2u);
  EXPECT_EQ(e.frequenzen, referenz.frequenzen);
  EXPECT_EQ(e.kern, "Testkern");
  EXPECT_GT(e.dauer, 0);
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ExternerKernTest, FrequenzenAusDemDeckJeFeldlauf) {
  // nec2c prints five digits (869.52, 869.54); every field run pairs them with its own deck's
  // FR card.
  const std::string deck =
      "CM a\nCE\nGW 1 11 0 0 -0.082 0 0 0.082 0.0005\nGE 0\nEX 0 1 6 0 1 0\n"
      "FR 0 2 0 0 869.525 0.0125\nNE 0 1 1 1 0 0 0.5 0 0 0\nRP 0 3 1 1000 0 0 45 0\nXQ\nEN\n";
  const NECErgebnis e =
      kern(protokollierend(), {"{ein}", "{aus}"}, false, false, true).rechnen(deck);
  EXPECT_EQ(protokollierteDecks().size(), 2u);
  ASSERT_EQ(e.frequenzen.size(), 2u);
  EXPECT_DOUBLE_EQ(e.frequenzen[0].mhz, 869.525);
  EXPECT_DOUBLE_EQ(e.frequenzen[1].mhz, 869.5375);
  EXPECT_EQ(e.frequenzen[1].diagramm.size(), 3u);
  EXPECT_EQ(e.frequenzen[1].nahfeldE.size(), 1u);
}

TEST_F(ExternerKernTest, DeckAnpassungen) {
  const struct {
    bool helix;
    bool tags;
    std::string deck;
  } faelle[] = {
      {false, false, helixDeck},
      {true, false, Geometrie::abflachen(helixDeck)},
      {false, true, Geometrie::eindeutigeTags(helixDeck)},
      {true, true, Geometrie::eindeutigeTags(helixDeck)},
  };
  const auto programm = protokollierend();
  for (const auto& fall : faelle) {
    std::filesystem::remove(tmp().parent_path() / "skripte" / "decks.log");
    const NECErgebnis e =
        kern(programm, {"{ein}", "{aus}"}, fall.helix, fall.tags).rechnen(helixDeck);
    EXPECT_THAT(protokollierteDecks(), ElementsAre(fall.deck));
    ASSERT_EQ(e.frequenzen.size(), 1u);
    EXPECT_TRUE(e.frequenzen[0].impedanz);
  }
  EXPECT_NE(Geometrie::abflachen(helixDeck), Geometrie::eindeutigeTags(helixDeck));
}

TEST_F(ExternerKernTest, FeldkartenTrennen) {
  const struct {
    std::string deck;
    std::vector<std::string> decks;
  } faelle[] = {
      // One field card or none: the text as it is, execute card and blank lines included.
      {"CM a\nGE 0\n\nRP 0 1 1 1000 0 0 0 0\nXQ\nEN\n",
       {"CM a\nGE 0\n\nRP 0 1 1 1000 0 0 0 0\nXQ\nEN\n"}},
      {"GE 0\nFR 0 1 0 0 7 0\nEN", {"GE 0\nFR 0 1 0 0 7 0\nEN"}},
      {"", {""}},
      // Two: each without blank lines and execute card, with its field card and EN.
      {"CM a\nGE 0\n\nEX 0 1 1 0 1 0\nRP 0 1 1 1000 0 0 0 0\nNE 0 1 1 1 0 0 0 0 0 0\nXQ\n\nEN\n",
       {"CM a\nGE 0\nEX 0 1 1 0 1 0\nRP 0 1 1 1000 0 0 0 0\nEN\n",
        "CM a\nGE 0\nEX 0 1 1 0 1 0\nNE 0 1 1 1 0 0 0 0 0 0\nEN\n"}},
      // Any case, leading blanks and tabs; the card lines stay as they are, and cards after a
      // field card still belong to every deck.
      {"GE 0\n  rp 0 1 1 1000 0 0 0 0\n\tNh 0 1 1 1 0 0 0 0 0 0\nLD 5 1 0 0 5.8E7\nxq 0\n  en\n",
       {"GE 0\nLD 5 1 0 0 5.8E7\n  rp 0 1 1 1000 0 0 0 0\nEN\n",
        "GE 0\nLD 5 1 0 0 5.8E7\n\tNh 0 1 1 1 0 0 0 0 0 0\nEN\n"}},
      {"GE 0\nRP 0 1 1 1000 0 0 0 0\nRP 0 1 1 1000 90 0 0 0\nNE 0 1 1 1 0 0 0 0 0 0\n",
       {"GE 0\nRP 0 1 1 1000 0 0 0 0\nEN\n", "GE 0\nRP 0 1 1 1000 90 0 0 0\nEN\n",
        "GE 0\nNE 0 1 1 1 0 0 0 0 0 0\nEN\n"}},
  };
  for (const auto& fall : faelle) {
    EXPECT_EQ(ExternerKern::feldkartenTrennen(fall.deck), fall.decks) << fall.deck;
  }
}

TEST_F(ExternerKernTest, FeldkartenEinzelnGerechnetUndZusammengefuehrt) {
  // One run per field card gives, merged, what nec2c gives for the whole deck at once.
  const auto programm = protokollierend();
  const NECErgebnis e = kern(programm, {"{ein}", "{aus}"}, false, false, true).rechnen(feldDeck);
  EXPECT_EQ(protokollierteDecks(), ExternerKern::feldkartenTrennen(feldDeck));
  EXPECT_EQ(protokollierteDecks().size(), 2u);
  const NECErgebnis referenz = Nec2cKern().rechnen(feldDeck);
  ASSERT_EQ(e.frequenzen.size(), 2u);
  EXPECT_EQ(e.frequenzen, referenz.frequenzen);
  for (const auto& f : e.frequenzen) {
    EXPECT_EQ(f.nahfeldE.size(), 3u);
    EXPECT_EQ(f.diagramm.size(), 5u);
  }
  EXPECT_EQ(e.kern, "Testkern");
  // Each run is whole for the deck it got, though that deck has no execute card.
  EXPECT_EQ(e.unvollstaendig, std::nullopt);
  EXPECT_THAT(e.warnungen, IsEmpty());
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ExternerKernTest, EineFeldkarteGibtEinenLaufAufDasGanzeDeck) {
  const auto programm = protokollierend();
  const std::string deck =
      "CM a\nCE\nGW 1 11 0 0 -5 0 0 5 0.001\nGE 0\nEX 0 1 6 0 1 0\n"
      "FR 0 1 0 0 14 0\nRP 0 3 1 1000 0 0 45 0\nXQ\nEN\n";
  const NECErgebnis e = kern(programm, {"{ein}", "{aus}"}, false, false, true).rechnen(deck);
  EXPECT_THAT(protokollierteDecks(), ElementsAre(deck));
  ASSERT_EQ(e.frequenzen.size(), 1u);
  EXPECT_EQ(e.frequenzen[0].diagramm.size(), 3u);
}

TEST_F(ExternerKernTest, ZusammenfuehrenNimmtDieFrequenzenDesErstenLaufs) {
  // The pattern run gives two frequencies, the near-field run three: its third is dropped, its
  // warnings are appended, and the run times add up.
  datei("muster.out",
        "FREQUENCY : 7.0\nRADIATION PATTERNS\n0 0 1 2 3\nWARNING eins\n"
        "FREQUENCY : 7.1\nRADIATION PATTERNS\n0 0 4 5 6\n");
  datei("nahfeld.out",
        "FREQUENCY : 9.0\nNEAR ELECTRIC FIELDS\n1 2 3 4 5 6 7 8 9\n"
        "FREQUENCY : 9.1\nNEAR ELECTRIC FIELDS\n2 2 3 4 5 6 7 8 9\nWARNING zwei\n"
        "FREQUENCY : 9.2\nNEAR ELECTRIC FIELDS\n3 2 3 4 5 6 7 8 9\n");
  const auto ordner = tmp().parent_path() / "skripte";
  const auto programm = skript("auswahl",
                               "sleep 0.2\n"
                               "if grep -q '^RP' a.nec; then cp '" +
                                   (ordner / "muster.out").string() + "' a.out; else cp '" +
                                   (ordner / "nahfeld.out").string() + "' a.out; fi\n");
  const NECErgebnis e = kern(programm, {}, false, false, true)
                            .rechnen("GE 0\nRP 0 1 1 1000 0 0 0 0\nNE 0 1 1 1 0 0 0 0 0 0\nEN\n");
  ASSERT_EQ(e.frequenzen.size(), 2u);
  EXPECT_EQ(e.frequenzen[0].mhz, 7.0);
  EXPECT_EQ(e.frequenzen[1].mhz, 7.1);
  EXPECT_EQ(e.frequenzen[0].diagramm.size(), 1u);
  EXPECT_EQ(e.frequenzen[1].diagramm[0].gesamt, 6);
  ASSERT_EQ(e.frequenzen[0].nahfeldE.size(), 1u);
  EXPECT_EQ(e.frequenzen[0].nahfeldE[0].x, 1);
  ASSERT_EQ(e.frequenzen[1].nahfeldE.size(), 1u);
  EXPECT_EQ(e.frequenzen[1].nahfeldE[0].x, 2);
  EXPECT_THAT(e.warnungen, ElementsAre("WARNING eins", "WARNING zwei"));
  EXPECT_GE(e.dauer, 0.4);
  EXPECT_EQ(e.kern, "Testkern");
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ExternerKernTest, FehlerEinesFeldlaufsBeendetAlles) {
  const auto programm = protokollierend();
  const auto abbrechend =
      skript("abbrechend", "if grep -q '^NE' \"$1\"; then echo 'kaputt' >&2; exit 3; fi\nexec '" +
                               programm.string() + "' \"$@\"\n");
  const std::string deck =
      "GW 1 11 0 0 -5 0 0 5 0.001\nGE 0\nEX 0 1 6 0 1 0\nFR 0 1 0 0 14 0\n"
      "NE 0 1 1 1 1 0 0 0 0 0\nRP 0 1 1 1000 0 0 0 0\nRP 0 1 1 1000 90 0 0 0\nEN\n";
  try {
    kern(abbrechend, {"{ein}", "{aus}"}, false, false, true).rechnen(deck);
    ADD_FAILURE() << "kein Fehler";
  } catch (const KernFehler& e) {
    EXPECT_STREQ(e.what(), "Testkern: keine Ausgabe (3) kaputt\n");
  }
  // The first deck failed, so no later one ran.
  EXPECT_FALSE(std::filesystem::exists(tmp().parent_path() / "skripte" / "decks.log"));
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ExternerKernTest, FehlstatusMitAusgabeGibtErgebnisUndWarnung) {
  const NECErgebnis referenz = Nec2cKern().rechnen(feldDeck);
  const struct {
    std::string rumpf;
    std::string warnung;
  } faelle[] = {
      {nec2c + " -i a.nec -o a.out\necho ' Lizenz abgelaufen ' >&2\nexit 2\n",
       "Testkern beendet mit 2: Lizenz abgelaufen"},
      // Without standard error the last line of the output speaks.
      {nec2c +
           " -i a.nec -o a.out\nprintf '\\n  FEHLER: Matrix singulaer \\n\\n' >> a.out\nexit 2\n",
       "Testkern beendet mit 2: FEHLER: Matrix singulaer"},
  };
  for (const auto& fall : faelle) {
    const NECErgebnis e = kern(skript("status2", fall.rumpf), {}).rechnen(feldDeck);
    EXPECT_EQ(e.frequenzen, referenz.frequenzen);
    ASSERT_FALSE(e.warnungen.empty());
    EXPECT_EQ(e.warnungen.back(), fall.warnung);
    EXPECT_EQ(e.unvollstaendig, std::nullopt);  // it wrote everything
  }
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ExternerKernTest, VonEinemSignalBeendetIstKeinErgebnis) {
  // Ended from outside after part of its output: no result, the message says how it ended.
  const auto programm = skript("signal", nec2c +
                                             " -i a.nec -o a.out\necho abgeschossen >&2\n"
                                             "kill -TERM $$\n");
  try {
    kern(programm, {}).rechnen(feldDeck);
    ADD_FAILURE() << "kein Fehler";
  } catch (const KernFehler& e) {
    EXPECT_STREQ(e.what(), "Testkern: Durch Signal 15 (SIGTERM) beendet; abgeschossen");
  }
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ExternerKernTest, Latin1AusgabeWirdGelesen) {
  const auto programm = skript("latin1", nec2c +
                                             " -i a.nec -o a.out\n"
                                             "printf '\\nWARNING M\\366gliche Ungenauigkeit\\n' "
                                             ">> a.out\n");
  const NECErgebnis e = kern(programm, {}).rechnen(feldDeck);
  EXPECT_EQ(e.frequenzen.size(), 2u);
  EXPECT_THAT(e.warnungen, ElementsAre("WARNING M\u00F6gliche Ungenauigkeit"));
}

TEST_F(ExternerKernTest, OhneAusgabeIstEinKernFehler) {
  const struct {
    std::string rumpf;
    double zeitlimit;
    std::string fehler;
  } faelle[] = {
      {"printf ' Speicher \\n' >&2\nexit 3\n", 30, "Testkern: keine Ausgabe (3)  Speicher \n"},
      {"exit 0\n", 30, "Testkern: keine Ausgabe (0) "},
      {"mkdir a.out\necho kaputt >&2\nexit 3\n", 30, "Testkern: keine Ausgabe (3) kaputt\n"},
      {"echo gestartet >&2\nexec sleep 60\n", 1.5,
       "Testkern: keine Ausgabe (15) Zeitlimit 1.5 s überschritten; gestartet"},
  };
  for (const auto& fall : faelle) {
    try {
      kern(skript("ohne", fall.rumpf), {}, false, false, false, fall.zeitlimit).rechnen(feldDeck);
      ADD_FAILURE() << fall.rumpf;
    } catch (const KernFehler& e) {
      EXPECT_EQ(e.what(), fall.fehler);
    }
  }
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ExternerKernTest, FeindlicheAusgabeBeiBeidenKernen) {
  // An output far beyond any real one is refused with its size, by both kernels; a link to a
  // file of the user is no output, and nothing of that file reaches a message. No kernel can
  // write such a file (the file size bound of the run stops it): it moves in a sparse file
  // made outside, which costs no disk.
  const auto geheim = datei("geheim", " FREQUENCY : 7\n WARNING: GEHEIM\n");
  const auto gross = tmp().parent_path() / "gross";
  const auto riesig = skript("riesig", "mv '" + gross.string() + "' a.out\n");
  const auto mitRiesigerDatei = [&gross](const std::function<NECErgebnis()>& rechnen) {
    std::ofstream(gross, std::ios::binary).close();
    std::filesystem::resize_file(gross, std::uintmax_t{1} << 30);
    return rechnen();
  };
  const auto link = skript("link", "ln -s '" + geheim.string() + "' a.out\necho kaputt >&2\n");
  const std::string groesse =
      "Die Ausgabe „a.out“ ist mit 1024.0 MiB zu groß (höchstens 512.0 MiB)";
  const struct {
    std::function<NECErgebnis()> rechnen;
    std::string fehler;
  } faelle[] = {
      {[&] { return mitRiesigerDatei([&] { return kern(riesig, {}).rechnen(feldDeck); }); },
       "Testkern: " + groesse},
      {[&] { return mitRiesigerDatei([&] { return Nec2cKern(riesig).rechnen(feldDeck); }); },
       "nec2c: " + groesse},
      {[&] { return kern(link, {}).rechnen(feldDeck); }, "Testkern: keine Ausgabe (0) kaputt\n"},
  };
  for (const auto& fall : faelle) {
    try {
      fall.rechnen();
      ADD_FAILURE() << fall.fehler;
    } catch (const KernFehler& e) {
      EXPECT_EQ(e.what(), fall.fehler);
    }
  }
  const NECErgebnis leer = Nec2cKern(link).rechnen(feldDeck);
  EXPECT_THAT(leer.frequenzen, IsEmpty());
  EXPECT_THAT(leer.warnungen, IsEmpty());
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ExternerKernTest, ZeitlimitNachTeilausgabeWirdGemeldet) {
  const auto programm =
      skript("teil", "trap '' TERM\n" + nec2c + " -i a.nec -o a.out\nwhile :; do sleep 1; done\n");
  const NECErgebnis e = kern(programm, {}, false, false, false, 3).rechnen(feldDeck);
  EXPECT_EQ(e.frequenzen.size(), 2u);
  ASSERT_FALSE(e.warnungen.empty());
  EXPECT_EQ(e.warnungen.back(), "Testkern beendet mit 9: Zeitlimit 3 s überschritten");
  EXPECT_THAT(prozesseImTmp(), IsEmpty());
  EXPECT_THAT(reste(), IsEmpty());
}

// A kernel that writes only the first `bytes` of nec2c's whole output and exits 0, as one does
// whose folder fills up; with `haengen` it then hangs until its time limit.
std::string kurzerKern(std::size_t bytes, bool haengen = false) {
  return std::string(haengen ? "trap '' TERM\n" : "") + nec2c + " -i a.nec -o ganz.out\nhead -c " +
         std::to_string(bytes) + " ganz.out > a.out\n" +
         (haengen ? "while :; do sleep 1; done\n" : "");
}

TEST_F(ExternerKernTest, AbgeschnitteneAusgabeEinesFeldlaufsIstNieGanz) {
  // The run of the pattern card alone comes back cut inside its table: the merged result says
  // so, and its pattern is marked cut.
  const auto programm =
      skript("feldlauf-kurz",
             "grep -v -e '^XQ' -e '^EN' \"$1\" > x.nec\nprintf 'XQ\\nEN\\n' >> x.nec\n" + nec2c +
                 " -i x.nec -o \"$2\"\nif grep -q '^RP' \"$1\"; then\n"
                 "  n=$(grep -n 'RADIATION PATTERNS' \"$2\" | tail -1 | cut -d: -f1)\n"
                 "  head -n $((n + 6)) \"$2\" > y && mv y \"$2\"\nfi\n");
  const NECErgebnis e = kern(programm, {"{ein}", "{aus}"}, false, false, true).rechnen(feldDeck);
  ASSERT_EQ(e.frequenzen.size(), 2u);
  ASSERT_TRUE(e.unvollstaendig);
  EXPECT_THAT(*e.unvollstaendig, ::testing::HasSubstr("Richtungen des Diagramms (RP)"));
  EXPECT_TRUE(e.frequenzen.back().diagrammAbgeschnitten);
  EXPECT_FALSE(e.frequenzen.front().diagrammAbgeschnitten);
  EXPECT_THROW(ganzRechnen(kern(programm, {"{ein}", "{aus}"}, false, false, true), feldDeck),
               KernFehler);
}

TEST_F(ExternerKernTest, AbgeschnitteneAusgabeIstNieGanz) {
  // The result says that it is incomplete and what is missing, in its last warning; the
  // analyses take it as a failed run.
  const std::string ganz = test::nec2cRechnen(feldDeck).text;
  const struct {
    test::Schnitt schnitt;
    std::string fehlt;
  } faelle[] = {
      {{"nach der Frequenzüberschrift", "FREQUENCY :", 1, 0, 0, ""},
       "bei 14 MHz fehlen die Werte der Speisung (EX); es fehlen 1 der 2 Frequenzen (FR)"},
      {{"in den Strömen", "CURRENTS AND LOCATION", 1, 10, 5, ""},
       "bei 14 MHz fehlen die Ströme von 11 der 21 Segmente; es fehlen 1 der 2 Frequenzen (FR)"},
      {{"im Diagramm", "RADIATION PATTERNS", 2, 2, 0, ""},
       "bei 14.2 MHz fehlen 3 der 5 Richtungen des Diagramms (RP)"},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.schnitt.name);
    const auto bytes = test::geschnitten(ganz, fall.schnitt).size();
    const ExternerKern k = kern(skript("kurz", kurzerKern(bytes)), {});
    const NECErgebnis e = k.rechnen(feldDeck);
    ASSERT_FALSE(e.frequenzen.empty());
    EXPECT_EQ(e.unvollstaendig, "Testkern: Ausgabe unvollständig: " + fall.fehlt);
    EXPECT_EQ(e.warnungen.back(), e.unvollstaendig);
    try {
      ganzRechnen(k, feldDeck);
      ADD_FAILURE() << "kein Fehler";
    } catch (const KernFehler& fehler) {
      EXPECT_EQ(fehler.what(), "Testkern: Ausgabe unvollständig: " + fall.fehlt);
    }
  }
  EXPECT_EQ(ganzRechnen(kern(skript("ganz", kurzerKern(ganz.size())), {}), feldDeck).frequenzen,
            Nec2cKern().rechnen(feldDeck).frequenzen);
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ExternerKernTest, ZeitlimitNachAbgeschnittenerAusgabeSagtWasFehlt) {
  const std::string ganz = test::nec2cRechnen(feldDeck).text;
  const auto bytes = test::geschnitten(ganz, {"", "CURRENTS AND LOCATION", 1, 10, 5, ""}).size();
  const NECErgebnis e =
      kern(skript("teil", kurzerKern(bytes, true)), {}, false, false, false, 3).rechnen(feldDeck);
  ASSERT_FALSE(e.warnungen.empty());
  EXPECT_EQ(e.warnungen.back(),
            "Testkern beendet mit 9: Zeitlimit 3 s überschritten; Ausgabe unvollständig: bei 14 "
            "MHz fehlen die Ströme von 11 der 21 Segmente; es fehlen 1 der 2 Frequenzen (FR)");
  EXPECT_EQ(e.unvollstaendig, e.warnungen.back());
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ExternerKernTest, FehlendesProgramm) {
  const ExternerKern k = kern(tmp() / "fehlt", {"{ein}", "{aus}"});
  EXPECT_FALSE(k.verfuegbar());
  EXPECT_FALSE(kern(datei("ohne-recht", "#!/bin/sh\n"), {}).verfuegbar());
  EXPECT_THROW(k.rechnen(feldDeck), std::system_error);
  EXPECT_THAT(reste(), IsEmpty());
}

}  // namespace
}  // namespace ferolith
