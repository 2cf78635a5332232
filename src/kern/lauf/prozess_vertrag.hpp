// What the process runner, its watcher program and the pre-check agree on about a kernel run:
// the limits of a run, and how the runner and the watcher talk. Standard C++ and POSIX only, so
// that the small watcher program includes nothing of the runner, and the pre-check nothing of
// running programs.
#pragma once

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace ferolith::Prozess {

// The time limit of every kernel run, seconds.
inline constexpr double standardZeitlimit = 300;

// The largest file a kernel run may write (512 MiB), and so the largest output it reads. The
// largest real outputs are tens of MB. A kernel that writes on without end (a typo in a step
// count) is stopped there instead of filling the temporary folder, which may be memory, and its
// output is refused with a message instead of taking the memory.
inline constexpr std::size_t ausgabeGrenze = std::size_t{512} * 1024 * 1024;

// The size up to which a kernel and whatever it starts may write a file: `ausgabeGrenze`, or
// the smaller limit this program runs under (ulimit -f). The watcher sets it for the kernel; a
// write beyond it fails, and SIGXFSZ ends a program that keeps its default action. The runner
// takes an output of this size as one that was stopped, and the pre-check refuses a model whose
// output would go beyond it.
inline std::size_t dateiGrenze() {
  rlimit grenze{};
  if (::getrlimit(RLIMIT_FSIZE, &grenze) != 0 || grenze.rlim_cur == RLIM_INFINITY)
    return ausgabeGrenze;
  return static_cast<std::size_t>(std::min<rlim_t>(grenze.rlim_cur, ausgabeGrenze));
}

// The folder in which kernel runs make their working folders: TMPDIR when it is set, else /tmp.
// Their deck and everything their kernel writes lands there.
struct TemporaererOrdner {
  std::filesystem::path pfad;
  bool ausUmgebung = false;  // named by TMPDIR
};

inline TemporaererOrdner temporaererOrdner() {
  const char* umgebung = std::getenv("TMPDIR");
  if (umgebung != nullptr && *umgebung != '\0') return {umgebung, true};
  return {"/tmp", false};
}

// What the file system of a folder still takes: the bytes an ordinary user may write there, and
// the block that every file takes at least and grows by. A quota is not seen here.
struct Platz {
  std::uintmax_t frei = 0;
  std::uintmax_t block = 0;
};

// No value when the file system cannot be asked (the folder is missing).
inline std::optional<Platz> platz(const std::filesystem::path& ordner) {
  struct statvfs angaben {};
  if (::statvfs(ordner.c_str(), &angaben) != 0) return std::nullopt;
  const std::uintmax_t block = angaben.f_frsize > 0 ? angaben.f_frsize : angaben.f_bsize;
  return Platz{static_cast<std::uintmax_t>(angaben.f_bavail) * block, block};
}

// What the messages about a full temporary folder advise.
inline constexpr const char* platzRat =
    "Platz schaffen oder TMPDIR auf einen Ordner auf einem größeren Datenträger setzen.";

// How the runner and the watcher talk. The watcher is started as
//   ferolith-waechter <folder> <program> [<argument> ...]
// with standard input and output on /dev/null, standard error on the pipe that is to be the
// kernel's, `steuerFd` its end of a stream socket pair that carries the runner's requests and
// `berichtFd` the write end of the watcher's reports; nothing else open. The kernel inherits
// the three standard channels: it never reads the terminal or the pipe this program was started
// with, which would hold it up until its time limit (or stop it with SIGTTIN) and swallow what
// was meant for this program. The requests go over a socket, not a pipe, so that the runner can
// send them with MSG_NOSIGNAL: a watcher that is gone (killed from outside, or ended a moment
// ago) makes the send fail, and never raises SIGPIPE in a program that may not ignore it.
namespace Waechterprotokoll {

inline constexpr int steuerFd = 3;
inline constexpr int berichtFd = 4;

// Requests, one byte each: SIGTERM to the kernel's group; SIGKILL to the group; the run is over
// and its folder is the runner's again, after which the runner sends nothing more. The control
// socket closing without the last means the runner is gone: the watcher ends the run and
// removes the folder itself. Requests that come before the start is reported go to the
// kernel's group as well; SIGKILL (or the runner's end) then ends the start: the kernel is
// killed with whatever it started, and the start is reported as ECANCELED. Only a watcher that
// does not answer it (a start stuck in the system's kernel) is killed by the runner, and its
// kernel dies with it.
inline constexpr char beenden = 'T';
inline constexpr char toeten = 'K';
inline constexpr char freigeben = 'E';

// Two reports: first whether the kernel started (`wert` the error of the start, ECANCELED when
// SIGKILL was asked for during it, 0 when it went through, then `programm` is its process), then
// once it has ended and everything below the watcher is gone (`wert` its status: exit code, or the
// number of the signal that ended it, and then `durchSignal` is set).
struct Bericht {
  int wert = 0;
  pid_t programm = -1;
  bool durchSignal = false;
};

}  // namespace Waechterprotokoll

}  // namespace ferolith::Prozess
