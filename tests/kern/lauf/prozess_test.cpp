// The process runner: working folders, exit status, standard error, the time limit with its
// escalation, process groups and parallel runs.
#include "kern/lauf/prozess.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <regex>
#include <system_error>
#include <thread>

#include "kern/grund/text.hpp"
#include "kern/lauf/rechenkern.hpp"
#include "kernskripte.hpp"

namespace ferolith {
namespace {

using namespace std::chrono_literals;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Uhr = std::chrono::steady_clock;

class ProzessTest : public test::KernUmgebung {
 protected:
  Prozess::Lauf lauf(const std::filesystem::path& programm, std::vector<std::string> argumente = {},
                     double zeitlimit = Prozess::standardZeitlimit) {
    const auto ordner = Prozess::arbeitsordner();
    return Prozess::ausfuehren(programm, argumente, ordner.pfad(), zeitlimit);
  }

  // A run that ends at a time limit once its program got to run, which it says on standard
  // error: on a busy machine (a sanitizer build, many tests at once) the start alone may take a
  // short limit, and such a run tells nothing of the program at its limit. The limit then
  // doubles, from `zeitlimit` on. The run, and the limit it had.
  std::pair<Prozess::Lauf, double> laufAmLimit(const std::filesystem::path& programm,
                                               double zeitlimit) {
    for (;; zeitlimit *= 2) {
      Prozess::Lauf l = lauf(programm, {}, zeitlimit);
      if (!l.fehlerText.empty() || zeitlimit >= 12) return {std::move(l), zeitlimit};
    }
  }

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

TEST_F(ProzessTest, TemporaererOrdnerDerFehltOderKeinerIstWirdGenannt) {
  // The message names the folder and where it comes from; no program starts.
  const auto datei = tmp().parent_path() / "eine-datei";
  std::ofstream(datei) << "kein Ordner";
  const auto spur = tmp().parent_path() / "spur";
  const auto programm = skript("spur", "touch '" + spur.string() + "'\n");
  const struct {
    std::filesystem::path tmpdir;
    std::string was;
  } faelle[] = {
      {tmp() / "fehlt", "fehlt"},
      {tmp() / "fehlt" / "tiefer", "fehlt"},
      {datei, "ist kein Ordner"},
      {datei / "darunter", "fehlt"},
  };
  for (const auto& fall : faelle) {
    ASSERT_EQ(::setenv("TMPDIR", fall.tmpdir.c_str(), 1), 0);
    const std::string meldung =
        "Der temporäre Ordner „" + fall.tmpdir.string() + "“ (aus TMPDIR) " + fall.was;
    for (const auto& lauf : std::vector<std::function<void()>>{
             [] { Prozess::arbeitsordner(); },
             [&] { Prozess::deckRechnen(programm, {}, "EN\n", 30); }}) {
      try {
        lauf();
        ADD_FAILURE() << fall.tmpdir;
      } catch (const KernFehler& e) {
        EXPECT_EQ(e.what(), meldung);
      }
    }
  }
  EXPECT_FALSE(std::filesystem::exists(spur));
  EXPECT_FALSE(std::filesystem::exists(tmp() / "fehlt"));
}

TEST_F(ProzessTest, NurFehlenderPlatzOderAufgebrauchtesKontingentHeisstVoll) {
  // A quota used up stops the kernel's writes just as a full disk does, so the user reads the
  // same full folder, with the quota named; other errors are no question of room.
  ASSERT_EQ(::setenv("TMPDIR", tmp().c_str(), 1), 0);
  const std::string ordner = "Der temporäre Ordner „" + tmp().string() + "“ ist voll";
  const std::string folge = "die Ausgabe des Laufs passte nicht ganz hinein";
  const std::string rest = ": " + folge + ". " + Prozess::platzRat;
  const struct {
    int fehler;
    std::optional<std::string> meldung;
  } faelle[] = {
      {ENOSPC, ordner + rest},
      {EDQUOT, ordner + " (das Kontingent des Benutzers ist aufgebraucht)" + rest},
      {0, std::nullopt},
      {EACCES, std::nullopt},
      {EIO, std::nullopt},
      {EROFS, std::nullopt},
  };
  for (const auto& fall : faelle)
    EXPECT_EQ(Prozess::vollMeldung(fall.fehler, folge), fall.meldung) << std::strerror(fall.fehler);
}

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

TEST_F(ProzessTest, StatusIstExitcodeOderSignalnummer) {
  const struct {
    const char* rumpf;
    int status;
    bool durchSignal;
  } faelle[] = {
      {"exit 0\n", 0, false},
      {"exit 255\n", 255, false},
      {"exit 9\n", 9, false},
      {"kill -KILL $$\n", SIGKILL, true},
      {"kill -SEGV $$\n", SIGSEGV, true},
  };
  for (const auto& fall : faelle) {
    const auto l = lauf(skript("status", fall.rumpf));
    EXPECT_EQ(l.status, fall.status) << fall.rumpf;
    EXPECT_EQ(l.durchSignal, fall.durchSignal) << fall.rumpf;
    EXPECT_FALSE(l.zeitlimit) << fall.rumpf;
  }
}

TEST_F(ProzessTest, EingabeDesProgrammsErreichtDenKernNicht) {
  // This process's standard input is a pipe that is kept open and holds a line, as under
  // "sleep 40 | ferolith". A kernel that reads its input (older NEC programs ask for file names
  // there) reads /dev/null: it neither waits for the pipe until its time limit nor takes the
  // line; its watcher holds no end of the pipe either.
  int rohr[2];
  ASSERT_EQ(::pipe2(rohr, O_CLOEXEC), 0);
  ASSERT_EQ(::write(rohr[1], "geheim\n", 7), 7);
  const int eingabe = ::dup(STDIN_FILENO);
  ASSERT_EQ(::dup2(rohr[0], STDIN_FILENO), STDIN_FILENO);
  const auto l = lauf(skript("liest",
                             "if read zeile; then echo \"gelesen: $zeile\" >&2; "
                             "else echo 'Ende der Eingabe' >&2; fi\n"
                             "readlink /proc/$$/fd/0 /proc/$PPID/fd/0 >&2\n"),
                      {}, 60);
  if (eingabe >= 0) {
    ::dup2(eingabe, STDIN_FILENO);
    ::close(eingabe);
  } else {
    ::close(STDIN_FILENO);
  }
  EXPECT_EQ(l.fehlerText, "Ende der Eingabe\n/dev/null\n/dev/null\n");
  EXPECT_EQ(l.status, 0);
  EXPECT_FALSE(l.zeitlimit);
  // The line is still there for this process (read without waiting: a kernel that took it
  // would leave nothing).
  char zeile[8] = {};
  ASSERT_EQ(::fcntl(rohr[0], F_SETFL, O_NONBLOCK), 0);
  EXPECT_EQ(::read(rohr[0], zeile, sizeof zeile), 7);
  EXPECT_STREQ(zeile, "geheim\n");
  ::close(rohr[0]);
  ::close(rohr[1]);
}

TEST_F(ProzessTest, UngueltigesUtf8AufStderrWirdErsetzt) {
  const auto ergebnis = lauf(skript("latin1", "printf 'Gr\\374\\337e \\303\\244\\n' >&2\n"));
  EXPECT_EQ(ergebnis.fehlerText, "Gr\uFFFD\uFFFDe \u00E4\n");
}

TEST_F(ProzessTest, VielStderrUndStdoutHaltenDenLaufNichtAuf) {
  // Far more than a pipe holds, on both channels; the tail of standard error comes back.
  const auto ergebnis = lauf(skript("flut",
                                    "head -c 1048576 /dev/zero | tr '\\0' 'x' >&2\n"
                                    "head -c 1048576 /dev/zero\n"
                                    "echo Ende >&2\n"),
                             {}, 20);
  EXPECT_EQ(ergebnis.status, 0);
  EXPECT_FALSE(ergebnis.zeitlimit);
  // Compared as a truth value: a difference would print 64 KiB.
  EXPECT_TRUE(ergebnis.fehlerText ==
              "…" + std::string(Prozess::fehlerTextGrenze - 5, 'x') + "Ende\n")
      << ergebnis.fehlerText.size();
}

TEST_F(ProzessTest, StderrKnappUeberDerGrenzeWirdAuchGekuerzt) {
  // Between once and twice the limit, too, only the tail comes back, marked as cut.
  for (const std::size_t bytes : {Prozess::fehlerTextGrenze, Prozess::fehlerTextGrenze + 1,
                                  Prozess::fehlerTextGrenze + 40000}) {
    const auto ergebnis =
        lauf(skript("knapp", formatiert("head -c %zu /dev/zero | tr '\\0' 'y' >&2\n", bytes)));
    const std::string erwartet = bytes > Prozess::fehlerTextGrenze
                                     ? "…" + std::string(Prozess::fehlerTextGrenze, 'y')
                                     : std::string(bytes, 'y');
    EXPECT_TRUE(ergebnis.fehlerText == erwartet) << bytes << ": " << ergebnis.fehlerText.size();
  }
}

TEST_F(ProzessTest, StderrFlutBehaeltNurDasEndeAusGanzenZeichen) {
  // 8 MiB of two-byte characters behind one odd byte: only the last 64 KiB are kept, starting
  // at a whole character, so no replacement character comes from the cut.
  const auto ergebnis = lauf(skript("flut",
                                    "printf x >&2\n"
                                    "head -c 4194304 /dev/zero | sed 's/\\x0/\\xc3\\xa4/g' >&2\n"
                                    "echo ' Ende' >&2\n"),
                             {}, 120);
  EXPECT_EQ(ergebnis.status, 0);
  ASSERT_LE(ergebnis.fehlerText.size(), Prozess::fehlerTextGrenze + 3);
  EXPECT_GT(ergebnis.fehlerText.size(), Prozess::fehlerTextGrenze - 4);
  EXPECT_EQ(ergebnis.fehlerText.rfind("…ä", 0), 0u) << ergebnis.fehlerText.substr(0, 20);
  EXPECT_EQ(ergebnis.fehlerText.find("\uFFFD"), std::string::npos);
  EXPECT_EQ(ergebnis.fehlerText.substr(ergebnis.fehlerText.size() - 10), "ää Ende\n");
}

TEST_F(ProzessTest, ZeitlimitBeendetDasProgrammUndBehaeltSeinenText) {
  const auto beginn = Uhr::now();
  const auto [ergebnis, limit] =
      laufAmLimit(skript("schlaefer", "echo 'rechne noch' >&2\nexec sleep 60\n"), 1.5);
  EXPECT_LT(sekundenSeit(beginn), 40);
  EXPECT_EQ(ergebnis.status, SIGTERM);
  EXPECT_EQ(ergebnis.zeitlimit, limit);
  EXPECT_EQ(ergebnis.fehlerText, "rechne noch\n");
}

TEST_F(ProzessTest, WerSigtermIgnoriertWirdNachDerNachfristGetoetet) {
  const auto beginn = Uhr::now();
  const auto [ergebnis, limit] = laufAmLimit(skript("stur",
                                                    "trap '' TERM\n"
                                                    "echo $$ >&2\n"
                                                    "while :; do sleep 1; done\n"),
                                             1.5);
  const double dauer = sekundenSeit(beginn);
  EXPECT_GT(dauer, limit + 2);
  EXPECT_LT(dauer, 60);
  EXPECT_EQ(ergebnis.status, SIGKILL);
  EXPECT_EQ(ergebnis.zeitlimit, limit);
  const auto pids = zahlenAus(ergebnis.fehlerText);
  ASSERT_EQ(pids.size(), 1u);
  EXPECT_TRUE(test::prozessVerschwindet(pids[0]));
  EXPECT_TRUE(test::gruppeVerschwindet(pids[0]));
  EXPECT_THAT(prozesseImTmp(), IsEmpty());
}

TEST_F(ProzessTest, StartDerDasZeitlimitUeberdauertEndetAmLimit) {
  // The program's exec hangs, as on a hung network mount (held here by a lease on the file):
  // the run ends at its limit while the start still hangs, as one killed there, and leaves
  // nothing.
  const auto programm = skript("haengt", "exec sleep 300\n");
  test::Startsperre sperre(programm);
  if (!sperre.gesetzt()) GTEST_SKIP() << test::keineStartsperre;
  auto l = std::async(std::launch::async,
                      [&programm] { return Prozess::deckRechnen(programm, {}, "EN\n", 1.5); });
  EXPECT_EQ(l.wait_for(test::grosszuegig), std::future_status::ready);
  sperre.aufheben();
  const auto ergebnis = l.get();
  EXPECT_EQ(ergebnis.lauf.status, SIGKILL);
  EXPECT_TRUE(ergebnis.lauf.durchSignal);
  EXPECT_EQ(ergebnis.lauf.zeitlimit, 1.5);
  EXPECT_EQ(Prozess::meldung(ergebnis), "Zeitlimit 1.5 s überschritten");
  EXPECT_TRUE(test::warteBis([&] { return prozesseImTmp().empty(); }));
  EXPECT_THAT(reste(), IsEmpty());
}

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
    const auto ergebnis = laufAmLimit(skript(fall.name, fall.rumpf), fall.zeitlimit).first;
    EXPECT_LT(sekundenSeit(beginn), 40) << fall.name;
    const auto pids = zahlenAus(ergebnis.fehlerText);
    ASSERT_EQ(pids.size(), 1u) << fall.name;
    EXPECT_TRUE(test::prozessVerschwindet(pids[0])) << fall.name;
  }
  EXPECT_THAT(prozesseImTmp(), IsEmpty());
}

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

TEST_F(ProzessTest, ParalleleLaeufeBleibenGetrennt) {
  // Sixteen runs at once, each with its own folder and text. Each lists the descriptors its
  // shell holds once all have started (each marks its start beside the folders and waits for
  // the others' marks): a pipe end of a neighbouring run would show up there (and keep that
  // neighbour waiting for the end of its standard error).
  const auto programm = skript("nachbarn",
                               "touch ../start-$1\n"
                               "i=0; while [ $(ls ../start-* | wc -l) -lt $2 ] && [ $i -lt 6000 ]; "
                               "do sleep 0.01; i=$((i+1)); done\n"
                               "printf '%s:' \"$1\" >&2\n"
                               "ls /proc/$$/fd > fd.txt\n"
                               "tr '\\n' ' ' < fd.txt >&2\n"
                               "exit \"$1\"\n");
  const std::string allein = lauf(programm, {"0", "1"}).fehlerText;
  std::filesystem::remove(tmp() / "start-0");
  ASSERT_EQ(allein.rfind("0:", 0), 0u) << allein;
  const std::string deskriptoren = allein.substr(2);
  std::vector<std::future<Prozess::Lauf>> laeufe;
  for (int i = 0; i < 16; ++i) {
    laeufe.push_back(std::async(std::launch::async, [&, i] {
      return lauf(programm, {std::to_string(i), "16"});
    }));
  }
  for (int i = 0; i < 16; ++i) {
    const Prozess::Lauf ergebnis = laeufe[i].get();
    EXPECT_EQ(ergebnis.status, i);
    EXPECT_EQ(ergebnis.fehlerText, std::to_string(i) + ":" + deskriptoren);
  }
  for (int i = 0; i < 16; ++i) std::filesystem::remove(tmp() / ("start-" + std::to_string(i)));
  EXPECT_THAT(reste(), IsEmpty());
}

// A signal that interrupts whatever system call the thread it lands on is waiting in.
void unterbrechen(int) {}

TEST_F(ProzessTest, VieleLaeufeUnterLastUndUnruheEndenAlleRegulaer) {
  // A busy machine must never cost a run: 32 runs at once, three each, while other threads open
  // and close descriptors (inheritable ones among them), start programs of their own, and
  // signals interrupt every waiting system call. Every run ends with its own status and output.
  struct sigaction alt {};
  struct sigaction neu {};
  neu.sa_handler = unterbrechen;  // no SA_RESTART: waits end with EINTR
  sigemptyset(&neu.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &neu, &alt), 0);

  const auto programm = skript("kurz",
                               "i=0; while [ $i -lt 300 ]; do i=$((i+1)); done\n"
                               "echo \"$1\" > a.out\necho \"fertig $1\" >&2\n");
  std::atomic<bool> fertig{false};
  std::vector<std::jthread> unruhe;
  for (int t = 0; t < 3; ++t) {
    unruhe.emplace_back([&fertig, t] {
      while (!fertig) {
        int enden[2];
        if (::pipe2(enden, t == 0 ? 0 : O_CLOEXEC) == 0) {
          ::close(enden[0]);
          ::close(enden[1]);
        }
        if (t == 2) std::system("true");
      }
    });
  }
  unruhe.emplace_back([&fertig] {
    while (!fertig) {
      ::kill(::getpid(), SIGUSR1);
      std::this_thread::sleep_for(1ms);
    }
  });

  std::vector<std::future<std::vector<Prozess::DeckLauf>>> laeufe;
  for (int i = 0; i < 32; ++i) {
    laeufe.push_back(std::async(std::launch::async, [&programm, i] {
      std::vector<Prozess::DeckLauf> drei;
      for (int j = 0; j < 3; ++j) {
        drei.push_back(Prozess::deckRechnen(programm, {std::to_string(i * 10 + j)}, "EN\n", 300));
      }
      return drei;
    }));
  }
  for (int i = 0; i < 32; ++i) {
    const auto drei = laeufe[i].get();
    for (int j = 0; j < 3; ++j) {
      const std::string zahl = std::to_string(i * 10 + j);
      EXPECT_EQ(drei[j].lauf.status, 0) << zahl << ": " << drei[j].lauf.fehlerText;
      EXPECT_FALSE(drei[j].lauf.zeitlimit) << zahl;
      EXPECT_EQ(drei[j].lauf.fehlerText, "fertig " + zahl + "\n");
      EXPECT_EQ(drei[j].ausgabe, zahl + "\n");
    }
  }
  fertig = true;
  unruhe.clear();
  ::sigaction(SIGUSR1, &alt, nullptr);
  EXPECT_THAT(reste(), IsEmpty());
}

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
      // White space and line ends of every kind, not only ASCII.
      {{1, "\u00a0\u2003Platte voll\u3000\u2028\u0085\v\n", {}}, "Ausgabe\n", "Platte voll"},
      {{255, "", {}}, "KOPF\n \u00a0ZU WENIG SPEICHER\u00a0\f\n", "ZU WENIG SPEICHER"},
      {{15, "", 300.0, true}, "TEIL\n", "Zeitlimit 300 s überschritten"},
      {{9, "stur\n", 0.5, true}, "TEIL\n", "Zeitlimit 0.5 s überschritten; stur"},
      // Ended by another signal: no line of the broken-off output speaks for it.
      {{9, "", {}, true}, "TEIL\n", "Durch Signal 9 (SIGKILL) beendet"},
      {{11, " Speicherzugriff \n", {}, true},
       "TEIL\n",
       "Durch Signal 11 (SIGSEGV) beendet; Speicherzugriff"},
      {{15, "", {}, false}, "TEIL\n", "TEIL"},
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

// The read position of this process in a file of a working folder named `name`, while it has
// one open: what the runner has read of a kernel's output so far.
std::optional<long long> gelesenBis(const std::string& name) {
  std::error_code fehler;
  for (const auto& eintrag : std::filesystem::directory_iterator("/proc/self/fd", fehler)) {
    const auto ziel = std::filesystem::read_symlink(eintrag.path(), fehler);
    if (fehler || ziel.filename() != name ||
        ziel.parent_path().filename().string().rfind("nec-", 0) != 0)
      continue;
    std::ifstream info("/proc/self/fdinfo/" + eintrag.path().filename().string());
    std::string wort;
    long long stelle = -1;
    while (info >> wort)
      if (wort == "pos:" && info >> stelle) return stelle;
  }
  return std::nullopt;
}

// A kernel that writes `vorher` to its output and waits (up to a minute) until the test lets it
// go on with `nachher`; the test lets it go once the runner has read all of `vorher` while the
// kernel runs. The output as the reader read it.
class Mitlesen : public ProzessTest {
 protected:
  Prozess::DeckLauf mitHalt(const std::string& vorher, const std::string& nachher,
                            long long vorherBytes) {
    const auto weiter = datei("weiter-" + std::to_string(++nummer_), "").string();
    std::filesystem::remove(weiter);
    const auto programm = skript("halt", vorher +
                                             "i=0\n"
                                             "while [ ! -e '" +
                                             weiter +
                                             "' ] && [ $i -lt 6000 ]; do\n"
                                             "  sleep 0.01; i=$((i + 1))\n"
                                             "done\n" +
                                             nachher);
    auto lauf = std::async(std::launch::async, [&] {
      return Prozess::deckRechnen(programm, {}, "EN\n", 120, Uhr::now(), Prozess::Lesart::lesen);
    });
    const auto bis = Uhr::now() + 60s;
    while (gelesenBis("a.out") != vorherBytes && Uhr::now() < bis) std::this_thread::sleep_for(5ms);
    gesehen_ = gelesenBis("a.out");
    std::ofstream(weiter).close();
    return lauf.get();
  }

  std::vector<std::string> warnungen(const Prozess::DeckLauf& l) {
    return l.gelesen ? l.gelesen->ergebnis.warnungen : std::vector<std::string>{"(keine Ausgabe)"};
  }

  std::optional<long long> gesehen_;

 private:
  int nummer_ = 0;
};

TEST_F(Mitlesen, AusgabeWirdGelesenWaehrendDerKernSchreibt) {
  // 33 bytes stand in the output while the kernel waits; the runner has read them by then.
  const auto l = mitHalt("printf ' FREQUENCY : 14\\n WARNING: eins\\n' > a.out\n",
                         "printf ' WARNING: zwei\\n FREQUENCY : 15\\n' >> a.out\n", 31);
  EXPECT_EQ(gesehen_, 31);
  EXPECT_EQ(l.lauf.status, 0);
  EXPECT_EQ(l.ausgabe, std::nullopt);
  ASSERT_TRUE(l.gelesen);
  EXPECT_EQ(warnungen(l), (std::vector<std::string>{"WARNING: eins", "WARNING: zwei"}));
  ASSERT_EQ(l.gelesen->ergebnis.frequenzen.size(), 2u);
  EXPECT_EQ(l.gelesen->ergebnis.frequenzen[1].mhz, 15);
  EXPECT_EQ(l.ausgabeBytes, 62u);
  EXPECT_EQ(l.ausgabeSchluss, "FREQUENCY : 15");
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(Mitlesen, NurWasAmEndeAlsAusgabeDastehtZaehlt) {
  // What was read while the kernel ran counts only as far as the file named "a.out" at the end
  // holds it: replaced by another file, cut and written anew shorter, replaced by a link to a
  // file of the user, or no UTF-8 any more, it is read from its start again (or not at all).
  const auto geheim = datei("geheim", " WARNING: GEHEIM\n");
  const std::string vorher = "printf ' WARNING: alt eins\\n WARNING: alt zwei\\n' > a.out\n";
  const struct {
    std::string nachher;
    std::vector<std::string> warnungen;
  } faelle[] = {
      {"printf ' WARNING: neu\\n' > b.out && mv b.out a.out\n", {"WARNING: neu"}},
      {"printf ' WARNING: neu und laenger als das alte\\n WARNING: zwei\\n' > b.out\n"
       "mv b.out a.out\n",
       {"WARNING: neu und laenger als das alte", "WARNING: zwei"}},
      {"printf ' WARNING: kurz\\n' > a.out\n", {"WARNING: kurz"}},
      {"rm a.out && ln -s '" + geheim.string() + "' a.out\n", {"(keine Ausgabe)"}},
      {"ln a.out ../zweiter-name\n", {"(keine Ausgabe)"}},
      {"printf ' WARNING: L\\344nge\\n' >> a.out\n",
       {"WARNING: alt eins", "WARNING: alt zwei", "WARNING: L\u00E4nge"}},
      {"printf ' WARNING: ganz \\303' >> a.out\n",
       {"WARNING: alt eins", "WARNING: alt zwei", "WARNING: ganz \u00C3"}},
  };
  for (const auto& fall : faelle) {
    const auto l = mitHalt(vorher, fall.nachher, 38);
    EXPECT_EQ(gesehen_, 38) << fall.nachher;
    EXPECT_EQ(warnungen(l), fall.warnungen) << fall.nachher;
    EXPECT_EQ(l.ausgabeFehler, std::nullopt) << fall.nachher;
    std::filesystem::remove(tmp().parent_path() / "zweiter-name");
    std::filesystem::remove(tmp() / "zweiter-name");
  }
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ProzessTest, MitgeleseneAusgabeNenntIhreLetzteZeile) {
  // The message of a failed run takes the output's last line that is not empty, however many
  // blank lines follow it and however long it is; in Latin 1 when the output is no UTF-8.
  const struct {
    const char* rumpf;
    std::string meldung;
  } faelle[] = {
      {"printf 'vorn\\nFehler im Deck  \\n' > a.out; yes '' | head -c 20000 >> a.out; exit 3\n",
       "Fehler im Deck"},
      {"printf 'vorn\\n' > a.out; yes x | head -c 30000 | tr -d '\\n' >> a.out; exit 3\n",
       std::string(15000, 'x')},
      {"printf 'Fehler \\344\\r\\n\\r\\n' > a.out; exit 3\n", "Fehler \u00E4"},
      {"printf '\\n\\n' > a.out; exit 3\n", ""},
  };
  for (const auto& fall : faelle) {
    const auto l = Prozess::deckRechnen(skript("schluss", fall.rumpf), {}, "EN\n", 30, Uhr::now(),
                                        Prozess::Lesart::lesen);
    EXPECT_EQ(l.lauf.status, 3) << fall.rumpf;
    ASSERT_TRUE(l.gelesen) << fall.rumpf;
    EXPECT_EQ(Prozess::meldung(l), fall.meldung) << fall.rumpf;
  }
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ProzessTest, DeckLaufOhneAusgabeDatei) {
  // A folder or a pipe in the place of "a.out" is no output either, and never stalls the run.
  for (const char* rumpf : {"exit 4\n", "mkdir a.out\nexit 4\n", "mkfifo a.out\nexit 4\n"}) {
    const auto l = Prozess::deckRechnen(skript("stumm", rumpf), {}, "EN\n", 30);
    EXPECT_EQ(l.lauf.status, 4) << rumpf;
    EXPECT_EQ(l.ausgabe, std::nullopt) << rumpf;
  }
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ProzessTest, AusgabeUeberDerGrenzeWirdMitIhrerGroesseAbgelehnt) {
  // No kernel can write such a file (the file size bound of the run stops it); this one moves in
  // a sparse file made outside, which costs no disk. The runner must not read it into memory.
  const auto gross = tmp().parent_path() / "gross";
  std::ofstream(gross, std::ios::binary).close();
  std::filesystem::resize_file(gross, std::uintmax_t{600} << 20);
  const auto l =
      Prozess::deckRechnen(skript("riesig", "mv '" + gross.string() + "' a.out\n"), {}, "EN\n", 30);
  EXPECT_EQ(l.lauf.status, 0);
  EXPECT_EQ(l.ausgabe, std::nullopt);
  EXPECT_EQ(l.ausgabeFehler, "Die Ausgabe „a.out“ ist mit 600.0 MiB zu groß (höchstens 512.0 MiB)");
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ProzessTest, EndloseAusgabeEndetAnDerDateigrenze) {
  // A kernel that writes without end is stopped at the bound: by SIGXFSZ when it is the writer,
  // or its writer is, and the script goes on. The run ends long before its time limit, with a
  // message instead of the output, and leaves nothing. Under a smaller file size limit of the
  // program that one is the bound. A limit of this process far above the bound only guards the
  // disk should the bound fail.
  const struct {
    const char* rumpf;
    rlim_t grenze;
    const char* mib;
    const char* fehlerText;
  } faelle[] = {
      {"exec yes Ferolith > a.out\n", rlim_t{2} << 30, "512.0 MiB", ""},
      {"yes Ferolith > a.out\necho weiter >&2\n", rlim_t{1} << 20, "1.0 MiB", "weiter\n"},
  };
  for (const auto& fall : faelle) {
    const test::Dateigrenze grenze(fall.grenze);
    const auto l = Prozess::deckRechnen(skript("endlos", fall.rumpf), {}, "EN\n", 120);
    EXPECT_EQ(l.ausgabe, std::nullopt) << fall.rumpf;
    EXPECT_EQ(l.ausgabeFehler,
              std::string("Die Ausgabe „a.out“ wurde zu groß: der Lauf wurde bei ") + fall.mib +
                  " beendet")
        << fall.rumpf;
    EXPECT_FALSE(l.lauf.zeitlimit) << fall.rumpf;
    // The shell may say why its writer ended before the script goes on.
    EXPECT_THAT(l.lauf.fehlerText, EndsWith(fall.fehlerText)) << fall.rumpf;
    EXPECT_THAT(reste(), IsEmpty()) << fall.rumpf;
  }
}

TEST_F(ProzessTest, AusgabeNurAlsEigeneDateiImOrdner) {
  // Links to a file of the user, by name or as a second name, a link to a folder or a pipe:
  // none of it is read as output.
  const auto geheim = datei("geheim", " FREQUENCY : 7\n WARNING: GEHEIM\n");
  for (const std::string& rumpf : std::vector<std::string>{
           "ln -s '" + geheim.string() + "' a.out\n",
           "ln '" + geheim.string() + "' a.out\n",
           "ln -s /etc a.out\n",
           "mkfifo ../fifo-x && ln -s \"$PWD/../fifo-x\" a.out\n",
           "ln -s a.out a.out\n",
       }) {
    const auto l = Prozess::deckRechnen(skript("link", rumpf), {}, "EN\n", 30);
    EXPECT_EQ(l.ausgabe, std::nullopt) << rumpf;
    EXPECT_EQ(l.ausgabeFehler, std::nullopt) << rumpf;
    EXPECT_EQ(Prozess::meldung(l).find("GEHEIM"), std::string::npos) << rumpf;
  }
  std::filesystem::remove(tmp() / "fifo-x");
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ProzessTest, NachkommenAusserhalbDerGruppeEndenMitDemLauf) {
  // Helpers that leave the kernel's process group and session, directly or through a parent
  // that ends at once, keep writing into the folder: the run ends them, and the folder goes.
  // Each helper writes its process id beside the folder (under a temporary name first, so the
  // whole number is there once the name is), and the kernel waits for it before it ends.
  const std::string pidSchreiben = "echo $$ > ../pid.neu && mv ../pid.neu ../pid; ";
  const std::string warten = test::warteAufDatei("../pid");
  const struct {
    const char* name;
    std::string rumpf;
  } faelle[] = {
      {"setsid", "setsid sh -c '" + pidSchreiben +
                     "while :; do echo x >> spur; sleep 0.05; done' &\n" + warten},
      {"doppelt", "(setsid sh -c '" + pidSchreiben + "exec sleep 60' &)\n" + warten},
      {"stumm", "setsid sh -c '" + pidSchreiben +
                    "while :; do echo x >> spur; sleep 0.05; done' "
                    "</dev/null >/dev/null 2>&1 &\n" +
                    warten + "exit 0\n"},
  };
  for (const auto& fall : faelle) {
    const auto beginn = Uhr::now();
    const auto l = Prozess::deckRechnen(skript(fall.name, fall.rumpf), {}, "EN\n", 120);
    EXPECT_LT(sekundenSeit(beginn), 60) << fall.name;
    std::vector<int> pids;
    if (std::filesystem::exists(tmp() / "pid")) {
      std::ifstream datei(tmp() / "pid");
      for (int pid; datei >> pid;) pids.push_back(pid);
      std::filesystem::remove(tmp() / "pid");
    }
    ASSERT_EQ(pids.size(), 1u) << fall.name << ": " << l.lauf.fehlerText;
    EXPECT_TRUE(test::prozessVerschwindet(pids[0])) << fall.name;
    EXPECT_EQ(l.ordnerFehler, std::nullopt) << fall.name;
    EXPECT_THAT(prozesseImTmp(), IsEmpty()) << fall.name;
    EXPECT_THAT(reste(), IsEmpty()) << fall.name;
  }
}

TEST_F(ProzessTest, OrdnerOhneRechteWirdEntferntUndEinBleibenderGemeldet) {
  const auto ohneRechte = Prozess::deckRechnen(
      skript("zu", "mkdir -p x/y && touch x/y/z && chmod 0 x/y x\n"), {}, "EN\n", 30);
  EXPECT_EQ(ohneRechte.ordnerFehler, std::nullopt);
  EXPECT_THAT(reste(), IsEmpty());

  // A file that not even its owner may remove: as root made immutable, otherwise the
  // temporary folder around the working folder made read-only.
  const auto l =
      Prozess::deckRechnen(skript("fest",
                                  "if [ \"$(id -u)\" = 0 ]; then touch fest && chattr +i fest; "
                                  "else chmod 555 ..; fi\n"),
                           {}, "EN\n", 30);
  const auto bleibt = reste();
  for (const auto& name : bleibt) {
    ::chmod(tmp().c_str(), 0700);
    std::system(("chattr -i '" + (tmp() / name / "fest").string() + "' 2>/dev/null").c_str());
  }
  if (bleibt.empty()) GTEST_SKIP() << "hier laesst sich kein Ordner festhalten";
  ASSERT_TRUE(l.ordnerFehler);
  EXPECT_THAT(*l.ordnerFehler, HasSubstr("Der Arbeitsordner " + (tmp() / bleibt[0]).string() +
                                         " ließ sich nicht entfernen: "));
  EXPECT_EQ(Prozess::mitOrdnerFehler(l, "Fehler"), "Fehler; " + *l.ordnerFehler);
}

TEST_F(ProzessTest, ZeitlimitZaehltAbDemAuftrag) {
  // What came before the program (rewrites, the ASCII form) used the time already: a run asked
  // for a minute ago under a limit of thirty seconds ends at once at its limit, not thirty
  // seconds on; the program, which could only be killed, is not started at all.
  const auto spur = tmp().parent_path() / "spur";
  const auto beginn = Uhr::now() - std::chrono::seconds(60);
  const auto start = Uhr::now();
  const auto l = Prozess::deckRechnen(
      skript("lang", "touch '" + spur.string() + "'\nexec sleep 120\n"), {}, "EN\n", 30, beginn);
  EXPECT_LT(sekundenSeit(start), 20);
  EXPECT_EQ(l.lauf.status, SIGKILL);
  EXPECT_TRUE(l.lauf.durchSignal);
  EXPECT_EQ(l.lauf.zeitlimit, 30.0);
  EXPECT_EQ(Prozess::meldung(l), "Zeitlimit 30 s überschritten");
  EXPECT_GE(l.sekundenSeitBeginn(), 60);
  EXPECT_FALSE(std::filesystem::exists(spur));
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ProzessTest, DeckLaufRaeumtAuchBeimStartfehlerAuf) {
  EXPECT_THROW(Prozess::deckRechnen(tmp() / "fehlt", {}, "EN\n", 30), std::system_error);
  EXPECT_THAT(reste(), IsEmpty());
}

}  // namespace
}  // namespace ferolith
