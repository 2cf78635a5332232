// A temporary folder too small for a run, as users meet it (/tmp as a tmpfs of limited size):
// the pre-check refuses before any kernel starts, and a folder that fills up while a kernel runs
// is named as the cause instead of showing the cut output. Each test process mounts small
// file systems in a mount namespace of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kern/analysen/analyse.hpp"
#include "kern/analysen/modellpruefung.hpp"
#include "kern/analysen/optimierer.hpp"
#include "kern/analysen/selbsttest.hpp"
#include "kern/grund/text.hpp"
#include "kern/lauf/externer_kern.hpp"
#include "kern/lauf/nec2c_kern.hpp"
#include "kern/lauf/parallel.hpp"
#include "kern/modell/beispiele.hpp"
#include "kernskripte.hpp"
#include "kleiner_ordner.hpp"
#include "lauf/testkern.hpp"

namespace ferolith {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Before any thread starts: a process with threads cannot leave its mount namespace.
const std::optional<std::string> mountFehler = test::eigenerMountRaum();

class PlatzTest : public test::KernUmgebung {
 protected:
  void SetUp() override {
    ASSERT_EQ(mountFehler, std::nullopt);
    KernUmgebung::SetUp();
  }
  // The tmpfs lies in the test's private folder, which goes after it.
  void TearDown() override {
    klein_.reset();
    KernUmgebung::TearDown();
  }

  // A tmpfs of `bytes` as the temporary folder of the test's runs, in place of the one before.
  const test::KleinerOrdner& klein(std::size_t bytes) {
    klein_.reset();
    ::setenv("TMPDIR", tmp().c_str(), 1);
    klein_.emplace(bytes);
    ::setenv("TMPDIR", klein_->pfad().c_str(), 1);
    return *klein_;
  }

  // What the messages about the full folder say of it.
  std::string voll(const std::string& folge) const {
    return "Der temporäre Ordner „" + klein_->pfad().string() + "“ ist voll: " + folge + ". " +
           Prozess::platzRat;
  }

  // Working folders left in the tmpfs.
  bool ohneReste() const {
    for (const auto& eintrag : std::filesystem::directory_iterator(klein_->pfad()))
      if (eintrag.path().filename().string().rfind("nec-", 0) == 0) return false;
    return true;
  }

 private:
  std::optional<test::KleinerOrdner> klein_;
};

// The half-wave dipole example without its pattern: a small output.
Modell dipolOhneDiagramm() {
  Modell m = Beispiele::dipol();
  std::erase_if(m.karten, [](const Karte& k) { return k.typ == "RP"; });
  return m;
}

TEST_F(PlatzTest, VorpruefungKenntDenPlatzImTemporaerenOrdner) {
  const auto& ordner = klein(64 * 1024);
  // The Yagi's pattern of 1387 directions alone is some 120 KiB.
  const auto einwand = Modellpruefung::vorpruefen(Beispiele::yagi());
  ASSERT_TRUE(einwand);
  EXPECT_THAT(*einwand, StartsWith("Kein Platz im temporären Ordner „" + ordner.pfad().string() +
                                   "“: der Lauf braucht dort geschätzt mindestens "));
  EXPECT_THAT(*einwand, HasSubstr(" KiB, frei sind 64 KiB. " + std::string(Prozess::platzRat)));

  // A run that fits is neither refused nor cut.
  const Modell klein = dipolOhneDiagramm();
  EXPECT_EQ(Modellpruefung::vorpruefen(klein), std::nullopt);
  const NECErgebnis e = Nec2cKern().rechnen(klein.deck());
  EXPECT_EQ(e.frequenzen.size(), 1u);
  EXPECT_EQ(e.unvollstaendig, std::nullopt);
  EXPECT_THAT(e.warnungen, ::testing::IsEmpty());

  // Twenty such runs at once do not fit.
  Modellpruefung::Lauf zwanzig;
  zwanzig.gleichzeitig = 20;
  EXPECT_THAT(Modellpruefung::vorpruefen(klein, zwanzig).value_or(""),
              HasSubstr("“: die gleichzeitigen Läufe brauchen dort geschätzt mindestens "));
  EXPECT_TRUE(ohneReste());
}

TEST_F(PlatzTest, FrequenzgangZaehltSeineAbschnitteZusammen) {
  if (prozessorAnzahl() < 2) GTEST_SKIP() << "ein Prozessor rechnet die Abschnitte nacheinander";
  // Each chunk of three frequencies fits alone, the two chunks that run at once do not.
  Modell m = dipolOhneDiagramm();
  m.karten.insert(m.karten.end() - 1,
                  Karte("RP", {"0", "5", "37", "1000"}, {"0", "0", "10", "10"}));
  Modell abschnitt = m;
  for (Karte& k : abschnitt.karten)
    if (k.typ == "FR") k = Karte("FR", {"0", "3", "0", "0"}, {"14", "0.1"});
  const double bedarf = Modellpruefung::platzBedarf(*Modellpruefung::aufwand(abschnitt), 4096);
  klein(static_cast<std::size_t>(bedarf * 1.5));
  EXPECT_EQ(Modellpruefung::vorpruefen(abschnitt), std::nullopt);
  const test::TestKern kern([](const std::string&) { return NECErgebnis{}; });
  try {
    Analyse::frequenzgang(m, kern, 14, 14.5, 6, true, 2);
    ADD_FAILURE() << "kein Fehler";
  } catch (const KernFehler& fehler) {
    EXPECT_THAT(fehler.what(), HasSubstr("die gleichzeitigen Läufe brauchen dort"));
  }
  EXPECT_TRUE(kern.decks().empty());
}

TEST_F(PlatzTest, FrequenzgangZaehltDieGroesstenAbschnitteDaneben) {
  const std::size_t prozessoren = prozessorAnzahl();
  if (prozessoren < 2) GTEST_SKIP() << "ein Prozessor rechnet die Abschnitte nacheinander";
  // One chunk more than processors, all of two frequencies but the last of one: beside a chunk
  // of two run as many others as processors are left, and at worst those are all of two.
  const auto parallel = static_cast<long long>(prozessoren) + 1;
  const long long punkte = 2 * parallel - 1;
  Modell m = dipolOhneDiagramm();
  m.karten.insert(m.karten.end() - 1,
                  Karte("RP", {"0", "10", "37", "1000"}, {"0", "0", "10", "10"}));
  const auto bedarfBei = [&m](const char* frequenzen) {
    Modell abschnitt = m;
    for (Karte& k : abschnitt.karten)
      if (k.typ == "FR") k = Karte("FR", {"0", frequenzen, "0", "0"}, {"14", "0.1"});
    return Modellpruefung::platzBedarf(*Modellpruefung::aufwand(abschnitt), 4096);
  };
  const double gross = bedarfBei("2");
  const double klein1 = bedarfBei("1");
  ASSERT_GT(gross - klein1, 4 * 4096.0);
  const double gleichzeitig = static_cast<double>(prozessoren) * gross;
  const struct {
    double frei;
    bool passt;
  } faelle[] = {
      // Counting the chunk of one beside instead of one of two would let this through.
      {gleichzeitig - (gross - klein1) / 2, false},
      // Just room for the largest that run at once; the chunk of one runs after them.
      {gleichzeitig + klein1 / 2, true},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.frei);
    klein(static_cast<std::size_t>(fall.frei));
    const test::TestKern kern([](const std::string& deck) {
      NECErgebnis e;
      for (const double mhz : test::frequenzen(deck)) e.frequenzen.emplace_back().mhz = mhz;
      return e;
    });
    try {
      const auto gang = Analyse::frequenzgang(m, kern, 14, 14.5, punkte, true, parallel);
      EXPECT_TRUE(fall.passt);
      EXPECT_EQ(static_cast<long long>(gang.size()), punkte);
    } catch (const KernFehler& fehler) {
      EXPECT_FALSE(fall.passt) << fehler.what();
      EXPECT_THAT(fehler.what(), HasSubstr("die gleichzeitigen Läufe brauchen dort"));
      EXPECT_TRUE(kern.decks().empty());
    }
  }
}

TEST_F(PlatzTest, OptimiererZaehltSeineGleichzeitigenPunkte) {
  if (prozessorAnzahl() < 2) GTEST_SKIP() << "ein Prozessor rechnet die Punkte nacheinander";
  // One marked variable: the start simplex runs two points at once. One run fits, two do not.
  Modell m = dipolOhneDiagramm();
  m.variablen.front().optimieren = true;
  m.karten.insert(m.karten.end() - 1,
                  Karte("RP", {"0", "5", "37", "1000"}, {"0", "0", "10", "10"}));
  const Ziel ziel(Ziel::Art::gewinn, 14.175, 3, 1);
  Modell einzeln = m;
  for (Karte& k : einzeln.karten)
    if (k.typ == "FR") k = Karte("FR", {"0", "1", "0", "0"}, {"14.175", "0"});
  const double bedarf = Modellpruefung::platzBedarf(*Modellpruefung::aufwand(einzeln), 4096);
  klein(static_cast<std::size_t>(bedarf * 1.5));
  const auto kern =
      std::make_shared<test::TestKern>([](const std::string&) { return NECErgebnis{}; });
  const Optimierer optimierer(m, kern, {ziel});
  try {
    optimierer.starten(10, {});
    ADD_FAILURE() << "kein Fehler";
  } catch (const KernFehler& fehler) {
    EXPECT_THAT(fehler.what(), HasSubstr("die gleichzeitigen Läufe brauchen dort"));
  }
  EXPECT_TRUE(kern->decks().empty());
}

TEST_F(PlatzTest, SelbsttestRechnetNurWasHineinpasst) {
  // The half-wave dipole's pattern over the sphere (2664 directions) does not fit into 64 KiB;
  // the other three reference runs have a single direction and do.
  klein(64 * 1024);
  const test::TestKern kern([](const std::string& deck) { return Nec2cKern().rechnen(deck); });
  const auto zeilen = Selbsttest::laufen(kern);
  const auto decks = kern.decks();
  ASSERT_EQ(decks.size(), 3u);
  for (const std::string& deck : decks) EXPECT_EQ(deck.find("RP 0 37 72"), std::string::npos);
  EXPECT_EQ(zeilen.at(0).bestanden, true);  // the short dipole ran
  EXPECT_EQ(zeilen.at(2).ist, "–");         // the half-wave dipole did not
  // Its rows, and those that need it, say why.
  EXPECT_EQ(zeilen.at(0).grund, std::nullopt);
  for (const std::size_t i : {2, 3, 4, 5, 6, 7})
    EXPECT_THAT(zeilen.at(i).grund.value_or(""), StartsWith("Kein Platz im temporären Ordner „"))
        << i;
}

TEST_F(PlatzTest, VieleDraehteBrauchenIhreStrukturtabellen) {
  // 600 wires of two segments at one frequency: nec2c prints some 306 KB, most of it the
  // structure table (a line per wire) and the segmentation table (a line per segment), once.
  std::vector<Karte> karten;
  for (int i = 0; i < 600; ++i) {
    const std::string x = formatiert("%g", 0.5 * i);  // a decimal point under every locale
    karten.emplace_back("GW", std::vector<std::string>{std::to_string(i + 1), "2"},
                        std::vector<std::string>{x, "0", "0", x, "0", "1", "1mm"});
  }
  karten.emplace_back("GE", std::vector<std::string>{"0"});
  karten.emplace_back("EX", std::vector<std::string>{"0", "1", "1", "0"},
                      std::vector<std::string>{"1", "0"});
  karten.emplace_back("FR", std::vector<std::string>{"0", "1", "0", "0"},
                      std::vector<std::string>{"14", "0"});
  Modell m;
  m.karten = std::move(karten);
  klein(160 * 1024);
  const auto einwand = Modellpruefung::vorpruefen(m);
  ASSERT_TRUE(einwand);
  EXPECT_THAT(*einwand, StartsWith("Kein Platz im temporären Ordner „"));
  EXPECT_THAT(*einwand, ::testing::ContainsRegex("der Lauf braucht dort geschätzt mindestens "
                                                 "[0-9]+ KiB, frei sind 160 KiB"));
}

TEST_F(PlatzTest, VollerOrdnerIstDerGrund) {
  // nec2c does not check its writes: in a full folder it ends with status 0 and an output cut
  // anywhere, or none at all. The run fails with the folder named, and nothing of the output
  // is taken.
  const std::string deck = dipolOhneDiagramm().deck();
  const auto fuellend = skript("fuellend",
                               "dd if=/dev/zero of=fuellung bs=4096 2>/dev/null\n"
                               "exec " FEROLITH_NEC2C " -i a.nec -o a.out\n");
  const auto& ordner = klein(256 * 1024);
  const struct {
    const char* name;
    std::function<void()> vorher;
    std::function<NECErgebnis()> rechnen;
    std::string fehler;
  } faelle[] = {
      {"der Kern füllt den Ordner, dann rechnet nec2c", [] {},
       [&] {
         return ExternerKern("test", "Testkern", "", fuellend, {"{ein}", "{aus}"}, false, false,
                             false)
             .rechnen(deck);
       },
       "Testkern: " + voll("die Ausgabe des Laufs passte nicht ganz hinein")},
      {"Platz für das Deck, keiner für die Ausgabe",
       [&ordner] {
         ordner.fuellen();
         const auto datei = ordner.pfad() / "fuellung";
         std::filesystem::resize_file(datei, std::filesystem::file_size(datei) - 4096);
       },
       [&] { return Nec2cKern().rechnen(deck); },
       "nec2c: " + voll("die Ausgabe des Laufs passte nicht ganz hinein")},
      {"kein Platz für das Deck", [&ordner] { ordner.fuellen(); },
       [&] { return Nec2cKern().rechnen(deck); },
       voll("das Deck „a.nec“ ließ sich nicht schreiben")},
      {"keine freien Inodes für den Arbeitsordner", [&ordner] { ordner.inodesAufbrauchen(); },
       [&] { return Nec2cKern().rechnen(deck); }, voll("kein Arbeitsordner für den Lauf")},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    fall.vorher();
    try {
      fall.rechnen();
      ADD_FAILURE() << "kein Fehler";
    } catch (const KernFehler& fehler) {
      EXPECT_EQ(fehler.what(), fall.fehler);
    }
    EXPECT_TRUE(ohneReste());
    ordner.leeren();
  }
  // With room again the same run is whole.
  const NECErgebnis e = Nec2cKern().rechnen(deck);
  EXPECT_EQ(e.unvollstaendig, std::nullopt);
  EXPECT_EQ(e.frequenzen.size(), 1u);
}

}  // namespace
}  // namespace ferolith
