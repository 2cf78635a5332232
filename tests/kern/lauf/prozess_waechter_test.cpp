// The watcher of a kernel run seen from the runner: killed from outside during a run, the run
// ends with a message and leaves nothing, its kernel's whole group killed; killed together with
// the runner, its kernel dies with it all the same; a request that finds it gone is dropped, and
// none can end this process with SIGPIPE, even at that signal's default action; after the
// release no request goes anywhere.
#include "kern/lauf/prozess_waechter.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <vector>

#include "kern/lauf/prozess.hpp"
#include "kern/lauf/rechenkern.hpp"
#include "kernskripte.hpp"

extern char** environ;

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
  // A kernel that writes its pid beside the temporary folder and sleeps for `sekunden`.
  fs::path schlaefer(int sekunden = 60) const {
    return skript("schlaefer",
                  "echo $$ > ../../kern.pid.neu && mv ../../kern.pid.neu ../../kern.pid\n"
                  "exec sleep " +
                      std::to_string(sekunden) + "\n");
  }

  // A kernel with a second process in its group, a helper that outlives it unless the group is
  // killed; each writes its pid beside the temporary folder.
  fs::path mitHelfer() const {
    return skript("helfer",
                  "sleep 300 &\n"
                  "echo $! > ../../helfer.pid.neu && mv ../../helfer.pid.neu ../../helfer.pid\n"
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
  // ends at once with the message; the kernel dies with its watcher, the helper in its group
  // with the group, the folder goes, and this process, with SIGPIPE at its default, lives on.
  const SigpipeWieVorgegeben sigpipe;
  const auto programm = mitHelfer();
  auto lauf = std::async(std::launch::async, [&programm]() -> std::string {
    try {
      Prozess::deckRechnen(programm, {}, "EN\n", Prozess::standardZeitlimit);
      return "kein Fehler";
    } catch (const KernFehler& e) {
      return e.what();
    }
  });
  const pid_t kern = kernPid();
  const pid_t helfer = pidAus("helfer.pid");
  ASSERT_GT(kern, 0);
  ASSERT_GT(helfer, 0);
  const pid_t waechter = waechterVon(kern);
  ASSERT_GT(waechter, 0);
  ASSERT_EQ(::kill(waechter, SIGKILL), 0);

  ASSERT_EQ(lauf.wait_for(test::grosszuegig), std::future_status::ready);
  EXPECT_EQ(lauf.get(), "Die Überwachung des Laufs endete unerwartet");
  EXPECT_TRUE(test::prozessVerschwindet(kern));
  const bool helferFort = test::prozessVerschwindet(helfer);
  if (!helferFort) ::kill(helfer, SIGKILL);
  EXPECT_TRUE(helferFort);
  EXPECT_TRUE(test::warteBis([&] { return prozesseImTmp().empty(); }));
  EXPECT_THAT(reste(), IsEmpty());
  // The next run works as ever.
  EXPECT_EQ(Prozess::deckRechnen(skript("kurz", "exit 3\n"), {}, "EN\n", 30).lauf.status, 3);
  EXPECT_THAT(reste(), IsEmpty());
}

// What a test started outside of any run's control, killed when the value ends, so that a check
// that fails on the way leaves no process behind: the runner program, a child of this process
// and reaped here, and the watcher and the kernel while they live.
struct Zurueckgelassen {
  pid_t laeufer = -1;
  std::vector<pid_t> prozesse;

  Zurueckgelassen() = default;
  Zurueckgelassen(const Zurueckgelassen&) = delete;
  Zurueckgelassen& operator=(const Zurueckgelassen&) = delete;
  ~Zurueckgelassen() {
    for (const pid_t pid : prozesse)
      if (pid > 0 && test::prozessLebt(pid)) ::kill(pid, SIGKILL);
    if (laeufer <= 0) return;
    ::kill(laeufer, SIGKILL);
    ::waitpid(laeufer, nullptr, 0);
  }
};

TEST_F(ProzessWaechterTest, KernStirbtMitWaechterUndLaeufer) {
  // The runner and the watcher killed at once (the OOM killer, or kill -9 of both): no one is
  // left to end the kernel but the system, through the signal the watcher has its kernel get at
  // its death. Both are stopped first, so that neither can end the kernel on the other's end.
  Zurueckgelassen reste;
  const std::string helfer = FEROLITH_KERN_HELFER, programm = schlaefer(600).string();
  char* argv[] = {const_cast<char*>(helfer.c_str()), const_cast<char*>(programm.c_str()), nullptr};
  ASSERT_EQ(::posix_spawn(&reste.laeufer, argv[0], nullptr, nullptr, argv, environ), 0);
  const pid_t kern = kernPid();
  ASSERT_GT(kern, 0);
  reste.prozesse.push_back(kern);
  const pid_t waechter = waechterVon(kern);
  ASSERT_GT(waechter, 0);
  reste.prozesse.push_back(waechter);
  const auto waechterStand = test::prozessStand(waechter);
  ASSERT_TRUE(waechterStand);
  ASSERT_EQ(waechterStand->eltern, reste.laeufer);

  for (const pid_t pid : {reste.laeufer, waechter}) {
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    ASSERT_TRUE(test::warteBis([pid] {
      const auto stand = test::prozessStand(pid);
      return stand && stand->zustand == 'T';
    }));
  }
  ASSERT_TRUE(test::prozessLebt(kern));
  ASSERT_EQ(::kill(waechter, SIGKILL), 0);
  ASSERT_EQ(::kill(reste.laeufer, SIGKILL), 0);

  EXPECT_TRUE(test::prozessVerschwindet(kern));
  int status = 0;
  ASSERT_EQ(::waitpid(reste.laeufer, &status, 0), reste.laeufer);
  reste.laeufer = -1;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

TEST_F(ProzessWaechterTest, AnfragenAnEinenWaechterDerFortIstBleibenFolgenlos) {
  // Requests at a watcher that is gone: killed during the run, or killed after its end report,
  // so that even the release finds nobody. Neither ends this process with SIGPIPE, even at that
  // signal's default action, and the run learns of a killed watcher from its reports.
  const SigpipeWieVorgegeben sigpipe;
  for (const bool imLauf : {true, false}) {
    SCOPED_TRACE(imLauf ? "getoetet im Lauf" : "getoetet vor der Freigabe");
    const auto ordner = Prozess::arbeitsordner();
    int fehler[2];
    ASSERT_EQ(::pipe2(fehler, O_CLOEXEC), 0);
    const Deskriptor fehlerLesen(fehler[0]);
    Deskriptor fehlerSchreiben(fehler[1]);
    // The short program leaves the pid of its parent, the watcher, beside the temporary folder.
    const auto kurz = skript("kurz",
                             "echo $PPID > ../../waechter.pid.neu\n"
                             "mv ../../waechter.pid.neu ../../waechter.pid\nexit 4\n");
    Prozess::Waechter waechter(imLauf ? schlaefer() : kurz, {}, ordner.pfad(),
                               fehlerSchreiben.fd());
    fehlerSchreiben.schliessen();
    waechter.startLesen();

    pid_t waechterPid = -1;
    if (imLauf) {
      const pid_t kern = kernPid();
      ASSERT_GT(kern, 0);
      waechterPid = waechterVon(kern);
    } else {
      EXPECT_EQ(waechter.ernten(), 4);
      EXPECT_FALSE(waechter.verloren());
      EXPECT_FALSE(waechter.durchSignal());
      waechterPid = pidAus("waechter.pid");
    }
    ASSERT_GT(waechterPid, 0);
    ASSERT_EQ(::kill(waechterPid, SIGKILL), 0);
    // A child of this process: it stays a zombie until the value reaps it, its socket closed.
    ASSERT_TRUE(test::warteBis([&] {
      const auto stand = test::prozessStand(waechterPid);
      return stand && stand->zustand == 'Z';
    }));
    EXPECT_TRUE(waechter.beenden());
    EXPECT_TRUE(waechter.toeten());
    if (imLauf) {
      EXPECT_EQ(waechter.ernten(), -1);
      EXPECT_TRUE(waechter.verloren());
    } else {
      waechter.freigeben();
    }
  }
  EXPECT_TRUE(test::warteBis([&] { return prozesseImTmp().empty(); }));
}

TEST_F(ProzessWaechterTest, NachDerFreigabeErreichtKeineAnfrageDenKanal) {
  // The released socket's number goes to the next descriptor opened, at once, which may be the
  // socket of another run: a request after the release must reach nothing.
  const auto ordner = Prozess::arbeitsordner();
  auto [fehlerLesen, fehlerSchreiben] = Prozess::rohr();
  Prozess::Waechter waechter(skript("kurz", "exit 0\n"), {}, ordner.pfad(), fehlerSchreiben.fd());
  fehlerSchreiben.schliessen();
  waechter.startLesen();
  EXPECT_EQ(waechter.ernten(), 0);
  const int nummer = waechter.steuerFd();
  ASSERT_GE(nummer, 0);
  waechter.freigeben();
  // A socket of another run, on that number.
  int anderer[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, anderer), 0);
  ASSERT_EQ(::dup3(anderer[0], nummer, O_CLOEXEC), nummer);
  if (anderer[0] != nummer) ::close(anderer[0]);
  const Deskriptor fremd(nummer), gegenstelle(anderer[1]);
  EXPECT_TRUE(waechter.beenden());
  EXPECT_TRUE(waechter.toeten());
  char anfrage = 0;
  EXPECT_EQ(::recv(gegenstelle.fd(), &anfrage, 1, MSG_DONTWAIT), -1) << anfrage;
  EXPECT_EQ(errno, EAGAIN);
}

}  // namespace
}  // namespace ferolith
