// The watcher process of a kernel run. A kernel may start helpers that leave its process group
// (setsid) and outlive it, writing into the working folder and keeping it from being removed.
// Signals to a group cannot reach them, and the runner cannot tell them from other processes of
// the user; the watcher can: as the subreaper of the run, every orphan below it becomes its child.
//
// The watcher and the program's process are forked from a program that runs threads, so until
// the exec everything they do must be async-signal-safe: system calls on data prepared before
// the fork, no allocation, no locks, no C++ library.
#include "kern/prozess_waechter.hpp"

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
#include <system_error>

extern char** environ;

namespace ferolith::Prozess {

namespace {

// Requests of the runner, one byte each on the control pipe.
constexpr char anfrageBeenden = 'T';
constexpr char anfrageToeten = 'K';

// One report of the watcher: first whether the program started (`wert` the error of the
// start, 0 when it runs), then when it has ended (`wert` its status).
struct Bericht {
  int wert = 0;
  pid_t programm = -1;
};

// How long the watcher keeps killing what is left below it; a process stuck in the kernel
// (uninterruptible sleep) may outlast any signal, and the run must end all the same.
constexpr long aufraeumenMillisekunden = 5000;

// What the forked processes need, made before the fork.
struct Startdaten {
  const char* pfad;
  char* const* argv;
  const char* ordner;
  int steuerLesen;
  int berichtSchreiben;
  int fehlerSchreiben;
};

// ---- async-signal-safe from here to the end of the anonymous namespace ----

bool schreiben(int fd, const void* daten, size_t laenge) {
  const char* rest = static_cast<const char*>(daten);
  while (laenge > 0) {
    const ssize_t n = ::write(fd, rest, laenge);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    rest += n;
    laenge -= static_cast<size_t>(n);
  }
  return true;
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

long millisekundenJetzt() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1'000'000;
}

void schlafen(int millisekunden) { ::poll(nullptr, 0, millisekunden); }

// Every signal at its default and none blocked. The watcher ignores what a terminal or a
// session sends to the whole program group, and a closed pipe: it must live to clean up.
void signaleSetzen(bool waechter) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (int s = 1; s < NSIG; ++s) ::sigaction(s, &standard, nullptr);
  if (waechter) {
    struct sigaction ignorieren = standard;
    ignorieren.sa_handler = SIG_IGN;
    for (const int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
      ::sigaction(s, &ignorieren, nullptr);
  }
  sigset_t keine;
  sigemptyset(&keine);
  ::sigprocmask(SIG_SETMASK, &keine, nullptr);
}

void schliessenVonBis(unsigned von, unsigned bis) {
  if (von > bis) return;
  if (::syscall(SYS_close_range, von, bis, 0) == 0) return;
  rlimit grenze{};
  const unsigned oben =
      ::getrlimit(RLIMIT_NOFILE, &grenze) == 0 && grenze.rlim_cur < 65536 ? grenze.rlim_cur : 65536;
  for (unsigned fd = von; fd <= bis && fd < oben; ++fd) ::close(static_cast<int>(fd));
}

// Closes every descriptor from 3 on except those in `behalten` (at most four). The fork copied
// all descriptors of the program, other runs' pipe ends among them, which must not stay open.
void andereSchliessen(int a, int b = -1, int c = -1, int d = -1) {
  int behalten[4] = {a, b, c, d};
  for (int i = 1; i < 4; ++i)
    for (int j = i; j > 0 && behalten[j] < behalten[j - 1]; --j) {
      const int t = behalten[j];
      behalten[j] = behalten[j - 1];
      behalten[j - 1] = t;
    }
  unsigned von = 3;
  for (const int fd : behalten) {
    if (fd < static_cast<int>(von)) continue;
    schliessenVonBis(von, static_cast<unsigned>(fd) - 1);
    von = static_cast<unsigned>(fd) + 1;
  }
  schliessenVonBis(von, ~0U);
}

// Puts `fd` on the standard channel `kanal`, open across the exec.
bool aufKanal(int fd, int kanal) {
  if (fd == kanal) return ::fcntl(kanal, F_SETFD, 0) == 0;
  return ::dup2(fd, kanal) == kanal;
}

[[noreturn]] void programmStarten(const Startdaten& d, int execMeldung) {
  signaleSetzen(false);
  ::setpgid(0, 0);
  int fehler = 0;
  if (::chdir(d.ordner) != 0) fehler = errno;
  if (fehler == 0) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 || !aufKanal(null, STDOUT_FILENO)) fehler = errno;
  }
  if (fehler == 0 && !aufKanal(d.fehlerSchreiben, STDERR_FILENO)) fehler = errno;
  if (fehler == 0) {
    andereSchliessen(execMeldung);
    ::execve(d.pfad, d.argv, environ);
    fehler = errno;
  }
  schreiben(execMeldung, &fehler, sizeof fehler);
  ::_exit(127);
}

int statusVon(int roh) { return WIFSIGNALED(roh) ? WTERMSIG(roh) : WEXITSTATUS(roh); }

// Waits for the end of the program, passing the runner's requests on to its group, and reaps
// it; gives its status. The group is killed before the reaping: while the ended program is not
// reaped, its group id cannot pass to another process.
int programmAbwarten(pid_t programm, int steuer) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, programm, 0));
  bool steuerOffen = true;
  for (;;) {
    pollfd beobachtet[2] = {{steuerOffen ? steuer : -1, POLLIN, 0}, {pidfd, POLLIN, 0}};
    // Without pidfd (kernels before 5.3) the end is looked for every 20 ms.
    ::poll(beobachtet, 2, pidfd >= 0 ? -1 : 20);
    if (beobachtet[0].revents != 0) {
      char anfrage = 0;
      const ssize_t n = ::read(steuer, &anfrage, 1);
      if (n == 1) {
        ::kill(-programm, anfrage == anfrageBeenden ? SIGTERM : SIGKILL);
      } else if (n == 0 || errno != EINTR) {
        // The runner is gone: nobody waits for this run any more.
        steuerOffen = false;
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
  return statusVon(roh);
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
    schlafen(5);
  }
}

[[noreturn]] void waechterLaufen(const Startdaten& d) {
  signaleSetzen(true);
  andereSchliessen(d.steuerLesen, d.berichtSchreiben, d.fehlerSchreiben);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
  Bericht start;
  int exec[2];
  if (::pipe2(exec, O_CLOEXEC) != 0) {
    start.wert = errno;
  } else {
    const pid_t programm = ::fork();
    if (programm == 0) {
      ::close(exec[0]);
      ::close(d.steuerLesen);
      ::close(d.berichtSchreiben);
      programmStarten(d, exec[1]);
    }
    ::close(exec[1]);
    if (programm < 0) start.wert = errno;
    start.programm = programm;
    int fehler = 0;
    if (programm > 0 && lesen(exec[0], &fehler, sizeof fehler)) start.wert = fehler;
    ::close(exec[0]);
  }
  // Only the program and what it starts may hold standard error, so that its end is seen.
  ::close(d.fehlerSchreiben);
  schreiben(d.berichtSchreiben, &start, sizeof start);
  if (start.wert != 0) {
    nachkommenBeenden();
    ::_exit(0);
  }
  const Bericht ende{programmAbwarten(start.programm, d.steuerLesen), start.programm};
  schreiben(d.berichtSchreiben, &ende, sizeof ende);
  nachkommenBeenden();
  ::_exit(0);
}

// ---- end of the async-signal-safe part ----

[[noreturn]] void systemFehler(int fehler, const std::string& was) {
  throw std::system_error(fehler, std::generic_category(), was);
}

void schliessen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void warten(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

Waechter::Waechter(const std::filesystem::path& programm, const std::vector<std::string>& argumente,
                   const std::filesystem::path& ordner, int fehlerSchreibEnde) {
  // The program path is resolved after the change of directory: make it absolute first.
  const std::string pfad = std::filesystem::absolute(programm).string();
  std::vector<std::string> texte{pfad};
  texte.insert(texte.end(), argumente.begin(), argumente.end());
  std::vector<char*> argv;
  for (auto& t : texte) argv.push_back(t.data());
  argv.push_back(nullptr);
  const std::string ordnerText = ordner.string();

  // Close-on-exec, so that programs started by other threads meanwhile do not inherit them.
  int steuer[2];
  int bericht[2];
  if (::pipe2(steuer, O_CLOEXEC) != 0) systemFehler(errno, "pipe2");
  if (::pipe2(bericht, O_CLOEXEC) != 0) {
    const int fehler = errno;
    ::close(steuer[0]);
    ::close(steuer[1]);
    systemFehler(fehler, "pipe2");
  }
  const Startdaten daten{pfad.c_str(), argv.data(), ordnerText.c_str(),
                         steuer[0],    bericht[1],  fehlerSchreibEnde};
  const pid_t waechter = ::fork();
  if (waechter == 0) waechterLaufen(daten);
  const int forkFehler = errno;
  ::close(steuer[0]);
  ::close(bericht[1]);
  steuer_ = steuer[1];
  bericht_ = bericht[0];
  if (waechter < 0) {
    schliessen(steuer_);
    schliessen(bericht_);
    systemFehler(forkFehler, "fork");
  }
  waechter_ = waechter;

  Bericht start;
  if (!lesen(bericht_, &start, sizeof start)) start.wert = EIO;
  programm_ = start.programm;
  if (start.wert == 0) return;
  geerntet_ = true;
  schliessen(steuer_);
  schliessen(bericht_);
  warten(waechter_);
  systemFehler(start.wert, programm.string());
}

Waechter::~Waechter() {
  if (!geerntet_) {
    toeten();
    ernten();
  }
  schliessen(steuer_);
  schliessen(bericht_);
}

void Waechter::anfragen(char anfrage) const {
  if (steuer_ >= 0) schreiben(steuer_, &anfrage, 1);
}

void Waechter::beenden() const { anfragen(anfrageBeenden); }
void Waechter::toeten() const { anfragen(anfrageToeten); }

int Waechter::ernten() {
  if (geerntet_) return status_;
  Bericht ende;
  if (lesen(bericht_, &ende, sizeof ende)) status_ = ende.wert;
  // The watcher closes its end when it exits, after everything below it is gone.
  char rest;
  while (lesen(bericht_, &rest, 1)) {
  }
  warten(waechter_);
  // A watcher killed from outside leaves the program to itself; its group still goes.
  if (status_ < 0 && programm_ > 0) ::kill(-programm_, SIGKILL);
  geerntet_ = true;
  return status_;
}

}  // namespace ferolith::Prozess
