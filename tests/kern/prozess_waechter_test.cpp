// The watcher of a kernel run seen from the runner: killed from outside during a run, the run
// ends with a message and leaves nothing; a request that finds it gone (killed, or ended a moment
// ago after its release) is dropped, and none of it can end this process with SIGPIPE, even at
// that signal's default action. Stops from another thread near the end of many short runs end
// no process either.
#include "kern/prozess_waechter.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <random>
#include <stop_token>
#include <thread>

#include "kern/prozess.hpp"
#include "kern/rechenkern.hpp"
#include "kernskripte.hpp"

namespace ferolith {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// SIGPIPE at its default action while the value lives, as in a program that never touched it:
// a write into a pipe without a reader would end this test process.
class SigpipeWieVorgegeben {
 public:
  SigpipeWieVorgegeben() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGPIPE, &standard, &alt_);
  }
  ~SigpipeWieVorgegeben() { ::sigaction(SIGPIPE, &alt_, nullptr); }
  SigpipeWieVorgegeben(const SigpipeWieVorgegeben&) = delete;
  SigpipeWieVorgegeben& operator=(const SigpipeWieVorgegeben&) = delete;

 private:
  struct sigaction alt_ {};
};

std::string nameVon(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

class ProzessWaechterTest : public test::KernUmgebung {
 protected:
  // A kernel that writes its pid beside the temporary folder and sleeps for a minute.
  fs::path schlaefer() const {
    return skript("schlaefer",
                  "echo $$ > ../../kern.pid.neu && mv ../../kern.pid.neu ../../kern.pid\n"
                  "exec sleep 60\n");
  }

  // The pid a kernel wrote to the file `name` beside the temporary folder, once it has; -1 when
  // it never does.
  pid_t pidAus(const std::string& name) const {
    const auto datei = tmp().parent_path() / name;
    if (!test::warteBis([&] { return fs::exists(datei); })) return -1;
    pid_t pid = -1;
    std::ifstream(datei) >> pid;
    fs::remove(datei);
    return pid;
  }
  pid_t kernPid() const { return pidAus("kern.pid"); }

  // The watcher of a running kernel: its parent, known by its name.
  pid_t waechterVon(pid_t kern) const {
    const auto stand = test::prozessStand(kern);
    const pid_t waechter = stand ? stand->eltern : -1;
    // The name as the system keeps it, cut to 15 bytes.
    EXPECT_EQ(nameVon(waechter), std::string(Prozess::waechterName).substr(0, 15));
    return waechter;
  }
};

TEST_F(ProzessWaechterTest, GetoeteterWaechterBeendetDenLaufMitMeldung) {
  // As the OOM killer or a user might: kill -9 of the watcher while the kernel runs. The run
  // ends at once with the message, the kernel dies with its watcher, the folder goes, and this
  // process, with SIGPIPE at its default, lives on.
  const SigpipeWieVorgegeben sigpipe;
  const auto programm = schlaefer();
  auto lauf = std::async(std::launch::async, [&programm]() -> std::string {
    try {
      Prozess::deckRechnen(programm, {}, "EN\n", Prozess::standardZeitlimit);
      return "kein Fehler";
    } catch (const KernFehler& e) {
      return e.what();
    }
  });
  const pid_t kern = kernPid();
  ASSERT_GT(kern, 0);
  const pid_t waechter = waechterVon(kern);
  ASSERT_GT(waechter, 0);
  ASSERT_EQ(::kill(waechter, SIGKILL), 0);

  ASSERT_EQ(lauf.wait_for(test::grosszuegig), std::future_status::ready);
  EXPECT_EQ(lauf.get(), "Die Überwachung des Laufs endete unerwartet");
  EXPECT_TRUE(test::prozessVerschwindet(kern));
  EXPECT_TRUE(test::warteBis([&] { return prozesseImTmp().empty(); }));
  EXPECT_THAT(reste(), IsEmpty());
  // The next run works as ever.
  EXPECT_EQ(Prozess::deckRechnen(skript("kurz", "exit 3\n"), {}, "EN\n", 30).lauf.status, 3);
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ProzessWaechterTest, AnfragenAnEinenWaechterDerFortIstBleibenFolgenlos) {
  // Requests from several threads at a watcher that is gone: killed during the run, killed after
  // its end report (so that even the release finds nobody), or ended on its release.
  const SigpipeWieVorgegeben sigpipe;
  enum class Fall { getoetetImLauf, getoetetVorDerFreigabe, freigegeben };
  for (const Fall fall : {Fall::getoetetImLauf, Fall::getoetetVorDerFreigabe, Fall::freigegeben}) {
    SCOPED_TRACE(static_cast<int>(fall));
    const auto ordner = Prozess::arbeitsordner();
    int fehler[2];
    ASSERT_EQ(::pipe2(fehler, O_CLOEXEC), 0);
    const Deskriptor fehlerLesen(fehler[0]);
    Deskriptor fehlerSchreiben(fehler[1]);
    const bool imLauf = fall == Fall::getoetetImLauf;
    // The short program leaves the pid of its parent, the watcher, beside the temporary folder.
    const auto kurz = skript("kurz",
                             "echo $PPID > ../../waechter.pid.neu\n"
                             "mv ../../waechter.pid.neu ../../waechter.pid\nexit 4\n");
    Prozess::Waechter waechter(imLauf ? schlaefer() : kurz, {}, ordner.pfad(),
                               fehlerSchreiben.fd());
    fehlerSchreiben.schliessen();

    pid_t waechterPid = -1;
    if (imLauf) {
      const pid_t kern = kernPid();
      ASSERT_GT(kern, 0);
      waechterPid = waechterVon(kern);
    } else {
      EXPECT_EQ(waechter.ernten(), 4);
      EXPECT_FALSE(waechter.verloren());
      EXPECT_FALSE(waechter.durchSignal());
    }
    if (fall == Fall::getoetetVorDerFreigabe) waechterPid = pidAus("waechter.pid");
    if (fall == Fall::freigegeben) waechter.freigeben();
    if (waechterPid > 0) {
      ASSERT_EQ(::kill(waechterPid, SIGKILL), 0);
      // A child of this process: it stays a zombie until the value reaps it.
      ASSERT_TRUE(test::warteBis([&] {
        const auto stand = test::prozessStand(waechterPid);
        return stand && stand->zustand == 'Z';
      }));
    }

    std::vector<std::jthread> fragende;
    for (int t = 0; t < 4; ++t) {
      fragende.emplace_back([&waechter] {
        for (int i = 0; i < 50; ++i) {
          waechter.beenden();
          waechter.toeten();
        }
      });
    }
    fragende.clear();
    if (imLauf) {
      EXPECT_EQ(waechter.ernten(), -1);
      EXPECT_TRUE(waechter.verloren());
    }
    if (fall == Fall::getoetetVorDerFreigabe) waechter.freigeben();
  }
  EXPECT_TRUE(test::warteBis([&] { return prozesseImTmp().empty(); }));
}

TEST_F(ProzessWaechterTest, StoppKurzVorDemEndeVielerLaeufeBeendetNichts) {
  // Eight threads run a short program one run after the other, each run under a token of its
  // own, which another thread stops at a moment around the end of the run (from the lengths of
  // the runs before): just as the program ends, its watcher reports, is released and goes.
  // Every run ends with its status or as aborted; this process, with SIGPIPE at its default,
  // lives; nothing is left.
  const SigpipeWieVorgegeben sigpipe;
  constexpr int threads = 8;
  constexpr int laeufe = 50;
  using Uhr = std::chrono::steady_clock;
  struct Lauf {
    std::stop_source quelle;
    Uhr::time_point beginn;
    bool gestoppt = true;
  };
  const auto programm = skript("wahr", "exit 0\n");
  std::mutex sperre;
  std::vector<Lauf> laufend(threads);
  Uhr::duration dauer = 5ms;  // how long a run takes, from the last ones; guarded by `sperre`
  std::atomic<int> fertig{0}, abgebrochen{0}, aktiv{threads};
  std::vector<std::string> fehler;  // guarded by `sperre`

  std::vector<std::jthread> arbeiter;
  for (int t = 0; t < threads; ++t) {
    arbeiter.emplace_back([&, t] {
      for (int i = 0; i < laeufe; ++i) {
        const std::stop_source quelle;
        const auto beginn = Uhr::now();
        {
          const std::scoped_lock halten(sperre);
          laufend[t] = {quelle, beginn, false};
        }
        const Prozess::AbbruchBereich bereich(quelle.get_token());
        std::optional<std::string> fehlschlag;
        try {
          const auto l = Prozess::deckRechnen(programm, {}, "EN\n", 60);
          if (l.lauf.status == 0) {
            ++fertig;
          } else {
            fehlschlag = "Status " + std::to_string(l.lauf.status);
          }
        } catch (const Prozess::Abgebrochen&) {
          ++abgebrochen;
        } catch (const std::exception& e) {
          fehlschlag = e.what();
        }
        const std::scoped_lock halten(sperre);
        if (fehlschlag) fehler.push_back(*fehlschlag);
        if (!quelle.stop_requested()) dauer = (dauer * 7 + (Uhr::now() - beginn)) / 8;
      }
      --aktiv;
    });
  }
  std::jthread stopper([&] {
    std::minstd_rand zufall(7);
    std::vector<Uhr::duration> ziel(threads);
    while (aktiv > 0) {
      std::this_thread::sleep_for(100us);
      const std::scoped_lock halten(sperre);
      for (int t = 0; t < threads; ++t) {
        Lauf& lauf = laufend[t];
        if (lauf.gestoppt) continue;
        // Between 70 % and 110 % of a run's length: mostly the last moments of a run.
        if (ziel[t] == Uhr::duration::zero()) ziel[t] = dauer * (70 + zufall() % 41) / 100;
        if (Uhr::now() - lauf.beginn < ziel[t]) continue;
        lauf.quelle.request_stop();
        lauf.gestoppt = true;
        ziel[t] = Uhr::duration::zero();
      }
    }
  });
  arbeiter.clear();
  stopper.join();

  EXPECT_THAT(fehler, IsEmpty());
  EXPECT_EQ(fertig + abgebrochen, threads * laeufe);
  EXPECT_GT(abgebrochen, 0);
  EXPECT_TRUE(test::warteBis([&] { return prozesseImTmp().empty(); }));
  EXPECT_THAT(reste(), IsEmpty());
}

}  // namespace
}  // namespace ferolith
