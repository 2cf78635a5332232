// Cuts a kernel's output where a test wants it: in a table after so many rows, mid-line, between
// frequencies, as a full folder or a kernel that broke off would leave it.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "kern/ausgabe/nec2_ausgabe.hpp"
#include "kern/ausgabe/nec2_zahlen.hpp"

namespace ferolith::test {

// Where to cut a text: at the line holding the `n`-th (from 1) occurrence of `marke`: before it
// (`reihen` −1), after it (0), or after the first `reihen` rows of the table it heads; then
// `zeichen` characters into the next line (a cut mid-line).
struct Schnitt {
  const char* name;
  std::string marke;
  int n = 1;
  int reihen = 0;
  std::size_t zeichen = 0;
  // What the reader must say is missing; empty: the cut leaves no frequency, so no result.
  std::string fehlt;
  // The table of the last frequency the cut falls in, as the reader marks it: "diagramm",
  // "stroeme", "nahfeld", or empty for none.
  std::string abgeschnitten = "";
};

// The tables of `f` that the reader marks as cut, by the names of `Schnitt::abgeschnitten`.
inline std::string abgeschnitteneTabellen(const FrequenzErgebnis& f) {
  std::string namen;
  for (const auto& [gesetzt, name] : {std::pair{f.diagrammAbgeschnitten, "diagramm"},
                                      std::pair{f.stroemeAbgeschnitten, "stroeme"},
                                      std::pair{f.nahfeldAbgeschnitten, "nahfeld"}}) {
    if (!gesetzt) continue;
    if (!namen.empty()) namen += ",";
    namen += name;
  }
  return namen;
}

inline std::string geschnitten(const std::string& text, const Schnitt& s) {
  std::size_t pos = std::string::npos;
  for (int i = 0; i < s.n; ++i) pos = text.find(s.marke, pos == std::string::npos ? 0 : pos + 1);
  if (pos == std::string::npos) throw std::invalid_argument("nicht in der Ausgabe: " + s.marke);
  if (s.reihen < 0) return text.substr(0, text.rfind('\n', pos) + 1 + s.zeichen);
  pos = text.find('\n', pos) + 1;
  if (s.reihen > 0) {
    while (!NEC2Ausgabe::beginntMitZahl(text.substr(pos, text.find('\n', pos) - pos)))
      pos = text.find('\n', pos) + 1;
    for (int i = 0; i < s.reihen; ++i) pos = text.find('\n', pos) + 1;
  }
  return text.substr(0, pos + s.zeichen);
}

}  // namespace ferolith::test
