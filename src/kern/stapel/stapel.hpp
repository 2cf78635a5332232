// The run without a window ("ferolith --stapel"): reads its command line, computes one deck
// through the core alone (the pre-check, the sweep's parallel chunks, the kernels), prints a
// short table and writes the files asked for. Needs no display and no Qt.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kern/ausgabe/ergebnis.hpp"
#include "kern/formate/touchstone.hpp"

namespace ferolith::Stapel {

// Exit statuses.
inline constexpr int kGeschrieben = 0;   // computed, and every file asked for written
inline constexpr int kLaufFehler = 1;    // deck refused or unreadable, run failed, file not written
inline constexpr int kAufrufFehler = 2;  // wrong command line

// A wrong command line; what() is the German message naming what is wrong.
class Aufruffehler : public std::runtime_error {
 public:
  explicit Aufruffehler(const std::string& text) : std::runtime_error(text) {}
};

// "--bereich VON:BIS:PUNKTE": PUNKTE frequencies from VON to BIS MHz.
struct Bereich {
  double von = 0;
  double bis = 0;
  long long punkte = 0;
  friend bool operator==(const Bereich&, const Bereich&) = default;
};

// What a command line with "--stapel" asks for.
struct Auftrag {
  std::optional<std::string> kern;      // kernel identifier; nec2c without
  std::optional<std::string> datei;     // deck file
  std::optional<std::string> beispiel;  // part of an example's name; the start model without both
  std::optional<Bereich> bereich;       // in place of the frequencies of the deck's FR card
  std::optional<double> z0;             // reference impedance, ohms; the document's without
  std::optional<std::filesystem::path> csv;
  std::optional<std::filesystem::path> s1p;
  std::optional<std::filesystem::path> diagrammCsv;
  std::optional<std::filesystem::path> stroemeCsv;
  std::optional<std::filesystem::path> nahfeldCsv;
  std::optional<std::filesystem::path> messung;  // a measured antenna's Touchstone file
  // The window's options of the command line, which a run without a window passes over: one
  // German line each.
  std::vector<std::string> uebergangen;
  friend bool operator==(const Auftrag&, const Auftrag&) = default;
};

// Reads the command line (the program's path first). A plain argument (no option, no option's
// value, not beginning with "-") is the deck, as with "--datei". Throws Aufruffehler for a second
// plain argument or one beside "--datei", an unknown argument, an option without its value or given
// twice, a "--z0" that is no positive finite number, a "--bereich" not of the form VON:BIS:PUNKTE
// with 0 < VON < BIS and PUNKTE ≥ 1, the same file named for two outputs (or for an output and
// the deck or the measurement), or a file of currents or near fields beside "--bereich", whose
// sweep keeps neither.
Auftrag lesen(const std::vector<std::string>& argumente);

// What a run gives: the results in the order of their frequencies and what the files name.
struct Lauf {
  std::vector<FrequenzErgebnis> frequenzen;
  double z0 = 50;
  std::string deck;                            // the document's name
  std::string kern;                            // the kernel's display name
  std::optional<Touchstone::Messung> messung;  // read before any kernel started
};

// Told how many of all frequencies are done, after each kernel run of a sweep.
using Fortschritt = std::function<void(long long fertig, long long alle)>;

// Computes what `auftrag` asks for. Before any kernel starts: the deck is read (or the example
// found), the kernel chosen, the folder of every output checked for being there and writable, the
// deck for printing the table each output is made of (currents, near fields), and the
// measurement read. Throws Aufruffehler for an example or a kernel that does not
// exist, and a std::exception with the German message for everything else: an unreadable deck, a
// kernel not installed, an output folder that is missing or write-protected, a deck that prints
// no table for an output, a measurement that
// cannot be read, a deck the pre-check refuses, a failed or cut run.
Lauf rechnen(const Auftrag& auftrag, const Fortschritt& fortschritt = {});

// The table of standard output: a header, then one row per frequency with R, X, SWR, the
// largest gain and the front-to-back ratio; "-" where a figure does not exist.
std::string tabelle(const Lauf& lauf);

// Writes the files `auftrag` asks for, each whole or not at all. The German message of each file
// that could not be written; none when all were.
std::vector<std::string> schreiben(const Auftrag& auftrag, const Lauf& lauf);

// The whole run: reads the command line, computes, prints the table to `aus` (and with a
// measurement the line of both SWR minima, as the sweep page shows it), writes the files,
// and gives the exit status. Every message goes to `fehler` as one line beginning "ferolith: ";
// so does the progress, when `fortschrittZeigen` (standard error is a terminal).
int ausfuehren(const std::vector<std::string>& argumente, std::ostream& aus, std::ostream& fehler,
               bool fortschrittZeigen);

}  // namespace ferolith::Stapel
