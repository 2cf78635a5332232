#include "kern/grund/speicher.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace ferolith::Speicher {

namespace {

// Enough for the parsed results and files of a few hundred frequencies with a full pattern;
// beyond it the heap grows as usual, in small pages.
constexpr std::size_t kVorrat = std::size_t{64} << 20;
// The library's own default, set back once the reserve is there, so that later growth asks the
// system for no more than it needs.
constexpr int kUeberschussStandard = 128 << 10;

std::uintptr_t adresse(void* zeiger) { return reinterpret_cast<std::uintptr_t>(zeiger); }

}  // namespace

Vorrat fuerEinenLaufEinrichten() {
  ::mallopt(M_ARENA_MAX, 1);
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 512 << 20);

  // A block larger than the free room at the heap's top makes the library grow the heap, by the
  // block and the surplus asked for; freed, it leaves that room at the top.
  ::mallopt(M_TOP_PAD, static_cast<int>(kVorrat));
  const std::uintptr_t vorher = adresse(::sbrk(0));
  // volatile: the compiler would drop a block nobody uses.
  void* volatile block = ::malloc(::mallinfo2().keepcost + (std::size_t{1} << 20));
  ::free(block);
  const std::uintptr_t nachher = adresse(::sbrk(0));
  ::mallopt(M_TOP_PAD, kUeberschussStandard);

  // Without a contiguous heap (a sanitizer's own allocator, or no room left) nothing grew.
  if (nachher <= vorher) return {};
  const auto seite = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t anfang = (vorher + seite - 1) / seite * seite;
  Vorrat vorrat{nachher - vorher, false};
  if (nachher > anfang)
    vorrat.grosseSeiten =
        ::madvise(reinterpret_cast<void*>(anfang), nachher - anfang, MADV_HUGEPAGE) == 0;
  return vorrat;
}

}  // namespace ferolith::Speicher
