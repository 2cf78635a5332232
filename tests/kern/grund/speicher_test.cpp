// The heap of a run without a window: one heap for every thread, a reserve taken at once and
// advised to huge pages, large blocks kept in the heap and not handed back. Each test runs in a
// process of its own (ctest), as the setting is once per process.
#include "kern/grund/speicher.hpp"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace ferolith {
namespace {

std::uintptr_t adresse(const void* zeiger) { return reinterpret_cast<std::uintptr_t>(zeiger); }

// The line of /proc/self/smaps that opens the mapping holding `zeiger`, and that mapping's
// "VmFlags" line; empty when none holds it.
struct Abbildung {
  std::string kopf;
  std::string merkmale;
};

Abbildung abbildungVon(const void* zeiger) {
  std::ifstream smaps("/proc/self/smaps");
  Abbildung gefunden;
  bool drin = false;
  for (std::string zeile; std::getline(smaps, zeile);) {
    unsigned long von = 0, bis = 0;
    char strich = 0;
    std::istringstream felder(zeile);
    if (zeile.find(':') > zeile.find(' ') && (felder >> std::hex >> von >> strich >> bis) &&
        strich == '-') {
      drin = von <= adresse(zeiger) && adresse(zeiger) < bis;
      if (drin) gefunden.kopf = zeile;
    } else if (drin && zeile.starts_with("VmFlags:")) {
      gefunden.merkmale = zeile;
    }
  }
  return gefunden;
}

bool imHeap(const void* zeiger) { return abbildungVon(zeiger).kopf.ends_with("[heap]"); }

// Whether small blocks come from the C library's heap; a sanitizer's allocator maps its own.
bool heapDerBibliothek() {
  void* probe = std::malloc(64);
  const bool ja = imHeap(probe);
  std::free(probe);
  return ja;
}

// How many heaps the library keeps (the main one, one per further arena).
int heapAnzahl() {
  char* text = nullptr;
  std::size_t laenge = 0;
  FILE* strom = ::open_memstream(&text, &laenge);
  ::malloc_info(0, strom);
  std::fclose(strom);
  int anzahl = 0;
  for (std::string_view rest(text, laenge); rest.find("<heap nr=") != std::string_view::npos;) {
    rest.remove_prefix(rest.find("<heap nr=") + 1);
    ++anzahl;
  }
  std::free(text);
  return anzahl;
}

// The system may give huge pages to a program that asks for them.
bool grosseSeitenMoeglich() {
  std::ifstream datei("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  return std::getline(datei, text) && text.find("[never]") == std::string::npos;
}

TEST(Speicher, DerVorratLiegtAmStueckImHeapUndBleibt) {
  const bool heap = heapDerBibliothek();
  const auto vorher = adresse(::sbrk(0));
  const Speicher::Vorrat vorrat = Speicher::fuerEinenLaufEinrichten();
  if (!heap) {
    EXPECT_EQ(vorrat.bytes, 0u);
    EXPECT_FALSE(vorrat.grosseSeiten);
    return;
  }
  EXPECT_EQ(vorrat.bytes, adresse(::sbrk(0)) - vorher);
  EXPECT_GE(vorrat.bytes, std::size_t{64} << 20);

  // A block of 20 MiB comes from the reserve, not from a mapping of its own, and freed it stays.
  const void* ende = ::sbrk(0);
  void* block = std::malloc(std::size_t{20} << 20);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(imHeap(block)) << abbildungVon(block).kopf;
  EXPECT_EQ(::sbrk(0), ende) << "the block did not fit the reserve";
  const Abbildung mitte = abbildungVon(static_cast<char*>(block) + (std::size_t{10} << 20));
  std::free(block);
  EXPECT_EQ(::sbrk(0), ende) << "the freed block went back to the system";

  if (!grosseSeitenMoeglich()) GTEST_SKIP() << "das System gibt keine grossen Seiten";
  EXPECT_TRUE(vorrat.grosseSeiten);
  EXPECT_NE(mitte.merkmale.find(" hg"), std::string::npos) << mitte.kopf << '\n' << mitte.merkmale;
}

TEST(Speicher, AlleThreadsNehmenAusDemEinenHeap) {
  if (!heapDerBibliothek()) GTEST_SKIP() << "der Allokator nimmt keinen Heap";
  if (heapAnzahl() != 1) GTEST_SKIP() << "dieser Prozess hat schon weitere Heaps";
  Speicher::fuerEinenLaufEinrichten();
  void* block = nullptr;
  std::thread([&block] { block = std::malloc(std::size_t{1} << 20); }).join();
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(imHeap(block)) << abbildungVon(block).kopf;
  std::free(block);
  EXPECT_EQ(heapAnzahl(), 1);
}

}  // namespace
}  // namespace ferolith
