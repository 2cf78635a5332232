// The command line of a benchmark: whole numbers in their places, a word where one is allowed.
// A wrong argument (no whole number, below its least value, a word not among those allowed, one
// too many) prints what was wrong and the usage and ends the program with status 2: a typo never
// measures something else than what was asked for.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace ferolith::bench {

class Aufruf {
 public:
  // `verwendung`: the arguments as the usage line shows them, "[runden] [drähte]". More than
  // `hoechstens` arguments are wrong.
  Aufruf(int argc, char** argv, std::string verwendung, int hoechstens)
      : argc_(argc), argv_(argv), verwendung_(std::move(verwendung)) {
    if (argc_ - 1 > hoechstens)
      falsch("„" + std::string(argv_[hoechstens + 1]) + "“ ist ein Argument zu viel");
  }

  // The argument at `stelle` (1 for the first) as a whole number of at least `mindestens`, named
  // `was` when it is wrong; `vorgabe` when it is not given.
  int zahl(int stelle, int vorgabe, int mindestens, std::string_view was) const {
    if (stelle >= argc_) return vorgabe;
    const std::string_view text = argv_[stelle];
    int wert = 0;
    const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
    if (fehler != std::errc() || ende != text.data() + text.size() || wert < mindestens)
      falsch(std::string(was) + ": „" + std::string(text) + "“ ist keine ganze Zahl ab " +
             std::to_string(mindestens));
    return wert;
  }

  // The argument at `stelle`, one of `woerter`; the first of them when it is not given.
  std::string_view wort(int stelle, std::initializer_list<std::string_view> woerter) const {
    if (stelle >= argc_) return *woerter.begin();
    const std::string_view text = argv_[stelle];
    for (const std::string_view w : woerter)
      if (w == text) return w;
    // "weder a noch b", "weder a, b noch c"
    std::string liste;
    for (const std::string_view w : woerter) {
      if (!liste.empty()) liste += w == *std::prev(woerter.end()) ? " noch " : ", ";
      liste += w;
    }
    falsch("„" + std::string(text) + "“ ist weder " + liste);
  }

 private:
  [[noreturn]] void falsch(const std::string& grund) const {
    const std::string name = argc_ > 0 ? argv_[0] : "bench";
    const std::string aufruf = verwendung_.empty() ? name : name + " " + verwendung_;
    std::fprintf(stderr, "%s: %s.\nAufruf: %s\n", name.c_str(), grund.c_str(), aufruf.c_str());
    std::exit(2);
  }

  int argc_;
  char** argv_;
  std::string verwendung_;
};

}  // namespace ferolith::bench
