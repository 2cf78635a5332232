// A file of rows per frequency made on several threads: whatever the number of threads, the same
// text in the same order, handed on in whole rows on the caller's thread, in pieces of about a
// mebibyte; an error on either side ends the file and is passed on.
#include "kern/formate/csv_zeilen.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ferolith {
namespace {

constexpr std::size_t kStueck = std::size_t{1} << 20;

// Frequencies 1, 2, 3 … MHz with i·i·37 rows each: none at the first, and the last few more than
// a mebibyte of text, so that a frequency's rows are cut into several pieces.
std::vector<FrequenzErgebnis> frequenzen(std::size_t n) {
  std::vector<FrequenzErgebnis> liste(n);
  for (std::size_t i = 0; i < n; ++i) liste[i].mhz = static_cast<double>(i + 1);
  return liste;
}

std::size_t zeilenZahl(const FrequenzErgebnis& f) {
  const auto i = static_cast<std::size_t>(f.mhz) - 1;
  return i * i * 37;
}

void zeilen(CsvZeilen& datei, std::string_view mhz, const FrequenzErgebnis& f) {
  for (std::size_t z = 0; z < zeilenZahl(f); ++z) {
    datei.feld(mhz);
    datei.zahl(static_cast<double>(z) + 0.5);
    datei.zeileEnde();
  }
}

// The file as it must read, written out here row by row.
std::string erwartet(const std::vector<FrequenzErgebnis>& liste) {
  std::string text = "MHz,Zeile\r\n";
  for (const FrequenzErgebnis& f : liste)
    for (std::size_t z = 0; z < zeilenZahl(f); ++z)
      text += std::to_string(static_cast<int>(f.mhz)) + "," + std::to_string(z) + ".5\r\n";
  return text;
}

TEST(CsvZeilen, GleicherTextMitJederZahlVonThreads) {
  const auto liste = frequenzen(40);
  const std::string soll = erwartet(liste);
  ASSERT_GT(soll.size(), 4 * kStueck);
  for (const std::size_t helfer : {0u, 1u, 2u, 3u, 8u, 64u}) {
    SCOPED_TRACE(helfer);
    std::vector<std::string> stuecke;
    std::vector<std::thread::id> threads;
    CsvZeilen::jeFrequenz(
        "MHz,Zeile", liste,
        [&](std::string_view s) {
          stuecke.emplace_back(s);
          threads.push_back(std::this_thread::get_id());
        },
        zeilen, helfer);
    std::string ganz;
    for (const std::string& s : stuecke) {
      EXPECT_LE(s.size(), kStueck + 256);
      EXPECT_TRUE(s.ends_with("\r\n"));  // no row cut apart
      ganz += s;
    }
    EXPECT_EQ(ganz, soll);
    // Small frequencies go on gathered, not a piece each.
    EXPECT_LE(stuecke.size(), soll.size() / (kStueck / 2) + 2);
    for (const std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  }
}

TEST(CsvZeilen, OhneFrequenzNurDerKopf) {
  for (const std::size_t helfer : {1u, 8u}) {
    std::string ganz;
    CsvZeilen::jeFrequenz(
        "MHz,Zeile", {}, [&](std::string_view s) { ganz += s; }, zeilen, helfer);
    EXPECT_EQ(ganz, "MHz,Zeile\r\n");
  }
}

// A frequency whose rows cannot be made ends the file: the error comes out of the call, and what
// was handed on before it is the file's beginning, never a row of a later frequency.
TEST(CsvZeilen, FehlerBeimZeilenMachenEndetDieDatei) {
  const auto liste = frequenzen(30);
  const std::string soll = erwartet(liste);
  for (const std::size_t helfer : {1u, 4u, 16u}) {
    SCOPED_TRACE(helfer);
    std::string ganz;
    std::atomic<int> nachFehler{0};
    EXPECT_THROW(
        CsvZeilen::jeFrequenz(
            "MHz,Zeile", liste, [&](std::string_view s) { ganz += s; },
            [&](CsvZeilen& datei, std::string_view mhz, const FrequenzErgebnis& f) {
              if (f.mhz == 12) throw std::runtime_error("kaputt");
              if (f.mhz > 12 + 4 * static_cast<double>(helfer)) ++nachFehler;
              zeilen(datei, mhz, f);
            },
            helfer),
        std::runtime_error);
    EXPECT_TRUE(soll.starts_with(ganz));
    EXPECT_EQ(ganz.find("\r\n12,"), std::string::npos);
    // The threads stop: none makes rows far beyond what may wait to be handed on.
    EXPECT_EQ(nachFehler.load(), 0);
  }
}

// A piece that cannot be taken (a full disk) ends the file the same way.
TEST(CsvZeilen, FehlerBeimWeitergebenEndetDieDatei) {
  const auto liste = frequenzen(40);
  for (const std::size_t helfer : {1u, 8u}) {
    SCOPED_TRACE(helfer);
    int gegeben = 0;
    EXPECT_THROW(CsvZeilen::jeFrequenz(
                     "MHz,Zeile", liste,
                     [&](std::string_view) {
                       if (++gegeben == 2) throw std::runtime_error("voll");
                     },
                     zeilen, helfer),
                 std::runtime_error);
    EXPECT_EQ(gegeben, 2);
  }
}

// While the file does not take its pieces, the threads make no more than four frequencies each
// beyond what it took, and wait; when the file then fails, the waiting threads end too.
TEST(CsvZeilen, WartendeThreadsEndenMitDemFehler) {
  // A header of more than a mebibyte goes out as soon as the first frequency is handed on.
  const std::string kopf(kStueck + 1, 'k');
  const auto liste = frequenzen(100);
  for (const std::size_t helfer : {2u, 5u}) {
    SCOPED_TRACE(helfer);
    const std::size_t voraus = 4 * helfer;
    std::atomic<std::size_t> gemacht{0};
    std::size_t beimErstenStueck = 0;
    EXPECT_THROW(
        CsvZeilen::jeFrequenz(
            kopf, liste,
            [&](std::string_view) {
              // The first frequency is handed on; the threads fill what may wait, then stop.
              const auto frist = std::chrono::steady_clock::now() + std::chrono::seconds(60);
              while (gemacht.load() < 1 + voraus && std::chrono::steady_clock::now() < frist)
                std::this_thread::yield();
              beimErstenStueck = gemacht.load();
              throw std::runtime_error("voll");
            },
            [&](CsvZeilen& datei, std::string_view mhz, const FrequenzErgebnis&) {
              ++gemacht;
              datei.feld(mhz);
              datei.zeileEnde();
            },
            helfer),
        std::runtime_error);
    EXPECT_EQ(beimErstenStueck, 1 + voraus);
    EXPECT_EQ(gemacht.load(), 1 + voraus);
  }
}

}  // namespace
}  // namespace ferolith
