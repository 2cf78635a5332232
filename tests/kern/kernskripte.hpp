// Test helpers for kernel runs: a private temporary folder for the working folders of one test
// (so "nothing left behind" can be checked while other test processes run), fake kernel
// programs written as small shell scripts, and a look into /proc for processes of a run.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dateigrenze.hpp"
#include "privater_tmp.hpp"

namespace ferolith::test {

class KernUmgebung : public ::testing::Test {
 protected:
  void SetUp() override {
    ordner_.emplace("ferolith-test");
    skripte_ = ordner_->wurzel() / "skripte";
    std::filesystem::create_directories(skripte_);
  }

  void TearDown() override { ordner_.reset(); }

  // The temporary folder the runs of this test see.
  std::filesystem::path tmp() const { return ordner_->tmp(); }

  // What is left in the temporary folder (working folders that were not removed).
  std::vector<std::string> reste() const { return ordner_->reste(); }

  // An executable shell script with the given body.
  std::filesystem::path skript(const std::string& name, const std::string& rumpf) const {
    return ordner_->skript(std::filesystem::path("skripte") / name, rumpf);
  }

  // A file beside the scripts (reference outputs the fake kernels copy).
  std::filesystem::path datei(const std::string& name, const std::string& inhalt) const {
    const auto pfad = skripte_ / name;
    std::ofstream(pfad, std::ios::binary) << inhalt;
    return pfad;
  }

  // Processes of the test's runs and anything they left behind.
  std::vector<int> prozesseImTmp() const { return ordner_->prozesse(); }

 private:
  std::optional<PrivaterTmp> ordner_;
  std::filesystem::path skripte_;
};

// A process as /proc/PID/stat shows it: its state letter ('R', 'S', 'Z' for a zombie …) and its
// parent.
struct ProzessStand {
  char zustand = 0;
  int eltern = -1;
};

// None when the process is gone. The fields are read behind the name's closing parenthesis: the
// name itself may hold spaces and parentheses.
inline std::optional<ProzessStand> prozessStand(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string zeile;
  if (!std::getline(stat, zeile)) return std::nullopt;
  const auto klammer = zeile.rfind(')');
  if (klammer == std::string::npos || klammer + 2 >= zeile.size()) return std::nullopt;
  ProzessStand stand;
  std::istringstream(zeile.substr(klammer + 2)) >> stand.zustand >> stand.eltern;
  return stand;
}

// Whether a process still exists (a zombie counts as gone: it runs no more code).
inline bool prozessLebt(int pid) {
  const auto stand = prozessStand(pid);
  return stand && stand->zustand != 'Z';
}

// How long a test waits for a condition: the margin of a busy two-core machine, far beyond what
// an idle one needs (the wait ends as soon as the condition holds).
inline constexpr std::chrono::seconds grosszuegig{30};

// Waits until `bedingung` holds, up to `frist`; whether it holds.
template <typename Bedingung>
bool warteBis(Bedingung bedingung, std::chrono::steady_clock::duration frist = grosszuegig) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  while (!bedingung()) {
    if (std::chrono::steady_clock::now() > ende) return bedingung();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Waits for a killed process to vanish (its reaping by init is not immediate).
inline bool prozessVerschwindet(int pid) {
  return warteBis([pid] { return !prozessLebt(pid); });
}

// Waits for a process group to be gone, zombies included.
inline bool gruppeVerschwindet(int gruppe) {
  return warteBis([gruppe] { return ::kill(-gruppe, 0) != 0 && errno == ESRCH; });
}

// While a value lives, an exec of `programm` waits, as one from a hung network mount would: this
// process holds a write lease on the file, and the open that the exec makes waits until the
// lease is given up (or the system breaks it, after /proc/sys/fs/lease-break-time, 45 s by
// default). SIGIO, with which the system tells of the waiting open, is ignored meanwhile. The
// file must be this process's (or the process root) and open nowhere else.
class Startsperre {
 public:
  explicit Startsperre(const std::filesystem::path& programm)
      : fd_(::open(programm.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct sigaction ignorieren {};
    ignorieren.sa_handler = SIG_IGN;
    sigemptyset(&ignorieren.sa_mask);
    ::sigaction(SIGIO, &ignorieren, &alt_);
    gesetzt_ = fd_ >= 0 && ::fcntl(fd_, F_SETLEASE, F_WRLCK) == 0;
  }
  ~Startsperre() {
    aufheben();
    ::sigaction(SIGIO, &alt_, nullptr);
  }
  Startsperre(const Startsperre&) = delete;
  Startsperre& operator=(const Startsperre&) = delete;

  // Whether the lease holds (a file system may refuse leases: `keineStartsperre`).
  bool gesetzt() const { return gesetzt_; }

  // Whether an exec of the program has begun and waits on the lease, up to `frist`.
  bool erreicht(std::chrono::steady_clock::duration frist = grosszuegig) const {
    return warteBis([this] { return ::fcntl(fd_, F_GETLEASE) != F_WRLCK; }, frist);
  }

  // Whether nothing has opened the program since the lease was taken: no exec has begun.
  bool unberuehrt() const { return ::fcntl(fd_, F_GETLEASE) == F_WRLCK; }

  // Lets a waiting exec go on.
  void aufheben() {
    if (fd_ < 0) return;
    ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool gesetzt_ = false;
  struct sigaction alt_ {};
};

// Why a test of a start that hangs cannot be made here.
inline constexpr const char* keineStartsperre =
    "hier lässt sich kein Start anhalten: das Dateisystem gibt keine Lease auf das Programm";

// A shell line that waits (up to a minute) until the file `datei` exists: a kernel script waits
// for a helper it started, instead of sleeping for a time that a busy machine may exceed.
inline std::string warteAufDatei(const std::string& datei) {
  return "i=0; while [ ! -e " + datei + " ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done\n";
}

}  // namespace ferolith::test
