// ferolith-waechter: the watcher of one kernel run, started by the process runner
// (kern/prozess_vertrag.hpp says how they talk). A kernel may start helpers that leave its
// process group (setsid) and outlive it, writing into the working folder and keeping it from
// being removed. Signals to a group cannot reach them, and the runner cannot tell them from
// other processes of the user; the watcher can: as the subreaper of the run, every orphan below
// it becomes its child. It sits in a process group of its own, so that it outlives a program killed
// with its whole process group, and then ends the run and removes its folder.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "kern/grund/deskriptor.hpp"
#include "kern/grund/ordner_entfernen.hpp"
#include "kern/lauf/prozess_vertrag.hpp"

namespace {

namespace P = ferolith::Prozess::Waechterprotokoll;
using ferolith::ganzSchreiben;

// How long the watcher keeps killing what is left below it; a process stuck in the kernel
// (uninterruptible sleep) may outlast any signal, and the run must end all the same.
constexpr long aufraeumenMillisekunden = 5000;

long millisekundenJetzt() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1'000'000;
}

// What a terminal or a session sends to a whole group, and a closed pipe: the watcher ignores
// them, it must live to clean up. The kernel gets them back at their default.
constexpr int ignoriert[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU};

void signaleSetzen(void (*handler)(int)) {
  struct sigaction aktion {};
  aktion.sa_handler = handler;
  sigemptyset(&aktion.sa_mask);
  for (const int s : ignoriert) ::sigaction(s, &aktion, nullptr);
}

void schliessenAb(unsigned von) {
  if (::syscall(SYS_close_range, von, ~0U, 0) == 0) return;
  for (int fd = static_cast<int>(von); fd < 65536; ++fd) ::close(fd);
}

// The kernel's process: its own group, the working folder as current directory, standard output
// and error as the watcher got them, nothing else open, no file larger than the runner reads.
// Killed when the watcher dies, so that not even a killed watcher leaves it running.
[[noreturn]] void programmStarten(char** argv, const char* ordner, pid_t waechter,
                                  int execMeldung) {
  int fehler = 0;
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0 || ::getppid() != waechter) fehler = ESRCH;
  signaleSetzen(SIG_DFL);
  ::setpgid(0, 0);
  // Soft and hard limit alike, so that the kernel cannot raise it again.
  const auto grenze = static_cast<rlim_t>(ferolith::Prozess::dateiGrenze());
  const rlimit dateien{grenze, grenze};
  if (fehler == 0 && ::setrlimit(RLIMIT_FSIZE, &dateien) != 0) fehler = errno;
  if (fehler == 0 && ::chdir(ordner) != 0) fehler = errno;
  if (fehler == 0) {
    ::close(P::steuerFd);
    ::close(P::berichtFd);
    ::execv(argv[0], argv);
    fehler = errno;
  }
  ganzSchreiben(execMeldung, &fehler, sizeof fehler);
  ::_exit(127);
}

// The end report of a program reaped with status `roh`.
P::Bericht endeVon(pid_t programm, int roh) {
  if (WIFSIGNALED(roh)) return {WTERMSIG(roh), programm, true};
  return {WEXITSTATUS(roh), programm, false};
}

// What reading the runner's requests found.
enum class Steuerung {
  offen,   // requests read (or none yet)
  ende,    // the control socket has ended: the runner is gone (its last holder closed it)
  fehler,  // the socket cannot be read: no sign of the runner's end, and no reason to end a run
};

Steuerung anfragenLesen(pid_t programm, bool& freigegeben) {
  char anfragen[64];
  const ssize_t n = ::read(P::steuerFd, anfragen, sizeof anfragen);
  if (n == 0) return Steuerung::ende;
  if (n < 0) return errno == EINTR || errno == EAGAIN ? Steuerung::offen : Steuerung::fehler;
  for (ssize_t i = 0; i < n; ++i) {
    if (anfragen[i] == P::freigeben) freigegeben = true;
    if (programm <= 0) continue;
    if (anfragen[i] == P::beenden) ::kill(-programm, SIGTERM);
    if (anfragen[i] == P::toeten) ::kill(-programm, SIGKILL);
  }
  return Steuerung::offen;
}

// Waits for the end of the program's exec: 0 when it went through (or the program died in it),
// else the error of the exec. The runner's requests that come meanwhile go to the program's group
// as they would later: SIGTERM ends even an exec that hangs (from a hung network mount), the
// program's signals being at their default by then. SIGKILL, or the runner's end, ends the run
// there: whatever the program started in the moment it ran goes with the rest below the watcher,
// and the start is reported as ECANCELED. So the runner never has to kill the watcher to end a
// start, which would leave behind what the program started before the watcher could report it.
int startAbwarten(pid_t programm, int execMeldung, bool& verlassen) {
  bool abgebrochen = false;
  bool steuerOffen = true;
  for (;;) {
    pollfd beobachtet[2] = {{execMeldung, POLLIN, 0}, {steuerOffen ? P::steuerFd : -1, POLLIN, 0}};
    ::poll(beobachtet, 2, -1);
    if (beobachtet[1].revents != 0) {
      char anfragen[64];
      const ssize_t n = ::read(P::steuerFd, anfragen, sizeof anfragen);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // A socket that cannot be read gives no sign of the runner's end: it is no longer looked
      // at, and neither is the one that ended.
      steuerOffen = n > 0;
      verlassen = n == 0;
      abgebrochen = abgebrochen || n == 0;
      for (ssize_t i = 0; i < n; ++i) {
        if (anfragen[i] == P::beenden) ::kill(-programm, SIGTERM);
        if (anfragen[i] == P::toeten) abgebrochen = true;
      }
      if (abgebrochen) ::kill(-programm, SIGKILL);
    }
    if (beobachtet[0].revents == 0) continue;
    int fehler = 0;
    const ssize_t n = ::read(execMeldung, &fehler, sizeof fehler);
    if (n < 0 && errno == EINTR) continue;
    if (abgebrochen) return ECANCELED;
    return n == static_cast<ssize_t>(sizeof fehler) ? fehler : 0;
  }
}

// Waits for the end of the program, passing the runner's requests on to its group, and reaps
// it; gives its end report. When the runner goes away, the group is killed at once. The group is
// killed before the reaping: while the ended program is not reaped, its group id cannot pass
// to another process.
P::Bericht programmAbwarten(pid_t programm, bool& verlassen) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, programm, 0));
  bool freigegeben = false;
  bool steuerOffen = true;
  for (;;) {
    pollfd beobachtet[2] = {{steuerOffen ? P::steuerFd : -1, POLLIN, 0}, {pidfd, POLLIN, 0}};
    // Without pidfd (kernels before 5.3) the end is looked for every 20 ms.
    ::poll(beobachtet, 2, pidfd >= 0 ? -1 : 20);
    if (beobachtet[0].revents != 0) {
      const Steuerung s = anfragenLesen(programm, freigegeben);
      steuerOffen = s == Steuerung::offen;
      if (s == Steuerung::ende) {
        verlassen = true;
        ::kill(-programm, SIGKILL);
      }
    }
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(programm), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == programm)
      break;
  }
  ::kill(-programm, SIGKILL);
  int roh = 0;
  while (::waitpid(programm, &roh, 0) < 0 && errno == EINTR) {
  }
  if (pidfd >= 0) ::close(pidfd);
  return endeVon(programm, roh);
}

// Kills every process below the watcher until none is left: each round kills the watcher's
// children and reaps them, and what they left comes to the watcher for the next round.
void nachkommenBeenden() {
  const long ende = millisekundenJetzt() + aufraeumenMillisekunden;
  for (;;) {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    int gefunden = 0;
    const int liste = ::open("/proc/thread-self/children", O_RDONLY | O_CLOEXEC);
    if (liste >= 0) {
      char puffer[4096];
      ssize_t n;
      long pid = 0;
      while ((n = ::read(liste, puffer, sizeof puffer)) > 0 || (n < 0 && errno == EINTR)) {
        for (ssize_t i = 0; i < n; ++i) {
          if (puffer[i] >= '0' && puffer[i] <= '9') {
            pid = pid * 10 + (puffer[i] - '0');
          } else if (pid > 0) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            ++gefunden;
            pid = 0;
          }
        }
      }
      if (pid > 0) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        ++gefunden;
      }
      ::close(liste);
    }
    if (gefunden == 0 && ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD) return;
    if (millisekundenJetzt() > ende) return;
    ::poll(nullptr, 0, 5);
  }
}

// After the run: waits until the runner releases the folder (true) or is gone (false).
bool freigabeAbwarten() {
  bool freigegeben = false;
  for (;;) {
    pollfd steuer{P::steuerFd, POLLIN, 0};
    ::poll(&steuer, 1, -1);
    if (steuer.revents == 0) continue;
    const Steuerung s = anfragenLesen(0, freigegeben);
    if (freigegeben) return true;
    if (s == Steuerung::ende) return false;
    // Nobody can say whether the folder is still wanted: it is left to the runner.
    if (s == Steuerung::fehler) return true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const char* ordner = argv[1];
  // Started in a process group of its own; started otherwise, it makes one.
  if (::getpgrp() != ::getpid()) ::setpgid(0, 0);
  signaleSetzen(SIG_IGN);
  schliessenAb(P::berichtFd + 1);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);

  P::Bericht start;
  bool verlassen = false;
  int exec[2];
  if (::pipe2(exec, O_CLOEXEC) != 0) {
    start.wert = errno;
  } else {
    const pid_t waechter = ::getpid();
    const pid_t programm = ::fork();
    if (programm == 0) {
      ::close(exec[0]);
      programmStarten(argv + 2, ordner, waechter, exec[1]);
    }
    ::close(exec[1]);
    start.programm = programm;
    if (programm < 0) {
      start.wert = errno;
    } else {
      // Here as well as in the program, so that the group exists for a kill from now on.
      ::setpgid(programm, programm);
      start.wert = startAbwarten(programm, exec[0], verlassen);
    }
    ::close(exec[0]);
  }
  // Only the kernel and what it starts may hold standard error, so that its end is seen.
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDERR_FILENO);
    ::close(null);
  }
  ganzSchreiben(P::berichtFd, &start, sizeof start);
  if (start.wert != 0) {
    nachkommenBeenden();
    if (verlassen) ferolith::Prozess::ordnerEntfernen(ordner);
    return 0;
  }
  const P::Bericht ende = programmAbwarten(start.programm, verlassen);
  nachkommenBeenden();
  if (!verlassen) {
    ganzSchreiben(P::berichtFd, &ende, sizeof ende);
    verlassen = !freigabeAbwarten();
  }
  if (verlassen) ferolith::Prozess::ordnerEntfernen(ordner);
  return 0;
}
