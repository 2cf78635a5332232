// The watcher of one kernel run, for the process runner only (kern/prozess.cpp): a small program
// of its own, "ferolith-waechter", between the runner and the kernel, so that the end of a run
// reaches every process the kernel started, not only those in its process group, and so that a
// run ends with its folder even when this program is killed or crashes.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kern/deskriptor.hpp"
#include "kern/prozess.hpp"
#include "kern/prozess_vertrag.hpp"

namespace ferolith::Prozess {

// The watcher program's file name.
inline constexpr const char* waechterName = "ferolith-waechter";

// Where the watcher program is, looked for as nec2c is: beside the running program, then in
// "share/ferolith" beside the folder of the running program. None when it is in neither.
std::optional<std::filesystem::path> waechterFinden(const std::filesystem::path& programmOrdner);

// What ends a run when its watcher is gone before it reported the end (killed from outside):
// the kernel's group is killed and the folder removed all the same.
inline constexpr const char* waechterVerloren = "Die Überwachung des Laufs endete unerwartet";

// The watcher starts the program in the working folder (its own process group, standard output
// to /dev/null, standard error to `fehlerSchreibEnde`, only the three standard channels open,
// signals as a fresh program expects them, killed when the watcher dies). The watcher leaves
// this program's process group, and is the subreaper of everything below it: a
// descendant whose parent ends comes to it, even one that left the kernel's group or session.
// Once the program has ended, or the runner asks, the watcher kills the program's group and then
// every process left below it and reaps them.
class Waechter {
 public:
  // Starts the watcher and through it the program; returns once the program runs. Throws
  // KernFehler when the watcher program is missing or ends before it reports the start,
  // std::system_error with the error of the start when the program cannot be started (missing,
  // not executable, not a program).
  Waechter(const std::filesystem::path& programm, const std::vector<std::string>& argumente,
           const std::filesystem::path& ordner, int fehlerSchreibEnde);
  Waechter(const Waechter&) = delete;
  Waechter& operator=(const Waechter&) = delete;
  // Leaving without `freigeben` (an exception, an abort) takes everything below the watcher
  // down and has the watcher remove the working folder; returns once it has.
  ~Waechter();

  // Readable once the program has ended and everything it left is gone; then `ernten` does not
  // wait any more.
  int endeFd() const { return bericht_; }

  // SIGTERM to the program's group; SIGKILL to the group and everything below the watcher. Both
  // may be called from any thread while the value lives, also once the watcher has ended: a
  // request that finds it gone, or that comes after the release, is dropped.
  void beenden() const;
  void toeten() const;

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

  // The runner is done with the working folder: the watcher ends without touching it. The
  // release is the last request: none is sent after it.
  void freigeben();

 private:
  // Sends the request, and with `letzte` closes the socket under the same lock, so that no
  // request of another thread comes after it.
  void anfragen(char anfrage, bool letzte = false) const;
  void warten();

  void steuerSchliessen();

  pid_t waechter_ = -1;
  pid_t programm_ = -1;
  // The runner's end of the requests to the watcher. Requests come from any thread (an abort, the
  // end of the program) while the runner's thread may close it: once closed, its number may
  // belong to another run's socket at once, and a request must never reach that.
  mutable std::mutex steuerSperre_;
  mutable int steuer_ = -1;
  int bericht_ = -1;  // read end: the watcher's reports
  bool geerntet_ = false;
  bool berichtet_ = false;  // the end report came
  bool durchSignal_ = false;
  int status_ = -1;
};

}  // namespace ferolith::Prozess
