// The watcher of one kernel run, for the process runner only (kern/prozess.cpp): a small
// process of its own between the runner and the program, so that the end of a run reaches every
// process the program started, not only those in its process group.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ferolith::Prozess {

// The watcher is forked from the runner and starts the program in the working folder (its own
// process group, standard output to /dev/null, standard error to `fehlerSchreibEnde`, only the
// three standard channels open, signals as a fresh program expects them). It is the subreaper of
// everything below it: a descendant whose parent ends comes to it, even one that left the
// program's group or session (setsid, a double fork). Once the program has ended, or the runner
// asks, the watcher kills the program's group and then every process left below it, reaps them
// and exits. When the runner goes away without a word (it crashed), the watcher does the same.
class Waechter {
 public:
  // Starts the watcher and through it the program; returns once the program runs. Throws
  // std::system_error with the error of the start (missing, not executable, not a program).
  Waechter(const std::filesystem::path& programm, const std::vector<std::string>& argumente,
           const std::filesystem::path& ordner, int fehlerSchreibEnde);
  Waechter(const Waechter&) = delete;
  Waechter& operator=(const Waechter&) = delete;
  // Leaving early (an exception while the program runs) takes everything below it down.
  ~Waechter();

  // Readable once the program has ended; then `ernten` does not wait for the program any more.
  int endeFd() const { return bericht_; }

  // SIGTERM to the program's group; SIGKILL to the group and everything below the watcher. Both
  // may be called from any thread while the watcher runs.
  void beenden() const;
  void toeten() const;

  // Waits for the end of the program and of everything it left, then reaps the watcher. The
  // program's status: its exit code, or the number of the signal that ended it; -1 when it is
  // not known (the watcher itself was killed).
  int ernten();

 private:
  void anfragen(char anfrage) const;

  pid_t waechter_ = -1;
  pid_t programm_ = -1;
  int steuer_ = -1;   // write end: requests to the watcher
  int bericht_ = -1;  // read end: the watcher's reports
  bool geerntet_ = false;
  int status_ = -1;
};

}  // namespace ferolith::Prozess
