// Running a kernel program: a fresh private working folder per run, and the program started in
// it under a time limit, its standard error collected.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ferolith::Prozess {

// The time limit of every kernel run, seconds.
inline constexpr double standardZeitlimit = 300;

// How long a program may take to end after SIGTERM before it is killed, and how long its
// standard error may stay open after it ended (a descendant outside its group holding the pipe).
inline constexpr std::chrono::seconds nachfrist{2};

// A working folder "nec-" + 8 upper-case hex digits in the temporary folder, created exclusively
// and readable only by the user. Removed with all its content when the value goes away (a
// failure of that removal is ignored), so no run leaves its folder behind. Move-only.
class Arbeitsordner {
 public:
  explicit Arbeitsordner(std::filesystem::path pfad) : pfad_(std::move(pfad)) {}
  Arbeitsordner(Arbeitsordner&& anderer) noexcept;
  Arbeitsordner& operator=(Arbeitsordner&& anderer) noexcept;
  Arbeitsordner(const Arbeitsordner&) = delete;
  Arbeitsordner& operator=(const Arbeitsordner&) = delete;
  ~Arbeitsordner();

  const std::filesystem::path& pfad() const { return pfad_; }

 private:
  void entfernen() noexcept;
  std::filesystem::path pfad_;
};

// Creates a new, empty working folder; a name that is taken is replaced by a fresh one. Throws
// std::filesystem::filesystem_error when no folder can be created.
Arbeitsordner arbeitsordner();

// The file is a regular file (after links) that the user may execute.
bool ausfuehrbar(const std::filesystem::path& programm);

// How a program run ended.
struct Lauf {
  int status = 0;          // exit code, or the signal number for a program ended by a signal
  std::string fehlerText;  // all of standard error, UTF-8, invalid bytes as U+FFFD
  std::optional<double> zeitlimit;  // the limit in seconds, when the run was ended at it

  friend bool operator==(const Lauf&, const Lauf&) = default;
};

// Runs `programm` with `argumente` (passed as they are, no shell) in `ordner` as its current
// directory and blocks until it has ended. Standard output is discarded, standard error is read
// while the program runs. The program gets a process group of its own; at `zeitlimit` seconds
// the group is sent SIGTERM, and SIGKILL a few seconds later if it is still there. Whatever the
// program left running in its group when it ended is killed too. A program that fails or is
// ended is no error here: the status comes back. Throws std::system_error when the program
// cannot be started (missing, not executable, not a program).
Lauf ausfuehren(const std::filesystem::path& programm, const std::vector<std::string>& argumente,
                const std::filesystem::path& ordner, double zeitlimit = standardZeitlimit);

// For the end of the program: ends every run under way in this process (SIGTERM to its process
// group, SIGKILL shortly before the grace time is over) and removes every working folder that
// still exists. From then on no run can start: a new working folder is refused with an error and
// a program started anyway is killed at once. Returns within `nachfrist`.
void alleBeenden();

// One kernel run as both kernels do it: working folder, the deck's ASCII form written as "a.nec",
// the program run with `argumente`, then "a.out" read. The folder is gone when this returns.
struct DeckLauf {
  Lauf lauf;
  std::optional<std::string> ausgabe;  // "a.out" as UTF-8; none when missing or unreadable
  std::chrono::steady_clock::time_point beginn;  // just before the program was started

  // Seconds from `beginn` until now: the program's run and whatever the kernel did after it.
  double sekundenSeitBeginn() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
  }
};
DeckLauf deckRechnen(const std::filesystem::path& programm,
                     const std::vector<std::string>& argumente, const std::string& deck,
                     double zeitlimit);

// The message of a failed run for the user: the trimmed standard error; when that is empty, the
// last non-empty line of the output (nec2c explains itself there); for a run ended at the time
// limit "Zeitlimit 300 s überschritten" first.
std::string meldung(const DeckLauf& lauf);

}  // namespace ferolith::Prozess
