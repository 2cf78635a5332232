// System calls for the tests of saving files, for the seams of the writer, shared by the core and
// application tests: a write that stops short and then fails as a disk that fills up; a create
// and a write that look at the temporary file the moment it is there and before its text
// reaches it; a stat that fails as a network file system may.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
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

// What `beobachtendAnlegen` saw of the file it created, and `beobachtendSchreiben` at its first
// call: the file it writes before any text.
struct Beobachtung {
  std::optional<mode_t> angelegt;  // the permissions the file had when it was created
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

// Creates as the system does and notes the permissions of the new file in `beobachtet` before
// anything else can change them.
inline int beobachtendAnlegen(const char* pfad, int art, mode_t rechte) {
  const int fd = ::open(pfad, art, rechte);
  struct stat neu {};
  if (fd >= 0 && ::fstat(fd, &neu) == 0) beobachtet.angelegt = neu.st_mode & 07777;
  return fd;
}

// Every call fails with `injizierterFehler`, as stat does on a network file system that lost the
// file's handle (ESTALE) or a disk that failed (EIO).
inline int statScheitert(const char*, struct stat*) {
  errno = injizierterFehler;
  return -1;
}

}  // namespace ferolith::test
