// Starting and driving the watcher program of a kernel run (its own code is in
// waechter/ferolith_waechter.cpp). The watcher is started with posix_spawn, not by a fork of
// this program: a fork of a large program with many threads copies its page tables and costs
// copy-on-write faults in every thread afterwards, for each of the many runs of a sweep.
#include "kern/prozess_waechter.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "kern/prozess.hpp"
#include "kern/rechenkern.hpp"
#include "kern/text.hpp"

extern char** environ;

namespace ferolith::Prozess {

namespace {

using Waechterprotokoll::Bericht;

[[noreturn]] void systemFehler(int fehler, const std::string& was) {
  throw std::system_error(fehler, std::generic_category(), was);
}

// Reads exactly `laenge` bytes; false at the end of the pipe or on an error.
bool lesen(int fd, void* daten, size_t laenge) {
  char* rest = static_cast<char*>(daten);
  while (laenge > 0) {
    const ssize_t n = ::read(fd, rest, laenge);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    rest += n;
    laenge -= static_cast<size_t>(n);
  }
  return true;
}

// A request on the socket to the watcher: a watcher that is gone makes it fail with EPIPE
// instead of raising SIGPIPE, whatever this program does with that signal.
ssize_t sendenOhneSignal(int fd, const void* daten, size_t laenge) {
  return ::send(fd, daten, laenge, MSG_NOSIGNAL);
}

void schliessen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The descriptors the watcher gets are put on 2, 3 and 4 by its start; one that is itself among
// 0 to 4 (this program was started with standard channels closed) could be overwritten by
// another's move. Gives `fd`, or a copy above 4 that `kopie` keeps.
int ueberDenKanaelen(int fd, Deskriptor& kopie) {
  if (fd > Waechterprotokoll::berichtFd) return fd;
  kopie = Deskriptor(::fcntl(fd, F_DUPFD_CLOEXEC, Waechterprotokoll::berichtFd + 1));
  if (kopie.fd() < 0) systemFehler(errno, "fcntl");
  return kopie.fd();
}

const std::optional<std::filesystem::path>& waechterProgramm() {
  static const std::optional<std::filesystem::path> pfad = [] {
    std::error_code fehler;
    const auto selbst = std::filesystem::read_symlink("/proc/self/exe", fehler);
    return fehler ? std::nullopt : waechterFinden(selbst.parent_path());
  }();
  return pfad;
}

}  // namespace

std::optional<std::filesystem::path> waechterFinden(const std::filesystem::path& programmOrdner) {
  for (const auto& pfad : {programmOrdner / waechterName,
                           programmOrdner.parent_path() / "share" / "ferolith" / waechterName}) {
    if (ausfuehrbar(pfad)) return pfad;
  }
  return std::nullopt;
}

Waechter::Waechter(const std::filesystem::path& programm, const std::vector<std::string>& argumente,
                   const std::filesystem::path& ordner, int fehlerSchreibEnde) {
  const auto& waechter = waechterProgramm();
  if (!waechter) {
    std::error_code fehler;
    const auto selbst = std::filesystem::read_symlink("/proc/self/exe", fehler).parent_path();
    throw KernFehler(formatiert(
        "Kein Kern lässt sich starten: das Hilfsprogramm „%s“ fehlt (gesucht in %s und %s)",
        waechterName, selbst.c_str(), (selbst.parent_path() / "share" / "ferolith").c_str()));
  }
  // The program path is resolved after the change of directory: make it absolute first.
  std::vector<std::string> texte{waechter->string(), ordner.string(),
                                 std::filesystem::absolute(programm).string()};
  texte.insert(texte.end(), argumente.begin(), argumente.end());
  std::vector<char*> argv;
  for (auto& t : texte) argv.push_back(t.data());
  argv.push_back(nullptr);

  // Close-on-exec, so that programs started by other threads meanwhile do not inherit them.
  int steuer[2];
  int bericht[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, steuer) != 0)
    systemFehler(errno, "socketpair");
  Deskriptor steuerLesen(steuer[0]), steuerSchreiben(steuer[1]);
  if (::pipe2(bericht, O_CLOEXEC) != 0) systemFehler(errno, "pipe2");
  Deskriptor berichtLesen(bericht[0]), berichtSchreiben(bericht[1]);
  Deskriptor kopien[3];
  const int fehlerFd = ueberDenKanaelen(fehlerSchreibEnde, kopien[0]);
  const int steuerFd = ueberDenKanaelen(steuerLesen.fd(), kopien[1]);
  const int berichtFd = ueberDenKanaelen(berichtSchreiben.fd(), kopien[2]);

  posix_spawn_file_actions_t aktionen;
  posix_spawnattr_t eigenschaften;
  if (const int fehler = ::posix_spawn_file_actions_init(&aktionen)) systemFehler(fehler, "spawn");
  if (const int fehler = ::posix_spawnattr_init(&eigenschaften)) {
    ::posix_spawn_file_actions_destroy(&aktionen);
    systemFehler(fehler, "spawn");
  }
  sigset_t keine, alle;
  sigemptyset(&keine);
  sigfillset(&alle);
  int fehler =
      ::posix_spawn_file_actions_addopen(&aktionen, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (fehler == 0) fehler = ::posix_spawn_file_actions_adddup2(&aktionen, fehlerFd, STDERR_FILENO);
  if (fehler == 0)
    fehler = ::posix_spawn_file_actions_adddup2(&aktionen, steuerFd, Waechterprotokoll::steuerFd);
  if (fehler == 0)
    fehler = ::posix_spawn_file_actions_adddup2(&aktionen, berichtFd, Waechterprotokoll::berichtFd);
  if (fehler == 0)
    fehler =
        ::posix_spawn_file_actions_addclosefrom_np(&aktionen, Waechterprotokoll::berichtFd + 1);
  // A process group of its own: a kill of this program's group must not reach the watcher,
  // which has to outlive it to clean up. Not a session of its own: where the scheduler groups
  // by session, every run would get the share of a whole desktop session and crowd out the
  // user's other programs. Every signal at its default and none blocked.
  if (fehler == 0)
    fehler = ::posix_spawnattr_setflags(
        &eigenschaften, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  if (fehler == 0) fehler = ::posix_spawnattr_setpgroup(&eigenschaften, 0);
  if (fehler == 0) fehler = ::posix_spawnattr_setsigdefault(&eigenschaften, &alle);
  if (fehler == 0) fehler = ::posix_spawnattr_setsigmask(&eigenschaften, &keine);
  pid_t pid = -1;
  if (fehler == 0)
    fehler = ::posix_spawn(&pid, argv[0], &aktionen, &eigenschaften, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&aktionen);
  ::posix_spawnattr_destroy(&eigenschaften);
  if (fehler != 0) {
    throw KernFehler(formatiert("Das Hilfsprogramm „%s“ ließ sich nicht starten: %s",
                                waechter->c_str(),
                                std::generic_category().message(fehler).c_str()));
  }
  waechter_ = pid;
  steuer_ = steuerSchreiben.abgeben();
  bericht_ = berichtLesen.abgeben();
  // Only the watcher holds its ends now, so that its exit shows here as the end of the pipe.
  steuerLesen = Deskriptor();
  berichtSchreiben = Deskriptor();
  for (Deskriptor& kopie : kopien) kopie = Deskriptor();

  Bericht start;
  const bool gestartet = lesen(bericht_, &start, sizeof start);
  if (gestartet) programm_ = start.programm;
  if (gestartet && start.wert == 0) return;
  // The kernel, if it was started at all, dies with its watcher.
  geerntet_ = true;
  steuerSchliessen();
  warten();
  if (!gestartet) throw KernFehler(waechterVerloren);
  systemFehler(start.wert, programm.string());
}

Waechter::~Waechter() {
  if (waechter_ < 0) return;
  if (!geerntet_) {
    toeten();
    ernten();
  }
  // Without the release the watcher takes the end of the control socket as the runner gone, and
  // removes the folder before it ends.
  steuerSchliessen();
  warten();
}

void Waechter::anfragen(char anfrage, bool letzte) const {
  const std::scoped_lock sperre(steuerSperre_);
  if (steuer_ < 0) return;
  // A watcher that is gone needs no request: killed, it took the kernel with it, and the
  // runner learns of its end from the report pipe; ended after the release, it is done.
  ganzSchreiben(steuer_, &anfrage, 1, sendenOhneSignal);
  if (letzte) schliessen(steuer_);
}

void Waechter::steuerSchliessen() {
  const std::scoped_lock sperre(steuerSperre_);
  schliessen(steuer_);
}

void Waechter::beenden() const { anfragen(Waechterprotokoll::beenden); }
void Waechter::toeten() const { anfragen(Waechterprotokoll::toeten); }

int Waechter::ernten() {
  if (geerntet_) return status_;
  Bericht ende;
  if (lesen(bericht_, &ende, sizeof ende)) {
    berichtet_ = true;
    status_ = ende.wert;
    durchSignal_ = ende.durchSignal;
  }
  // A watcher killed from outside leaves the program to itself, which dies with it; what is
  // left of its group goes too.
  if (!berichtet_ && programm_ > 0) ::kill(-programm_, SIGKILL);
  geerntet_ = true;
  return status_;
}

void Waechter::freigeben() {
  if (waechter_ < 0) return;
  // The watcher ends at once on the release: a request of another thread after it (an abort
  // that comes just now) would find it gone, so none is sent.
  anfragen(Waechterprotokoll::freigeben, true);
  warten();
}

void Waechter::warten() {
  // The watcher closes its end when it exits.
  char rest;
  while (lesen(bericht_, &rest, 1)) {
  }
  schliessen(bericht_);
  while (::waitpid(waechter_, nullptr, 0) < 0 && errno == EINTR) {
  }
  waechter_ = -1;
}

}  // namespace ferolith::Prozess
