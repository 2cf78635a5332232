// Running a kernel program: a fresh private working folder per run, and the program started in
// it under a time limit, its standard error collected.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include "kern/ausgabe/ergebnis.hpp"
#include "kern/ausgabe/nec2_ausgabe.hpp"
#include "kern/lauf/kern_fehler.hpp"
#include "kern/lauf/prozess_vertrag.hpp"

namespace ferolith::Prozess {

// How long a program may take to end after SIGTERM before it is killed, and how long its
// standard error may stay open after it ended (a descendant outside its group holding the pipe).
inline constexpr std::chrono::seconds nachfrist{2};

// What of standard error a run keeps: its last 64 KiB, which hold how the program ended. A
// kernel that floods it must not fill the memory.
inline constexpr std::size_t fehlerTextGrenze = 64 * 1024;

// A working folder "nec-" + 8 upper-case hex digits in the temporary folder, created exclusively
// and readable only by the user. Removed with all its content by `entfernen`, or when the value
// goes away (a failure of that removal is then ignored), so no run leaves its folder behind.
// Move-only.
class Arbeitsordner {
 public:
  explicit Arbeitsordner(std::filesystem::path pfad) : pfad_(std::move(pfad)) {}
  Arbeitsordner(Arbeitsordner&& anderer) noexcept;
  Arbeitsordner& operator=(Arbeitsordner&& anderer) noexcept;
  Arbeitsordner(const Arbeitsordner&) = delete;
  Arbeitsordner& operator=(const Arbeitsordner&) = delete;
  ~Arbeitsordner();

  const std::filesystem::path& pfad() const { return pfad_; }

  // Removes the folder with all its content, trying again a few times (rights given back first)
  // when that fails. Gives the German message when the folder is still there; the value is
  // empty afterwards either way.
  std::optional<std::string> entfernen() noexcept;

 private:
  std::filesystem::path pfad_;
};

// The message naming the temporary folder as full, when the error `fehler` (an errno) says that
// its file system took nothing more: no room left (ENOSPC) or the user's quota used up (EDQUOT),
// which a user meets as the same full folder. `folge` says what that kept from happening. No
// value for any other error: that is not the folder's size.
std::optional<std::string> vollMeldung(int fehler, const std::string& folge);

// Creates a new, empty working folder in the temporary folder (TMPDIR, else /tmp); a name that
// is taken is replaced by a fresh one. Throws KernFehler naming the temporary folder when it is
// missing, is no folder or is full, std::filesystem::filesystem_error when no folder can be
// created in it otherwise.
Arbeitsordner arbeitsordner();

// How a program run ended.
struct Lauf {
  int status = 0;  // exit code, or the signal number for a program ended by a signal
  // Standard error, UTF-8 with invalid bytes as U+FFFD: all of it, or when there was more its
  // last `fehlerTextGrenze` bytes from a whole character on, behind "…".
  std::string fehlerText;
  std::optional<double> zeitlimit;  // the limit in seconds, when the run was ended at it
  bool durchSignal = false;         // the program was ended by a signal: `status` is its number

  friend bool operator==(const Lauf&, const Lauf&) = default;
};

// Runs `programm` with `argumente` (passed as they are, no shell) in `ordner` as its current
// directory and blocks until it has ended. The program reads /dev/null on standard input, so
// that it never waits for the terminal or a pipe this program was started with, nor takes what
// is meant for this program; standard output goes to /dev/null; standard error is read while it
// runs. Nothing else is open in it. The program gets a process group of its own; at `zeitlimit`
// seconds the group is sent SIGTERM, and SIGKILL a few seconds later if it is still there. A
// start that outlasts the limit (an exec from a hung network mount) is ended there, and a run
// whose limit is over before it starts starts nothing: both come back as killed (SIGKILL) at
// the limit. Whatever the program left running when it ended is killed
// too, in its group or not (a watcher process is the subreaper of the run). The program and
// whatever it starts write no file larger than `ausgabeGrenze`. A program that fails or is
// ended is no error here: the status comes back. Throws std::system_error when the program
// cannot be started (missing, not executable, not a program), `Abgebrochen` when the thread's
// abort token stops the run or the program is ending, and KernFehler "Die Überwachung des Laufs
// endete unerwartet" when the run's watcher process is killed: the program and its group are
// killed then, and the run ends at once. No request to the watcher can raise SIGPIPE, whatever
// the program does with that signal.
Lauf ausfuehren(const std::filesystem::path& programm, const std::vector<std::string>& argumente,
                const std::filesystem::path& ordner, double zeitlimit = standardZeitlimit);

// For the end of the program: ends every run under way in this process (SIGTERM to its process
// group, SIGKILL shortly before the grace time is over; a run still in its start is ended at
// once) and removes every working folder that still exists, that of a run whose thread does not
// get to it as well. From then on nothing starts: a new working folder is refused with an error
// and a run in a folder of the caller's throws `Abgebrochen` before its program starts. Returns
// within `nachfrist`, and the moments the removal of folders left behind takes. Asks the runs
// and waits for them, never for a watcher or a start.
void alleBeenden();

// While a value lives, every kernel run that this thread starts, and that the pieces
// `parallelAusfuehren` runs for it start, is ended at once when `token` is stopped: its process
// group and everything below the watcher is killed and its working folder removed, as at the end
// of the program. Such a run throws `Abgebrochen`; a run under a token stopped before its start
// starts nothing and throws too. The stop never waits: it asks the runs and returns, and each
// run's own thread ends it at once, wherever it is, in a start that hangs as well (the watcher is
// killed, and the program with it should its exec ever return). Scopes nest: a run ends when the
// token of any scope around it is stopped. A value belongs to the thread that made it and must
// end on that thread, innermost first.
class AbbruchBereich {
 public:
  explicit AbbruchBereich(std::stop_token token);
  ~AbbruchBereich();
  AbbruchBereich(const AbbruchBereich&) = delete;
  AbbruchBereich& operator=(const AbbruchBereich&) = delete;

 private:
  struct Weiterleitung {
    std::stop_source ziel;
    void operator()() const noexcept { ziel.request_stop(); }
  };

  std::stop_source quelle_;  // stopped when the outer scope's or the own token is
  std::stop_token vorher_;   // the thread's token before this scope
  std::stop_callback<Weiterleitung> vonVorher_;
  std::stop_callback<Weiterleitung> vonToken_;
};

// The token the runs of this thread are ended by: that of the innermost `AbbruchBereich`, or
// one that can never be stopped when there is none.
std::stop_token abbruchToken();

// What becomes of a run's output "a.out": kept as text (`DeckLauf::ausgabe`), or read by the
// output reader for the deck while the kernel writes it (`DeckLauf::gelesen`), so that little
// is left to read when the kernel ends, and the output is never held whole.
enum class Lesart { text, lesen };

// One kernel run as both kernels do it: working folder, the deck's ASCII form written as "a.nec",
// the program run with `argumente`, then "a.out" read (a regular file of the folder only, no
// link, below the file size bound of the run: one that reached it was stopped there and is
// refused) and the folder's room looked at. The output is taken as UTF-8 when it is valid
// UTF-8, else as ISO Latin 1 (every byte one character), so a stray byte never loses the text.
// Read while the kernel runs, it counts only as far as the file named "a.out" at the end holds
// it, written front to back: one that was replaced or cut meanwhile is read again from its
// start. The folder is gone when this returns or throws, unless its removal failed, which
// `ordnerFehler` says. A temporary folder too full for the working folder or the deck throws
// KernFehler naming it.
struct DeckLauf {
  Lauf lauf;
  // "a.out" as UTF-8 (`Lesart::text`); none when missing or unreadable.
  std::optional<std::string> ausgabe;
  // "a.out" read for the deck (`Lesart::lesen`); none when missing or unreadable.
  std::optional<NEC2Ausgabe::Gelesen> gelesen;
  std::uintmax_t ausgabeBytes = 0;           // the size of "a.out" as read; 0 without one
  std::string ausgabeSchluss;                // its last line that is not empty, for messages
  std::optional<std::string> ausgabeFehler;  // why "a.out" was refused (it grew too large)
  // The temporary folder was full (or the user's quota used up) when the program ended, so its
  // output may be cut anywhere: the message that says so.
  std::optional<std::string> ordnerVoll;
  std::optional<std::string> ordnerFehler;       // the working folder could not be removed
  std::chrono::steady_clock::time_point beginn;  // when the run was asked for

  // Seconds from `beginn` until now: the deck's preparation, the program's run and whatever
  // the kernel did after it.
  double sekundenSeitBeginn() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
  }
};

// `beginn` is when the kernel was asked to compute: the time limit counts from there, so what
// is done to the deck before the program starts (its rewrites, its ASCII form) is inside the
// limit, and inside `sekundenSeitBeginn`.
DeckLauf deckRechnen(
    const std::filesystem::path& programm, const std::vector<std::string>& argumente,
    const std::string& deck, double zeitlimit,
    std::chrono::steady_clock::time_point beginn = std::chrono::steady_clock::now(),
    Lesart lesart = Lesart::text);

// The message of a failed run for the user: the trimmed standard error; when that is empty, the
// last non-empty line of the output (`ausgabe`'s, else `ausgabeSchluss`; nec2c explains itself
// there); for a run ended at the time
// limit "Zeitlimit 300 s überschritten" first, for one ended by another signal
// "Durch Signal 9 (SIGKILL) beendet" first (and then no line of its broken-off output).
std::string meldung(const DeckLauf& lauf);

// Whether the program broke off: it was ended by a signal that was not the time limit's (a crash,
// a kill from outside, the file size bound). What such a run wrote is no result.
bool vonSignalBeendet(const Lauf& lauf);

// Whether the run failed: a non-zero status, or ended at the time limit (even when the program
// chose to exit with 0 on SIGTERM).
bool fehlgeschlagen(const Lauf& lauf);

// A failure message of the run, followed by the message of a working folder left behind.
std::string mitOrdnerFehler(const DeckLauf& lauf, const std::string& text);

// The checks both kernels make before they take what a run wrote, `wer` ("nec2c", the kernel's
// name) in front of the message: a temporary folder that was full when the program ended, an
// output refused as too large, and a run that broke off (`vonSignalBeendet`), throw KernFehler;
// the last good result stays.
void unbrauchbarAblehnen(const DeckLauf& lauf, const std::string& wer);

// What a kernel makes of a run it takes (read with `Lesart::lesen`): the output read for the
// deck it ran, taken out of `lauf.gelesen`, with `kern` and `dauer` (`sekundenSeitBeginn`), and the
// warnings of the run after the reader's: for a failed run "<wer> beendet mit <status>: " and
// `meldung`; for an output that lacks part of what its deck asked "Ausgabe unvollständig: " and
// what is missing, behind the failure or as
// "<wer>: Ausgabe unvollständig: …", the same text in `unvollstaendig`; then the message of a
// working folder left behind.
NECErgebnis ergebnisLesen(DeckLauf& lauf, const std::string& wer, const std::string& kern);

}  // namespace ferolith::Prozess
