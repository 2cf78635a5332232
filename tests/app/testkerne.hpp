// Kernels whose answers and timing the state tests control: an in-process kernel that answers
// each run through a function of the test (and records every deck), a gate that holds a run
// until the test opens it, and a private temporary folder with shell-script kernels for runs of
// real processes.
#pragma once

#include <QTest>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../kern/privater_tmp.hpp"
#include "kern/ausgabe/ergebnis.hpp"
#include "kern/lauf/externer_kern.hpp"
#include "kern/lauf/nec2c_kern.hpp"
#include "kern/lauf/rechenkern.hpp"
#include "zustand/app_modell.hpp"

namespace ferolith::test {

// Holds the runs that pass it until the test opens it.
class Tor {
 public:
  void warten() {
    std::unique_lock sperre(sperre_);
    ++wartend_;
    geaendert_.notify_all();
    geaendert_.wait(sperre, [this] { return offen_; });
  }
  void oeffnen() {
    const std::scoped_lock sperre(sperre_);
    offen_ = true;
    geaendert_.notify_all();
  }
  // Waits (processing events) until `anzahl` runs stand at the gate; false when they have not
  // come within a minute, which leaves room for the nec2c runs before them on a busy machine.
  bool erreicht(int anzahl = 1) {
    return QTest::qWaitFor(
        [&] {
          const std::scoped_lock sperre(sperre_);
          return wartend_ >= anzahl;
        },
        60000);
  }

 private:
  std::mutex sperre_;
  std::condition_variable geaendert_;
  int wartend_ = 0;
  bool offen_ = false;
};

// A kernel computed in the test process: run number n (counting from 0) with deck d gives
// `antwort(n, d)`; every deck is recorded in the order the runs began.
class SteuerKern final : public Rechenkern {
 public:
  using Antwort = std::function<NECErgebnis(int lauf, const std::string& deck)>;

  explicit SteuerKern(Antwort antwort, std::string kennung = "test")
      : antwort_(std::move(antwort)), kennung_(std::move(kennung)) {}

  std::string kennung() const override { return kennung_; }
  std::string name() const override { return "Testkern"; }
  std::string beschreibung() const override { return "rechnet im Testprozess"; }
  bool verfuegbar() const override { return true; }

  NECErgebnis rechnen(const std::string& deck) const override {
    int lauf = 0;
    {
      const std::scoped_lock sperre(sperre_);
      lauf = static_cast<int>(decks_.size());
      decks_.push_back(deck);
    }
    NECErgebnis ergebnis = antwort_(lauf, deck);
    ergebnis.kern = name();
    return ergebnis;
  }

  std::vector<std::string> decks() const {
    const std::scoped_lock sperre(sperre_);
    return decks_;
  }

 private:
  Antwort antwort_;
  std::string kennung_;
  mutable std::mutex sperre_;
  mutable std::vector<std::string> decks_;
};

// An outside kernel program run as "programm a.nec a.out", without deck adaptations, under its
// own time limit.
inline RechenkernZeiger programmKern(const std::string& kennung, const std::string& name,
                                     const std::filesystem::path& programm,
                                     double zeitlimit = Prozess::standardZeitlimit) {
  return std::make_shared<ExternerKern>(kennung, name, "", programm,
                                        std::vector<std::string>{"{ein}", "{aus}"}, false, false,
                                        false, zeitlimit);
}

// An application state without automatic computing whose kernel list is nec2c and `kern`, and
// whose chosen kernel is `kern`'s identifier.
inline void mitKern(AppModell& app, const RechenkernZeiger& kern) {
  app.setAutomatisch(false);
  app.setKerne({std::make_shared<Nec2cKern>(), kern});
  app.setKernKennung(QString::fromStdString(kern->kennung()));
}

// nec2c's own result for a deck, computed here in the test.
inline NECErgebnis nec2c(const std::string& deck) { return Nec2cKern().rechnen(deck); }

// A private temporary folder for the working folders of one test (TMPDIR points there while the
// value lives), with executable shell scripts beside it.
class TestOrdner : public PrivaterTmp {
 public:
  TestOrdner() : PrivaterTmp("ferolith-app-test") {}

  // The working folders in which a process runs: one per kernel run under way.
  std::vector<std::filesystem::path> laufendeOrdner() const {
    std::set<std::filesystem::path> ordner;
    for (const int pid : prozesse()) {
      std::error_code fehler;
      const auto cwd =
          std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", fehler);
      if (fehler) continue;  // ended meanwhile
      const auto relativ = cwd.lexically_relative(tmp());
      if (!relativ.empty() && *relativ.begin() != "..") ordner.insert(tmp() / *relativ.begin());
    }
    return {ordner.begin(), ordner.end()};
  }

  // How many kernel runs are under way whose deck contains `text`.
  int laeufeMitDeck(const std::string& text) const;

  // How many kernel runs are under way whose working folder passes `welche`.
  int laeufe(const std::function<bool(const std::filesystem::path& ordner)>& welche) const {
    const auto ordner = laufendeOrdner();
    return static_cast<int>(std::count_if(ordner.begin(), ordner.end(), welche));
  }
};

// Whether the deck of the run in `ordner` ("a.nec") contains `text`; false once it is gone.
inline bool deckEnthaelt(const std::filesystem::path& ordner, const std::string& text) {
  std::ifstream deck(ordner / "a.nec");
  const std::string inhalt((std::istreambuf_iterator<char>(deck)), {});
  return inhalt.find(text) != std::string::npos;
}

inline int TestOrdner::laeufeMitDeck(const std::string& text) const {
  return laeufe([&text](const std::filesystem::path& o) { return deckEnthaelt(o, text); });
}

// How long a run that is ended "at once" may take to be gone on a busy machine: far more than
// it ever needs, and far less than a hanging kernel (`haengt`) would run by itself.
constexpr int sofortMs = 30000;

// What a hanging kernel program runs: 300 s, ten times the deadline for ending it.
inline const std::string haengt = "exec sleep 300";

// A kernel program (in `ordner`) that computes as nec2c does, except on decks that contain
// `marke`: on those it hangs.
inline RechenkernZeiger haengenderKern(const TestOrdner& ordner, const std::string& marke) {
  const auto programm =
      ordner.skript("kerne/haengt", "if grep -q '" + marke + "' \"$1\"; then " + haengt + "; fi\n" +
                                        "exec " FEROLITH_NEC2C " -i \"$1\" -o \"$2\"\n");
  return programmKern("haengt", "Hängt", programm);
}

// A kernel program (in `ordner`) that records each of its starts as a line of the file
// "starts" beside it, then runs `befehl` (by default nec2c on its deck), under the time limit
// `zeitlimit`: a test tells by `starts` that no run began.
inline RechenkernZeiger zaehlenderKern(const TestOrdner& ordner,
                                       double zeitlimit = Prozess::standardZeitlimit,
                                       const std::string& befehl = "exec " FEROLITH_NEC2C
                                                                   " -i \"$1\" -o \"$2\"") {
  const auto programm = ordner.skript(
      "kerne/zaehlt", "echo >> '" + (ordner.wurzel() / "starts").string() + "'\n" + befehl + "\n");
  return programmKern("zaehlt", "Zählt", programm, zeitlimit);
}

// How many runs the kernel of `zaehlenderKern` has begun.
inline int starts(const TestOrdner& ordner) {
  std::ifstream datei(ordner.wurzel() / "starts");
  return static_cast<int>(std::count(std::istreambuf_iterator<char>(datei), {}, '\n'));
}

}  // namespace ferolith::test
