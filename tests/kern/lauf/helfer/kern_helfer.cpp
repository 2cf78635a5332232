// A small program for the tests of the process runner: it runs one kernel program on a deck as
// the application would, so that a test can kill it with its process group, or make it crash,
// while the run is under way, or start it where the watcher program is missing.
//
//   kern_helfer <kernel program>
//
// Exit 0 after the run, 3 with the error's text on standard error when the run failed.
#include <sys/resource.h>

#include <cstdio>
#include <exception>

#include "kern/lauf/prozess.hpp"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // A crash of this program is part of the tests; it needs no core file.
  const rlimit keinKern{0, 0};
  ::setrlimit(RLIMIT_CORE, &keinKern);
  try {
    const auto lauf = ferolith::Prozess::deckRechnen(argv[1], {}, "EN\n", 300);
    std::printf("%d\n", lauf.lauf.status);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 3;
  }
}
