// The end of the program: every run under way ends with its process group, every working folder
// goes, and no run starts afterwards. Ending is for good, so each case runs in a child process of
// its own (a death test) and reports through its exit code.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <future>
#include <system_error>
#include <thread>

#include "kern/lauf/prozess.hpp"
#include "kernskripte.hpp"

namespace ferolith {
namespace {

using namespace std::chrono_literals;
using Uhr = std::chrono::steady_clock;

class ProzessBeendenTest : public test::KernUmgebung {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    KernUmgebung::SetUp();
  }

  // A run of `programm` on its own thread, given back once `prozesse` processes of the test run.
  std::future<Prozess::DeckLauf> imHintergrund(const std::filesystem::path& programm,
                                               std::size_t prozesse) {
    auto lauf = std::async(std::launch::async, [programm] {
      return Prozess::deckRechnen(programm, {}, "GE 0\nEN\n", Prozess::standardZeitlimit);
    });
    test::warteBis([&] { return prozesseImTmp().size() >= prozesse; });
    return lauf;
  }
};

// In the child: a failed expectation ends it with a message and a code of its own.
void verlangen(bool bedingung, const char* was, int code) {
  if (bedingung) return;
  std::fprintf(stderr, "nicht erfuellt: %s\n", was);
  std::fflush(stderr);
  std::_Exit(code);
}

TEST_F(ProzessBeendenTest, LaufendeLaeufeEndenMitIhrerGruppeUndIhrenOrdnern) {
  const auto programm = skript("schlaeft", "sleep 60 &\nsleep 60\n");
  EXPECT_EXIT(
      {
        auto a = imHintergrund(programm, 2);
        auto b = imHintergrund(programm, 4);
        verlangen(prozesseImTmp().size() >= 4, "vier Prozesse laufen", 2);
        const auto beginn = Uhr::now();
        Prozess::alleBeenden();
        verlangen(Uhr::now() - beginn <= Prozess::nachfrist + 3s, "innerhalb der Nachfrist", 3);
        verlangen(a.wait_for(test::grosszuegig) == std::future_status::ready, "erster Lauf zurueck",
                  4);
        verlangen(b.wait_for(test::grosszuegig) == std::future_status::ready,
                  "zweiter Lauf zurueck", 5);
        verlangen(a.get().lauf.status == SIGTERM, "beendet mit SIGTERM", 6);
        verlangen(test::warteBis([&] { return prozesseImTmp().empty(); }), "kein Rest", 7);
        verlangen(reste().empty(), "kein Arbeitsordner", 8);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ProzessBeendenTest, WerSigtermIgnoriertIstInnerhalbDerNachfristTot) {
  // The script says when its trap is set: a SIGTERM that came before would end it at once and
  // leave the grace period untested.
  const auto programm = skript("stur", "trap '' TERM\n: > bereit\nwhile :; do sleep 1; done\n");
  EXPECT_EXIT(
      {
        auto lauf = imHintergrund(programm, 1);
        const auto bereit = [this] {
          for (const auto& ordner : std::filesystem::directory_iterator(tmp()))
            if (std::filesystem::exists(ordner.path() / "bereit")) return true;
          return false;
        };
        verlangen(test::warteBis(bereit), "Signal ignoriert", 2);
        const auto pids = prozesseImTmp();
        verlangen(!pids.empty(), "Lauf gestartet", 2);
        const auto beginn = Uhr::now();
        Prozess::alleBeenden();
        verlangen(Uhr::now() - beginn <= Prozess::nachfrist + 3s, "innerhalb der Nachfrist", 3);
        for (const int pid : pids) verlangen(test::prozessVerschwindet(pid), "getoetet", 4);
        verlangen(reste().empty(), "kein Arbeitsordner", 5);
        verlangen(lauf.wait_for(test::grosszuegig) == std::future_status::ready, "Lauf zurueck", 6);
        verlangen(lauf.get().lauf.status == SIGKILL, "erst mit SIGKILL beendet", 7);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ProzessBeendenTest, EndeRaeumtAuchLaeufeOhneFortgangAuf) {
  // Two runs that do not get on: one whose program's exec hangs (held by a lease on the file, as
  // on a hung network mount), and a working folder whose thread has not come to its run (a value
  // held here). The end of the program ends the first at once, as it ends a run under way: its
  // SIGTERM ends the hanging exec. Both folders go with it.
  const auto programm = skript("haengt", "exec sleep 300\n");
  if (!test::Startsperre(programm).gesetzt()) GTEST_SKIP() << test::keineStartsperre;
  EXPECT_EXIT(
      {
        test::Startsperre sperre(programm);
        verlangen(sperre.gesetzt(), "Sperre gesetzt", 2);
        auto lauf = std::async(std::launch::async, [programm] {
          return Prozess::deckRechnen(programm, {}, "EN\n", Prozess::standardZeitlimit);
        });
        verlangen(sperre.erreicht(), "Start haengt", 3);
        const auto ordner = Prozess::arbeitsordner();
        std::filesystem::create_directories(ordner.pfad() / "unter");
        Prozess::alleBeenden();
        verlangen(reste().empty(), "kein Arbeitsordner", 4);
        verlangen(lauf.wait_for(test::grosszuegig) == std::future_status::ready,
                  "Lauf zurueck, sein Start noch gesperrt", 5);
        sperre.aufheben();
        verlangen(lauf.get().lauf.status == SIGTERM, "im Start mit SIGTERM beendet", 6);
        verlangen(test::warteBis([&] { return prozesseImTmp().empty(); }), "kein Rest", 7);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ProzessBeendenTest, DanachStartetKeinLaufMehr) {
  const auto programm = skript("echo", "echo ja > a.out\n");
  EXPECT_EXIT(
      {
        Prozess::alleBeenden();
        bool abgelehnt = false;
        try {
          Prozess::deckRechnen(programm, {}, "EN\n", Prozess::standardZeitlimit);
        } catch (const std::filesystem::filesystem_error& fehler) {
          abgelehnt = fehler.code() == std::errc::operation_canceled;
        }
        verlangen(abgelehnt, "neuer Arbeitsordner abgelehnt", 2);
        verlangen(reste().empty(), "kein Arbeitsordner", 3);
        // Nor does a run in a folder of the caller's: its program never starts.
        const auto eigener = tmp().parent_path() / "eigener";
        std::filesystem::create_directories(eigener);
        bool abgebrochen = false;
        try {
          Prozess::ausfuehren(programm, {}, eigener, Prozess::standardZeitlimit);
        } catch (const Prozess::Abgebrochen&) {
          abgebrochen = true;
        }
        verlangen(abgebrochen, "Lauf im eigenen Ordner abgebrochen", 4);
        verlangen(!std::filesystem::exists(eigener / "a.out"), "Programm nicht gestartet", 5);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ferolith
