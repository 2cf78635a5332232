// An in-process kernel for the tests of the sweep and the optimiser: it computes nothing, but
// answers each deck through a function of the test, records every deck it was given and counts
// how many of its runs overlap.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../textzeilen.hpp"
#include "kern/ausgabe/ergebnis.hpp"
#include "kern/ausgabe/nec2_zahlen.hpp"
#include "kern/lauf/rechenkern.hpp"

namespace ferolith::test {

class TestKern final : public Rechenkern {
 public:
  using Antwort = std::function<NECErgebnis(const std::string& deck)>;

  // `dauer` is how long each run lingers, so that parallel runs overlap visibly; `zeitlimit` is
  // the time limit the kernel declares for a run (it ends none).
  explicit TestKern(Antwort antwort, std::chrono::milliseconds dauer = std::chrono::milliseconds(0),
                    double zeitlimit = Prozess::standardZeitlimit)
      : antwort_(std::move(antwort)), dauer_(dauer), zeitlimit_(zeitlimit) {}

  std::string kennung() const override { return "test"; }
  std::string name() const override { return "Testkern"; }
  std::string beschreibung() const override { return "rechnet im Prozess"; }
  bool verfuegbar() const override { return true; }
  double zeitlimit() const override { return zeitlimit_; }

  NECErgebnis rechnen(const std::string& deck) const override {
    {
      const std::scoped_lock sperre(sperre_);
      decks_.push_back(deck);
    }
    const int n = ++laufend_;
    int alt = hoechstens_.load();
    while (n > alt && !hoechstens_.compare_exchange_weak(alt, n)) {
    }
    struct Ende {
      const TestKern& kern;
      ~Ende() {
        --kern.laufend_;
        ++kern.beendet_;
      }
    } ende{*this};
    std::this_thread::sleep_for(dauer_);
    NECErgebnis ergebnis = antwort_(deck);
    ergebnis.kern = name();
    return ergebnis;
  }

  // The decks in the order the runs began.
  std::vector<std::string> decks() const {
    const std::scoped_lock sperre(sperre_);
    return decks_;
  }
  int hoechstensGleichzeitig() const { return hoechstens_.load(); }
  int beendet() const { return beendet_.load(); }

 private:
  Antwort antwort_;
  std::chrono::milliseconds dauer_;
  double zeitlimit_;
  mutable std::mutex sperre_;
  mutable std::vector<std::string> decks_;
  mutable std::atomic<int> laufend_{0};
  mutable std::atomic<int> hoechstens_{0};
  mutable std::atomic<int> beendet_{0};
};

// The lines of a deck that begin with a card type ("FR", "GW", ...), in deck order.
inline std::vector<std::string> zeilen(const std::string& deck, const std::string& typ) {
  std::vector<std::string> gefunden;
  for (std::string& zeile : zeilen(deck))
    if (zeile.rfind(typ + " ", 0) == 0 || zeile == typ) gefunden.push_back(std::move(zeile));
  return gefunden;
}

// The numbers of the first card line of a type, fields in order after the type.
inline std::vector<double> felder(const std::string& deck, const std::string& typ) {
  const auto liste = zeilen(deck, typ);
  if (liste.empty()) return {};
  return NEC2Ausgabe::zahlen(liste.front());
}

// The frequencies an FR line asks for (linear stepping).
inline std::vector<double> frequenzen(const std::string& deck) {
  const auto fr = felder(deck, "FR");
  std::vector<double> mhz;
  if (fr.size() < 6) return mhz;
  for (int i = 0; i < static_cast<int>(fr[1]); ++i) mhz.push_back(fr[4] + fr[5] * i);
  return mhz;
}

}  // namespace ferolith::test
