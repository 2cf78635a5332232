// Rows of a result file (RFC 4180, UTF-8, CRLF) made in pieces: a long sweep's pattern or
// currents run to half a million rows, so the fields are appended to one buffer without a
// formatted print per figure, and the buffer goes out whenever it is full.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/ausgabe/ergebnis.hpp"
#include "kern/grund/prozessoren.hpp"

namespace ferolith {

class CsvZeilen {
 public:
  // Frequencies as the deck carries them: nine significant digits, so "14.15" stays "14.15".
  static constexpr int kFrequenzStellen = 9;

  using Stueck = std::function<void(std::string_view)>;

  // Starts the file with its header row `kopf`; `stueck` takes the pieces in order.
  CsvZeilen(std::string_view kopf, Stueck stueck);

  // A field of the row under way, after a comma unless it is the row's first. A number goes in
  // with a full stop whatever the locale, as the shortest text that reads back as the same
  // double, or with `stellen` significant digits; a number that is not finite, or none, is an
  // empty field: no file holds "nan" or "inf".
  void zahl(double wert, int stellen = 0);
  void zahl(const std::optional<double>& wert, int stellen = 0);
  // A field already written as it must stand (a figure formatted once for many rows, a word
  // without commas or quotes).
  void feld(std::string_view text);
  // Ends the row; a full buffer goes out.
  void zeileEnde();
  // Hands on what is left. Call once, after the last row.
  void ende();

  // A whole file of rows per frequency: `kopf`, then for each of `frequenzen` in order the rows
  // `zeilen` writes of it, given the frequency as its rows' first field needs it. The frequencies'
  // rows are made side by side on up to `helfer` threads (a long sweep's pattern is half a
  // million rows, made after the last kernel has ended); `zeilen` is called on those threads and
  // must not write to anything it shares. `stueck` is called on the caller's thread only, with
  // the pieces in order; while it has not taken a frequency's rows, the threads make no more than
  // four frequencies each beyond it, so a slow disk does not let the memory grow. An exception of
  // either ends the other threads' work and is passed on.
  using Zeilen =
      std::function<void(CsvZeilen& datei, std::string_view mhz, const FrequenzErgebnis& frequenz)>;
  static void jeFrequenz(std::string_view kopf, const std::vector<FrequenzErgebnis>& frequenzen,
                         const Stueck& stueck, const Zeilen& zeilen,
                         std::size_t helfer = prozessorAnzahl());

 private:
  // Rows without a header row, for the rows of one frequency.
  explicit CsvZeilen(Stueck stueck);

  void trennen();

  std::string puffer_;
  Stueck stueck_;
  bool zeilenAnfang_ = true;
};

}  // namespace ferolith
