// A lower limit on the size of the files this process and the kernel runs it starts may write,
// shared by the core and application tests: the runner and the pre-check both take it as the
// limit of a run's output.
#pragma once

#include <sys/resource.h>

namespace ferolith::test {

// While the value lives, this process and the runs it starts write no file larger than `bytes`
// (ulimit -f, the soft limit).
class Dateigrenze {
 public:
  explicit Dateigrenze(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &alt_);
    rlimit neu = alt_;
    neu.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &neu);
  }
  ~Dateigrenze() { ::setrlimit(RLIMIT_FSIZE, &alt_); }
  Dateigrenze(const Dateigrenze&) = delete;
  Dateigrenze& operator=(const Dateigrenze&) = delete;

 private:
  rlimit alt_{};
};

}  // namespace ferolith::test
