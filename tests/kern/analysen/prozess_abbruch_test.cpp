// Aborting kernel runs from outside: a job that is superseded stops its token, and every run
// under it, on its own thread or in the pieces of a parallel sweep, ends at once with its
// processes and its working folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <future>
#include <stop_token>
#include <thread>

#include "kern/analysen/analyse.hpp"
#include "kern/lauf/externer_kern.hpp"
#include "kern/lauf/parallel.hpp"
#include "kern/lauf/prozess.hpp"
#include "kern/modell/beispiele.hpp"
#include "kernskripte.hpp"

namespace ferolith {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;
using Uhr = std::chrono::steady_clock;

// A kernel that computes for half a minute, deaf to SIGTERM, and leaves a helper in a session of
// its own: an abort that waited for either, or only asked them to end, would be seen at once.
constexpr const char* langerKern =
    "trap '' TERM\n"
    "setsid sh -c 'exec sleep 30' </dev/null >/dev/null 2>&1 &\n"
    "exec sleep 30\n";

// Far below the 30 s of the kernel, with the margin of a busy two-core machine.
constexpr auto abbruchFrist = 10s;

class AbbruchTest : public test::KernUmgebung {
 protected:
  // A run of `programm` on a thread of its own under `quelle`'s token: whether it was aborted.
  static std::future<std::string> abbrechbarerLauf(std::stop_source& quelle,
                                                   const std::filesystem::path& programm) {
    return std::async(std::launch::async, [&quelle, programm]() -> std::string {
      const Prozess::AbbruchBereich bereich(quelle.get_token());
      try {
        Prozess::deckRechnen(programm, {}, "EN\n", Prozess::standardZeitlimit);
        return "nicht abgebrochen";
      } catch (const Prozess::Abgebrochen&) {
        return "abgebrochen";
      }
    });
  }

  bool laufenBereits(std::size_t anzahl) const {
    return test::warteBis([&] { return prozesseImTmp().size() >= anzahl; });
  }
  bool keinerMehr() const {
    return test::warteBis([&] { return prozesseImTmp().empty(); });
  }

  // Runs `arbeit` on a thread of its own under an abort scope, stops the token once `prozesse`
  // processes of the run exist, and gives how long the work took from there to its end, and
  // whether it threw `Abgebrochen`.
  template <typename Arbeit>
  std::pair<Uhr::duration, bool> abbrechenBeiLauf(std::size_t prozesse, Arbeit arbeit) {
    std::stop_source quelle;
    auto ergebnis = std::async(std::launch::async, [&quelle, arbeit] {
      const Prozess::AbbruchBereich bereich(quelle.get_token());
      try {
        arbeit();
      } catch (const Prozess::Abgebrochen& e) {
        EXPECT_STREQ(e.what(), "Abgebrochen");
        return true;
      }
      return false;
    });
    EXPECT_TRUE(laufenBereits(prozesse));
    const auto beginn = Uhr::now();
    quelle.request_stop();
    const bool abgebrochen = ergebnis.get();
    return {Uhr::now() - beginn, abgebrochen};
  }
};

TEST_F(AbbruchTest, LaufEndetSofortOhneRestUndOrdner) {
  const auto programm = skript("lang", langerKern);
  const auto [dauer, abgebrochen] = abbrechenBeiLauf(
      2, [&] { Prozess::deckRechnen(programm, {}, "EN\n", Prozess::standardZeitlimit); });
  EXPECT_TRUE(abgebrochen);
  EXPECT_LT(dauer, abbruchFrist);
  EXPECT_TRUE(keinerMehr());
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(AbbruchTest, ParallelerFrequenzgangEndetMitAllenStuecken) {
  // Four chunks of a sweep, each a kernel run on a worker thread (as many at once as there are
  // processors): the abort of the caller's scope reaches all of them.
  const ExternerKern kern("lang", "Langer Kern", "rechnet lange", skript("lang", langerKern),
                          {"{ein}", "{aus}"}, false, false, false);
  const Modell modell = Beispiele::yagi();
  const std::size_t gleichzeitig = std::min<std::size_t>(4, prozessorAnzahl());
  const auto [dauer, abgebrochen] = abbrechenBeiLauf(
      2 * gleichzeitig, [&] { Analyse::frequenzgang(modell, kern, 14, 14.3, 4, false, 4); });
  EXPECT_TRUE(abgebrochen);
  EXPECT_LT(dauer, abbruchFrist);
  EXPECT_TRUE(keinerMehr());
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(AbbruchTest, AeussererBereichWirktDurchDenInneren) {
  // The job's scope around a scope of its own: stopping the outer token ends the run too.
  const auto programm = skript("lang", langerKern);
  std::stop_source innen;
  const auto [dauer, abgebrochen] = abbrechenBeiLauf(2, [&] {
    const Prozess::AbbruchBereich bereich(innen.get_token());
    Prozess::deckRechnen(programm, {}, "EN\n", Prozess::standardZeitlimit);
  });
  EXPECT_TRUE(abgebrochen);
  EXPECT_LT(dauer, abbruchFrist);
  EXPECT_FALSE(innen.stop_requested());
  EXPECT_TRUE(keinerMehr());
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(AbbruchTest, UnterGestopptemTokenStartetNichts) {
  // Neither a working folder nor any process, not even the run's watcher: a process that ran
  // would have left its page faults in this process's account of its children.
  const auto spur = tmp().parent_path() / "spur";
  const auto programm = skript("spur", "touch '" + spur.string() + "'\n");
  std::stop_source quelle;
  quelle.request_stop();
  const Prozess::AbbruchBereich bereich(quelle.get_token());
  const auto ordner = Prozess::arbeitsordner();
  rusage vorher{};
  ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &vorher), 0);
  EXPECT_THROW(Prozess::deckRechnen(programm, {}, "EN\n", 30), Prozess::Abgebrochen);
  EXPECT_THROW(Prozess::ausfuehren(programm, {}, ordner.pfad(), 30), Prozess::Abgebrochen);
  rusage nachher{};
  ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &nachher), 0);
  EXPECT_EQ(nachher.ru_minflt, vorher.ru_minflt);
  EXPECT_FALSE(std::filesystem::exists(spur));
  EXPECT_EQ(reste().size(), 1u);
}

TEST_F(AbbruchTest, StoppWartetNichtAufEinenHaengendenStartUndBeendetIhn) {
  // The program's exec hangs, as on a hung network mount (held here by a lease on the file). The
  // stop returns at once, as it must on the GUI thread, and the run ends at once, its start
  // still held: the program never runs, and nothing is left.
  const auto spur = tmp().parent_path() / "spur";
  const auto programm = skript("haengt", "touch '" + spur.string() + "'\nexec sleep 300\n");
  test::Startsperre sperre(programm);
  if (!sperre.gesetzt()) GTEST_SKIP() << test::keineStartsperre;
  std::stop_source quelle;
  auto lauf = abbrechbarerLauf(quelle, programm);
  ASSERT_TRUE(sperre.erreicht());
  auto stopp = std::async(std::launch::async, [&quelle] { quelle.request_stop(); });
  EXPECT_EQ(stopp.wait_for(test::grosszuegig), std::future_status::ready);
  EXPECT_EQ(lauf.wait_for(test::grosszuegig), std::future_status::ready);
  sperre.aufheben();
  EXPECT_EQ(lauf.get(), "abgebrochen");
  EXPECT_TRUE(keinerMehr());
  EXPECT_FALSE(std::filesystem::exists(spur));
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(AbbruchTest, StoppVorDemStartberichtNimmtMitWasDasProgrammStartete) {
  // The program gets through its exec and starts a helper in its group before its watcher can
  // report the start (the watcher is held here with SIGSTOP, as a busy machine may hold it), and
  // the stop comes just then. The helper goes with the run: a stop that killed the watcher
  // instead of asking it would leave the helper to run on, orphaned, out of every reach.
  const auto helferPid = tmp().parent_path() / "helfer.pid";
  const auto programm = skript("startet",
                               "sleep 300 &\n"
                               "echo $! > ../../helfer.pid.neu && mv ../../helfer.pid.neu "
                               "../../helfer.pid\n"
                               "exec sleep 300\n");
  test::Startsperre sperre(programm);
  if (!sperre.gesetzt()) GTEST_SKIP() << test::keineStartsperre;
  std::stop_source quelle;
  auto lauf = abbrechbarerLauf(quelle, programm);
  // The program's process waits in its exec, in the working folder; its parent is the watcher.
  ASSERT_TRUE(sperre.erreicht());
  const auto imExec = prozesseImTmp();
  ASSERT_EQ(imExec.size(), 1u);
  const auto stand = test::prozessStand(imExec.front());
  ASSERT_TRUE(stand);
  const int waechter = stand->eltern;
  ASSERT_EQ(::kill(waechter, SIGSTOP), 0);
  ASSERT_TRUE(test::warteBis([&] {
    const auto w = test::prozessStand(waechter);
    return w && w->zustand == 'T';
  }));
  sperre.aufheben();
  ASSERT_TRUE(test::warteBis([&] { return std::filesystem::exists(helferPid); }));
  int helfer = -1;
  std::ifstream(helferPid) >> helfer;
  ASSERT_GT(helfer, 0);

  quelle.request_stop();
  ASSERT_EQ(::kill(waechter, SIGCONT), 0);
  ASSERT_EQ(lauf.wait_for(test::grosszuegig), std::future_status::ready);
  EXPECT_EQ(lauf.get(), "abgebrochen");
  EXPECT_TRUE(test::prozessVerschwindet(helfer));
  EXPECT_TRUE(keinerMehr());
  EXPECT_THAT(reste(), IsEmpty());
  if (test::prozessStand(helfer)) ::kill(helfer, SIGKILL);
}

TEST_F(AbbruchTest, AusserhalbDesBereichsLaeuftAllesWieImmer) {
  // A stopped token of an ended scope, or of another thread, touches no run.
  const auto programm = skript("kurz", "echo fertig >&2\n");
  std::stop_source quelle;
  { const Prozess::AbbruchBereich bereich(quelle.get_token()); }
  std::stop_source fremd;
  std::jthread anderer([&fremd] {
    const Prozess::AbbruchBereich bereich(fremd.get_token());
    fremd.request_stop();
  });
  anderer.join();
  quelle.request_stop();
  const auto l = Prozess::deckRechnen(programm, {}, "EN\n", 30);
  EXPECT_EQ(l.lauf.status, 0);
  EXPECT_EQ(l.lauf.fehlerText, "fertig\n");
  EXPECT_FALSE(Prozess::abbruchToken().stop_possible());
}

}  // namespace
}  // namespace ferolith
