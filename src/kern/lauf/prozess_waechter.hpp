// The watcher of one kernel run, for the process runner only (kern/prozess.cpp): a small program
// of its own, "ferolith-waechter", between the runner and the kernel, so that the end of a run
// reaches every process the kernel started, not only those in its process group, and so that a
// run ends with its folder even when this program is killed or crashes. Also what else the
// runner's two files share.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kern/grund/deskriptor.hpp"
#include "kern/lauf/prozess_vertrag.hpp"

namespace ferolith::Prozess {

// The watcher program's file name.
inline constexpr const char* waechterName = "ferolith-waechter";

// The folders the watcher program is looked for in, first hit wins: beside the running program
// (the build tree), "libexec/ferolith" beside its folder (an installed tree: a helper that no
// user starts stays off the PATH), then "share/ferolith" there.
std::vector<std::filesystem::path> waechterOrte(const std::filesystem::path& programmOrdner);

// Where the watcher program is: the first of `waechterOrte` that holds it as an executable file.
// None when none does.
std::optional<std::filesystem::path> waechterFinden(const std::filesystem::path& programmOrdner);

// What ends a run when its watcher is gone before it reported the end (killed from outside):
// the kernel's group is killed and the folder removed all the same.
inline constexpr const char* waechterVerloren = "Die Überwachung des Laufs endete unerwartet";

// The runner's error of a failed system call `was`: std::system_error with its error number.
[[noreturn]] void systemFehler(int fehler, const std::string& was);

// A pipe (read end, write end) whose ends are closed on exec, so that programs started by other
// threads meanwhile do not inherit them (an inherited write end would keep a reader waiting).
std::pair<Deskriptor, Deskriptor> rohr();

// The watcher starts the program in the working folder: its own process group, standard input
// and output on /dev/null, standard error to `fehlerSchreibEnde`, only the three standard
// channels open, signals as a fresh program expects them, killed when the watcher dies. The
// watcher leaves this program's process group, and is the subreaper of everything below it: a
// descendant whose parent ends comes to it, even one that left the kernel's group or session.
// Once the program has ended, or the runner asks, the watcher kills the program's group and then
// every process left below it and reaps them.
//
// A value belongs to the thread of its run: only that thread calls it, so that a request can
// never come after the release, nor reach the socket of another run that took its number.
class Waechter {
 public:
  // Starts the watcher, which starts the program; returns at once, before the program runs (the
  // first report says when it does). Throws KernFehler when the watcher program is missing or
  // cannot be started.
  Waechter(const std::filesystem::path& programm, const std::vector<std::string>& argumente,
           const std::filesystem::path& ordner, int fehlerSchreibEnde);
  Waechter(const Waechter&) = delete;
  Waechter& operator=(const Waechter&) = delete;
  // Leaving without `freigeben` (an exception, an abort) takes everything below the watcher down
  // and has the watcher remove the working folder; returns once it has. A start not yet
  // reported is ended as by `startAbbrechen`.
  ~Waechter();

  // Readable when the watcher reports: first the program's start, then its end (or the watcher
  // is gone). Blocking.
  int berichtFd() const { return bericht_; }

  // Takes the start report, once `berichtFd` is readable: true when the program runs, false when
  // a request ended its start (the watcher has ended then, with everything below it). Throws
  // std::system_error with the error of the start when the program cannot be started (missing,
  // not executable, not a program), KernFehler when the watcher ended without a report.
  bool startLesen();

  // Ends a start whose watcher does not answer a request (an exec stuck in the system's kernel):
  // the watcher is killed, and with it the program, should its exec ever return.
  void startAbbrechen();

  // Requests to the watcher: SIGTERM to the program's group; SIGKILL to the group and everything
  // below the watcher. Before the start is reported, either ends the start. They never wait:
  // false when the request cannot be sent now (the socket is full; it can be once `steuerFd` is
  // writable), true when it was sent or is dropped because nobody is there to take it (the
  // watcher is gone, or released).
  bool beenden();
  bool toeten();
  int steuerFd() const { return steuer_; }

  // Waits for the end of the program and of everything it left. The program's status: its exit
  // code, or the number of the signal that ended it; -1 when it is not known (the watcher itself
  // was killed: `verloren`).
  int ernten();

  // After `ernten`: the program was ended by a signal (the status is its number).
  bool durchSignal() const { return durchSignal_; }

  // After `ernten`: the watcher ended before it reported the end of the program (it was killed).
  // Its kernel's group has been killed then; what the kernel left outside of it is no longer
  // watched, and the folder is the runner's to remove.
  bool verloren() const { return geerntet_ && !berichtet_; }

  // The runner is done with the working folder: the watcher ends without touching it. The last
  // request: the control socket is closed with it, and a later request is dropped.
  void freigeben();

 private:
  bool anfragen(char anfrage);
  void warten();

  std::string programm_;  // for the message of a failed start
  pid_t waechter_ = -1;
  pid_t kern_ = -1;         // the program, leader of its process group
  int steuer_ = -1;         // the runner's end of the requests to the watcher
  int bericht_ = -1;        // read end: the watcher's reports
  bool gestartet_ = false;  // the start report came: the program runs
  bool geerntet_ = false;
  bool berichtet_ = false;  // the end report came
  bool durchSignal_ = false;
  int status_ = -1;
};

}  // namespace ferolith::Prozess
