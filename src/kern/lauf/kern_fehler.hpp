// The errors of a kernel run: a failed one, and one its job no longer wants.
#pragma once

#include <stdexcept>
#include <string>

namespace ferolith {

// The error with which kernels (and the optimiser) fail. what() is the German message, shown to
// the user unchanged. Its texts:
//   "nec2c nicht gefunden"                                no usable nec2c program
//   "nec2c: " + message                                   nec2c failed and wrote no output, was
//                                                         ended by a signal (not the time
//                                                         limit's), or its output grew too large
//   name + ": keine Ausgabe (" + status + ") " + message  an outside kernel left no output
//   name + ": " + message                                 an outside kernel was ended by a
//                                                         signal, or its output grew too large
//   "Keine Variable zum Optimieren markiert"              the optimiser has nothing to vary
//   "Kein Kern lässt sich starten: das Hilfsprogramm „ferolith-waechter“ fehlt (gesucht in …)"
//                                                         the watcher of kernel runs is missing
//   "Die Überwachung des Laufs endete unerwartet"         the watcher of the run was killed
//   "Der temporäre Ordner „…“ (aus TMPDIR) fehlt", "… ist kein Ordner"
//                                                         no temporary folder for the run
//   [wer + ": "] "Der temporäre Ordner „…“ ist voll: …"  the folder took no working folder or
//                                                         deck, or was full when the run ended
//   name + ": Ausgabe unvollständig: …"                   `ganzRechnen`: the output was cut
// The platform's own errors (working folder, deck file, launch) are not wrapped: they arrive as
// std::system_error / std::filesystem::filesystem_error.
class KernFehler : public std::runtime_error {
 public:
  explicit KernFehler(const std::string& beschreibung) : std::runtime_error(beschreibung) {}
};

namespace Prozess {

// The error of a kernel run ended by its job's abort (below). Not a failure of the kernel: the
// job that stopped the token no longer wants the result.
class Abgebrochen : public std::runtime_error {
 public:
  Abgebrochen() : std::runtime_error("Abgebrochen") {}
};

}  // namespace Prozess

}  // namespace ferolith
