// The process runner: working folders, exit status, standard error, the time limit with its
// escalation, process groups and parallel runs.
#include "kern/prozess.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <future>
#include <regex>
#include <system_error>

#include "kernskripte.hpp"

namespace ferolith {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Uhr = std::chrono::steady_clock;

// Fixture for the runner tests; skript, datei, tmp, reste and prozesseImTmp come from
// KernUmgebung.
class ProzessTest : public test::KernUmgebung {
 protected:
  // The working folder lives only for this call, so it is removed again once ausfuehren has
  // returned.
  Prozess::Lauf lauf(const std::filesystem::path& programm, std::vector<std::string> argumente = {},
                     double zeitlimit = Prozess::standardZeitlimit) {
    const auto ordner = Prozess::arbeitsordner();
    return Prozess::ausfuehren(programm, argumente, ordner.pfad(), zeitlimit);
  }

  // Reads whitespace-separated integers up to the first word that is not one; the scripts print
  // PIDs and descriptor lists this way.
  std::vector<int> zahlenAus(const std::string& text) {
    std::vector<int> zahlen;
    std::istringstream ein(text);
    for (int z; ein >> z;) zahlen.push_back(z);
    return zahlen;
  }
};

double sekundenSeit(Uhr::time_point beginn) {
  return std::chrono::duration<double>(Uhr::now() - beginn).count();
}

// Two folders at once must differ, lie directly in tmp(), be named "nec-" plus eight upper-case
// hex digits, be empty and have mode 0700. A file and nested folders put into one must vanish with
// the value.
TEST_F(ProzessTest, ArbeitsordnerIstNeuLeerPrivatUndVerschwindetMitDemWert) {
  std::filesystem::path erster;
  {
    const auto a = Prozess::arbeitsordner();
    const auto b = Prozess::arbeitsordner();
    erster = a.pfad();
    EXPECT_NE(a.pfad(), b.pfad());
    for (const auto* o : {&a, &b}) {
      EXPECT_EQ(o->pfad().parent_path(), tmp());
      EXPECT_TRUE(std::regex_match(o->pfad().filename().string(), std::regex("nec-[0-9A-F]{8}")))
          << o->pfad();
      EXPECT_TRUE(std::filesystem::is_empty(o->pfad()));
      struct stat info {};
      ASSERT_EQ(::stat(o->pfad().c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    std::ofstream(a.pfad() / "a.out") << "Inhalt";
    std::filesystem::create_directories(a.pfad() / "unter" / "ordner");
  }
  EXPECT_FALSE(std::filesystem::exists(erster));
  EXPECT_THAT(reste(), IsEmpty());
}

// Moving hands the folder over and leaves the source with an empty path. Assigning a new folder to
// b removes the old one, so only the new folder remains.
TEST_F(ProzessTest, ArbeitsordnerWechseltDenBesitzerNurEinmal) {
  auto a = Prozess::arbeitsordner();
  const auto pfad = a.pfad();
  Prozess::Arbeitsordner b = std::move(a);
  EXPECT_EQ(b.pfad(), pfad);
  EXPECT_TRUE(a.pfad().empty());
  b = Prozess::arbeitsordner();
  EXPECT_FALSE(std::filesystem::exists(pfad));
  EXPECT_EQ(reste().size(), 1u);
}

// TMPDIR points to a folder that does not exist, so making the working folder must throw the
// platform's filesystem_error.
TEST_F(ProzessTest, OhneTemporaerenOrdnerKommtDerFehlerDerPlattform) {
  ::setenv("TMPDIR", (tmp() / "fehlt").c_str(), 1);
  EXPECT_THROW(Prozess::arbeitsordner(), std::filesystem::filesystem_error);
}

// The arguments must arrive verbatim: a space, "$HOME" and an empty string are passed unchanged,
// which holds only when no shell lies in between. pwd shows the folder that was given, and stdout
// is not part of fehlerText.
TEST_F(ProzessTest, ProgrammLaeuftImOrdnerMitDenArgumentenOhneShell) {
  const auto programm = skript("zeigen",
                               "pwd >&2\n"
                               "for a in \"$@\"; do printf '<%s>\\n' \"$a\" >&2; done\n"
                               "echo 'nur auf stdout'\n"
                               "exit 3\n");
  const auto ordner = Prozess::arbeitsordner();
  const auto ergebnis =
      Prozess::ausfuehren(programm, {"-i", "a.nec", "zwei Worte", "$HOME", ""}, ordner.pfad());
  EXPECT_EQ(ergebnis.status, 3);
  EXPECT_EQ(ergebnis.fehlerText,
            ordner.pfad().string() + "\n<-i>\n<a.nec>\n<zwei Worte>\n<$HOME>\n<>\n");
  EXPECT_FALSE(ergebnis.zeitlimit);
}

// A normal end gives the exit code, up to 255, and a script that kills itself gives the number of
// the signal.
TEST_F(ProzessTest, StatusIstExitcodeOderSignalnummer) {
  const struct {
    const char* rumpf;
    int status;
  } faelle[] = {
      {"exit 0\n", 0},
      {"exit 255\n", 255},
      {"kill -KILL $$\n", SIGKILL},
      {"kill -SEGV $$\n", SIGSEGV},
  };
  for (const auto& fall : faelle) {
    EXPECT_EQ(lauf(skript("status", fall.rumpf)).status, fall.status) << fall.rumpf;
  }
}

// The two bytes that are not valid UTF-8 each become U+FFFD, while the valid two-byte sequence is
// kept as it is.
TEST_F(ProzessTest, UngueltigesUtf8AufStderrWirdErsetzt) {
  const auto ergebnis = lauf(skript("latin1", "printf 'Gr\\374\\337e \\303\\244\\n' >&2\n"));
  EXPECT_EQ(ergebnis.fehlerText, "Gr\uFFFD\uFFFDe \u00E4\n");
}

// One MiB on each channel, far above a pipe's buffer, must not block the child. The 20 s limit
// bounds the test if it does.
TEST_F(ProzessTest, VielStderrUndStdoutHaltenDenLaufNichtAuf) {
  // Far more than a pipe holds, on both channels; the text comes back whole.
  const auto ergebnis = lauf(skript("flut",
                                    "head -c 1048576 /dev/zero | tr '\\0' 'x' >&2\n"
                                    "head -c 1048576 /dev/zero\n"
                                    "echo Ende >&2\n"),
                             {}, 20);
  EXPECT_EQ(ergebnis.status, 0);
  EXPECT_FALSE(ergebnis.zeitlimit);
  EXPECT_EQ(ergebnis.fehlerText, std::string(1048576, 'x') + "Ende\n");
}

// exec makes sleep the process that receives SIGTERM at the 1.5 s limit. The status is that
// signal, zeitlimit holds the limit, and text written before the limit is kept.
TEST_F(ProzessTest, ZeitlimitBeendetDasProgrammUndBehaeltSeinenText) {
  const auto beginn = Uhr::now();
  const auto ergebnis =
      lauf(skript("schlaefer", "echo 'rechne noch' >&2\nexec sleep 60\n"), {}, 1.5);
  EXPECT_LT(sekundenSeit(beginn), 10);
  EXPECT_EQ(ergebnis.status, SIGTERM);
  EXPECT_EQ(ergebnis.zeitlimit, 1.5);
  EXPECT_EQ(ergebnis.fehlerText, "rechne noch\n");
}

// The script ignores SIGTERM, so only SIGKILL after the grace period ends it. A run longer than
// 3.5 s shows that the kill comes well after the 1.5 s limit. Afterwards neither the PID nor its
// process group may remain.
TEST_F(ProzessTest, WerSigtermIgnoriertWirdNachDerNachfristGetoetet) {
  const auto beginn = Uhr::now();
  const auto ergebnis = lauf(skript("stur",
                                    "trap '' TERM\n"
                                    "echo $$ >&2\n"
                                    "while :; do sleep 1; done\n"),
                             {}, 1.5);
  const double dauer = sekundenSeit(beginn);
  EXPECT_GT(dauer, 3.5);
  EXPECT_LT(dauer, 15);
  EXPECT_EQ(ergebnis.status, SIGKILL);
  EXPECT_EQ(ergebnis.zeitlimit, 1.5);
  const auto pids = zahlenAus(ergebnis.fehlerText);
  ASSERT_EQ(pids.size(), 1u);
  EXPECT_TRUE(test::prozessVerschwindet(pids[0]));
  EXPECT_TRUE(test::gruppeVerschwindet(pids[0]));
  EXPECT_THAT(prozesseImTmp(), IsEmpty());
}

// The first case hits the 1.5 s limit while waiting for its child. The second exits at once and
// leaves sleep holding stderr, which must not keep the run open for 60 s.
TEST_F(ProzessTest, KinderEinesHuellskriptsEndenMitIhm) {
  // A wrapper's child at the time limit, and a child left running after a normal end that even
  // holds standard error open: neither survives, and neither holds up the run.
  const struct {
    const char* name;
    const char* rumpf;
    double zeitlimit;
  } faelle[] = {
      {"haengt", "sleep 60 &\necho $! >&2\nwait\n", 1.5},
      {"verlaesst", "sleep 60 &\necho $! >&2\nexit 0\n", 30},
  };
  for (const auto& fall : faelle) {
    const auto beginn = Uhr::now();
    const auto ergebnis = lauf(skript(fall.name, fall.rumpf), {}, fall.zeitlimit);
    EXPECT_LT(sekundenSeit(beginn), 10) << fall.name;
    const auto pids = zahlenAus(ergebnis.fehlerText);
    ASSERT_EQ(pids.size(), 1u) << fall.name;
    EXPECT_TRUE(test::prozessVerschwindet(pids[0])) << fall.name;
  }
  EXPECT_THAT(prozesseImTmp(), IsEmpty());
}

// Three start failures are each reported with their errno: a missing path gives ENOENT, a file
// without execute permission gives EACCES, and an executable file of garbage bytes gives ENOEXEC.
// Each message must name the file, and no folder may be left behind.
TEST_F(ProzessTest, FehlendesOderNichtAusfuehrbaresProgrammIstEinStartfehler) {
  const auto ohneRecht = datei("ohne-recht", "#!/bin/sh\nexit 0\n");
  const auto keinProgramm = datei("kein-programm", "\x01\x02\x03 kein Programm");
  std::filesystem::permissions(keinProgramm, std::filesystem::perms::owner_all);
  const struct {
    std::filesystem::path programm;
    int fehler;
  } faelle[] = {
      {tmp() / "gibt-es-nicht", ENOENT},
      {ohneRecht, EACCES},
      {keinProgramm, ENOEXEC},
  };
  for (const auto& fall : faelle) {
    try {
      lauf(fall.programm);
      ADD_FAILURE() << fall.programm << " startete";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code().value(), fall.fehler) << fall.programm;
      EXPECT_THAT(e.what(), HasSubstr(fall.programm.filename().string()));
    }
  }
  EXPECT_THAT(reste(), IsEmpty());
}

// The run alone gives the reference descriptor list after "0:". sleep 0.5 makes the sixteen runs
// overlap, and fd.txt lands in each run's own folder. A matching status i shows that each result
// belongs to its own run.
TEST_F(ProzessTest, ParalleleLaeufeBleibenGetrennt) {
  // Sixteen runs at once, each with its own folder and text. Each lists the descriptors its
  // shell holds once all have started: a pipe end of a neighbouring run would show up there
  // (and keep that neighbour waiting for the end of its standard error).
  const auto programm = skript("nachbarn",
                               "sleep 0.5\n"
                               "printf '%s:' \"$1\" >&2\n"
                               "ls /proc/$$/fd > fd.txt\n"
                               "tr '\\n' ' ' < fd.txt >&2\n"
                               "exit \"$1\"\n");
  const std::string allein = lauf(programm, {"0"}).fehlerText;
  ASSERT_EQ(allein.rfind("0:", 0), 0u) << allein;
  const std::string deskriptoren = allein.substr(2);
  std::vector<std::future<Prozess::Lauf>> laeufe;
  for (int i = 0; i < 16; ++i) {
    laeufe.push_back(
        std::async(std::launch::async, [&, i] { return lauf(programm, {std::to_string(i)}); }));
  }
  for (int i = 0; i < 16; ++i) {
    const Prozess::Lauf ergebnis = laeufe[i].get();
    EXPECT_EQ(ergebnis.status, i);
    EXPECT_EQ(ergebnis.fehlerText, std::to_string(i) + ":" + deskriptoren);
  }
  EXPECT_THAT(reste(), IsEmpty());
}

// The cases show the rules of meldung. Trimmed stderr is used when it is not blank. Otherwise the
// last non-blank line of the output is used, trimmed and without "\r". With no output, or blank
// output, the message is empty. A time limit gives its own text with the limit ("300", "0.5"), and
// any stderr follows after "; ".
TEST_F(ProzessTest, MeldungEinesFehlgeschlagenenLaufs) {
  const struct {
    Prozess::Lauf lauf;
    std::optional<std::string> ausgabe;
    std::string meldung;
  } faelle[] = {
      {{1, "  Fehler im Deck \n", {}}, "Ausgabe\n", "Fehler im Deck"},
      {{255, "", {}},
       "KOPF\n\n  NO SEGMENT HAS AN ITAG OF 1  \n \n",
       "NO SEGMENT HAS AN ITAG OF 1"},
      {{255, " \n", {}}, "EINE\r\nZWEI\r\n", "ZWEI"},
      {{255, "", {}}, std::nullopt, ""},
      {{255, "", {}}, " \n\t\n", ""},
      {{15, "", 300.0}, "TEIL\n", "Zeitlimit 300 s überschritten"},
      {{9, "stur\n", 0.5}, "TEIL\n", "Zeitlimit 0.5 s überschritten; stur"},
  };
  for (const auto& fall : faelle) {
    Prozess::DeckLauf l;
    l.lauf = fall.lauf;
    l.ausgabe = fall.ausgabe;
    EXPECT_EQ(Prozess::meldung(l), fall.meldung);
  }
}

TEST_F(ProzessTest, DeckLaufSchreibtAsciiDeckUndLiestDieAusgabeNachsichtig) {
  // The program sees only "a.nec" in its own private folder and answers in Latin-1.
  const auto programm = skript("kopie",
                               "stat -c '%a' . >&2\n"
                               "ls -A >&2\n"
                               "cat a.nec > a.out\n"
                               "printf 'L\\344nge\\n' >> a.out\n");
  const auto l = Prozess::deckRechnen(programm, {}, "CM Länge λ/4\nEN\n", 30);
  EXPECT_EQ(l.lauf.status, 0);
  EXPECT_EQ(l.lauf.fehlerText, "700\na.nec\n");
  EXPECT_EQ(l.ausgabe, "CM Lange lambda/4\nEN\nL\u00E4nge\n");
  EXPECT_THAT(reste(), IsEmpty());
}

// When no a.out exists, ausgabe is nullopt, while the exit status is still reported.
TEST_F(ProzessTest, DeckLaufOhneAusgabeDatei) {
  const auto l = Prozess::deckRechnen(skript("stumm", "exit 4\n"), {}, "EN\n", 30);
  EXPECT_EQ(l.lauf.status, 4);
  EXPECT_EQ(l.ausgabe, std::nullopt);
  EXPECT_THAT(reste(), IsEmpty());
}

// A program that cannot be started throws system_error, and its working folder must still be
// removed.
TEST_F(ProzessTest, DeckLaufRaeumtAuchBeimStartfehlerAuf) {
  EXPECT_THROW(Prozess::deckRechnen(tmp() / "fehlt", {}, "EN\n", 30), std::system_error);
  EXPECT_THAT(reste(), IsEmpty());
}

}  // namespace
}  // namespace ferolith
