// The one reader of NEC-2 text output ("a.out"): every kernel's output goes through it, so its
// rules define what a kernel must print. A line-oriented keyword scanner: sections are found by
// keywords anywhere in a line, table rows by counting the numbers on a line. It reads each line
// once, in order, so an output can be read piece by piece while its kernel writes it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/ausgabe/ergebnis.hpp"

namespace ferolith::NEC2Ausgabe {

// Reads the whole output text. Never fails: any text, an empty one included, gives a result;
// the kernel's lines containing "ERROR" or "WARNING" become `warnungen`. `kern` and `dauer` stay
// empty for the kernel to fill in.
NECErgebnis lesen(std::string_view text);

// The same, knowing the frequencies the deck asked for (`angeforderteFrequenzen`): nec2c prints
// a frequency with five significant digits ("8.6952E+02" for 869.525 MHz), so a printed
// frequency that agrees with a requested one to its last printed digit gets the requested
// value. One that agrees with none stays as printed.
NECErgebnis lesen(std::string_view text, const std::vector<double>& angefordert);

// An output read for the deck that its kernel ran.
struct Gelesen {
  NECErgebnis ergebnis;
  // What the output lacks of what the deck asked, because it ends too early (the kernel broke
  // off, or its folder filled up: nec2c does not check its writes), in words that follow
  // "Ausgabe unvollständig: " ("bei 14.175 MHz fehlen 2330 der 2701 Richtungen des Diagramms
  // (RP)"); none for a whole output, and none for an output without any frequency, which is
  // no result at all (every caller takes it as such). Only the end of an output can be missing:
  // the table that
  // it ends with holds fewer rows than asked (a current table one per segment, unless a PT card
  // chooses them; a pattern or near-field table one per direction or point of its card), the
  // last frequency lacks the feed's input parameters though the deck feeds a voltage source,
  // fewer frequencies came than the deck computes, or nec2c's output lacks its closing line.
  std::optional<std::string> fehlt;
};

// `lesen` with the frequencies of `deck`, and the output measured against the deck.
Gelesen lesenFuerDeck(std::string_view text, std::string_view deck);

// The same reading, of an output that comes in pieces: what `zeilen` is given, and then what
// `ende` is given, read as one text gives what `lesenFuerDeck` (or `lesen`) gives for it. Line
// breaks are a line feed, a carriage return, or both one after the other. Move-only.
class Leser {
 public:
  // For an output of `deck`: its frequencies, and at the end the output measured against it.
  explicit Leser(std::string_view deck);
  // For an output of a deck that asked for `angefordert`, not measured against any deck.
  explicit Leser(const std::vector<double>& angefordert);
  Leser(Leser&&) noexcept;
  Leser& operator=(Leser&&) noexcept;
  ~Leser();

  // Reads the whole lines at the front of `text`, UTF-8: gives how many bytes it took, all of
  // them up to the last line break. The rest is to be given again, in front of what follows.
  std::size_t zeilen(std::string_view text);
  // The end of the output, `rest` its last bytes (what `zeilen` left: a line without its
  // break). Called once; the reader is spent then.
  Gelesen ende(std::string_view rest);

 private:
  struct Zustand;
  std::unique_ptr<Zustand> zustand_;
};

// The frequencies a deck asks for, in the order a kernel computes them: the steps of each FR
// card up to the end card, linear or (first integer field 1) multiplicative, at least one per
// card. Counts beyond a sane sweep are cut off; the frequencies past the cut stay unmatched.
std::vector<double> angeforderteFrequenzen(std::string_view deck);

}  // namespace ferolith::NEC2Ausgabe
