// How a program that lives for one run without a window uses the C library's heap.
#pragma once

#include <cstddef>

namespace ferolith::Speicher {

// What `fuerEinenLaufEinrichten` made of the heap.
struct Vorrat {
  std::size_t bytes = 0;      // the room the heap grew by at once, 0 when it could not
  bool grosseSeiten = false;  // the system takes that room in huge pages where it can
};

// A run's results come in blocks of up to megabytes (a pattern's rows, the text of a file) from
// many threads, and its memory is touched once, first by a page fault: each costs some
// microseconds, on a virtual machine over ten, and a run of a few hundred frequencies touches
// tens of megabytes. So: one heap for every thread, grown at once by a reserve the system may
// back with huge pages (one fault for two mebibytes), and blocks kept once freed, as handing one
// back costs a flush of every processor's address cache the program's threads ran on. Called
// once, early, before the program's threads start; a program that runs long (the window) keeps
// the library's defaults.
Vorrat fuerEinenLaufEinrichten();

}  // namespace ferolith::Speicher
