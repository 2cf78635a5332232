// An open file descriptor as a value, and writing a whole buffer to one: for the process runner,
// its watcher program and the application's file saving, which all work with the system calls.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <utility>

namespace ferolith {

// An open file descriptor, closed with the value. Move-only.
class Deskriptor {
 public:
  explicit Deskriptor(int fd = -1) : fd_(fd) {}
  Deskriptor(Deskriptor&& anderer) noexcept : fd_(std::exchange(anderer.fd_, -1)) {}
  Deskriptor& operator=(Deskriptor&& anderer) noexcept {
    if (this != &anderer) {
      schliessen();
      fd_ = std::exchange(anderer.fd_, -1);
    }
    return *this;
  }
  Deskriptor(const Deskriptor&) = delete;
  Deskriptor& operator=(const Deskriptor&) = delete;
  ~Deskriptor() { schliessen(); }
  int fd() const { return fd_; }
  // Closes now: 0, or the error number of close(2). On a network file system the last write
  // error may show only here.
  int schliessen() {
    if (fd_ < 0) return 0;
    return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno;
  }
  // The descriptor, no longer closed by the value.
  int abgeben() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The system call that writes: ::write, or in tests one that stops short and fails.
using Schreibaufruf = ssize_t (*)(int, const void*, size_t);

// Writes all `laenge` bytes, on after interruptions: 0, or the error number of the call that
// failed. A write that stops short (a full disk, the file size limit) is no error yet; the next
// call says why it cannot go on, and one that makes no progress without a reason is EIO.
inline int ganzSchreiben(int fd, const void* daten, std::size_t laenge,
                         Schreibaufruf schreiben = ::write) {
  const char* rest = static_cast<const char*>(daten);
  while (laenge > 0) {
    const ssize_t n = schreiben(fd, rest, laenge);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // never loop on it
    rest += n;
    laenge -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace ferolith
