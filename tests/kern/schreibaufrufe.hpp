// Write calls for the tests of saving files, for the `schreiben` seam of the writer, shared by the
// core and application tests: one that stops short and then fails as a disk that fills up, and
// one that looks at the temporary file before its text reaches it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace ferolith::test {

// The first call writes part of what it was given, then every call fails with
// `injizierterFehler`. Both counters are set by the test before the write.
inline int injizierterFehler = 0;
inline int schreibaufrufe = 0;
inline ssize_t kurzSchreiben(int fd, const void* daten, size_t bytes) {
  if (schreibaufrufe++ == 0) return ::write(fd, daten, bytes / 2);
  errno = injizierterFehler;
  return -1;
}

// What `beobachtendSchreiben` saw at its first call: the file it writes before any text.
struct Beobachtung {
  int aufrufe = 0;
  mode_t rechte = 0;
  off_t groesse = -1;
  std::filesystem::path datei;
};
inline Beobachtung beobachtet;

// Writes as the system does; at the first call it notes the permissions, size and path of the
// file in `beobachtet`. The test empties `beobachtet` before the write.
inline ssize_t beobachtendSchreiben(int fd, const void* daten, size_t bytes) {
  if (beobachtet.aufrufe++ == 0) {
    struct stat art {};
    ::fstat(fd, &art);
    beobachtet.rechte = art.st_mode & 07777;
    beobachtet.groesse = art.st_size;
    std::error_code ohne;
    beobachtet.datei = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ohne);
  }
  return ::write(fd, daten, bytes);
}

}  // namespace ferolith::test
