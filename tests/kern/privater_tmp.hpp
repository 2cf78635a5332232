// A private temporary folder for one test, shared by the core and application tests: the
// working folders of the test's kernel runs land there, so "nothing left behind" can be checked
// while other test processes run.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace ferolith {

// A fresh root below the system's temporary folder with "tmp" in it; TMPDIR points to "tmp"
// while the value lives. At the end TMPDIR is restored and the root removed with its content.
class PrivaterTmp {
 public:
  explicit PrivaterTmp(const std::string& praefix) {
    std::string muster = (std::filesystem::temp_directory_path() / (praefix + "-XXXXXX")).string();
    if (::mkdtemp(muster.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "kein Testordner");
    }
    wurzel_ = muster;
    std::filesystem::create_directories(tmp());
    if (const char* alt = std::getenv("TMPDIR")) altTmp_ = alt;
    ::setenv("TMPDIR", tmp().c_str(), 1);
  }
  ~PrivaterTmp() {
    if (altTmp_) {
      ::setenv("TMPDIR", altTmp_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    // A test that failed may leave runs on their way out, removing their folders while this
    // removal runs (it then stops at an entry that vanished): tried again for a while, so that
    // a failing test leaves nothing either.
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      std::error_code fehler;
      std::filesystem::remove_all(wurzel_, fehler);
      if (!fehler || std::chrono::steady_clock::now() > ende) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  PrivaterTmp(const PrivaterTmp&) = delete;
  PrivaterTmp& operator=(const PrivaterTmp&) = delete;

  std::filesystem::path wurzel() const { return wurzel_; }
  // The temporary folder the runs of the test see.
  std::filesystem::path tmp() const { return wurzel_ / "tmp"; }

  // An executable shell script at `pfad` below the root (folders made as needed).
  std::filesystem::path skript(const std::filesystem::path& pfad, const std::string& rumpf) const {
    const auto ziel = wurzel_ / pfad;
    std::filesystem::create_directories(ziel.parent_path());
    std::ofstream(ziel, std::ios::binary) << "#!/bin/sh\n" << rumpf;
    std::filesystem::permissions(ziel, std::filesystem::perms::owner_all);
    return ziel;
  }

  // What is left in the temporary folder (working folders that were not removed).
  std::vector<std::string> reste() const {
    std::vector<std::string> namen;
    for (const auto& e : std::filesystem::directory_iterator(tmp())) {
      namen.push_back(e.path().filename().string());
    }
    return namen;
  }

  // Processes whose current directory lies in the temporary folder: the test's runs and
  // anything they left behind (a zombie has no current directory, so it is not counted).
  std::vector<int> prozesse() const {
    std::vector<int> pids;
    const std::string praefix = tmp().string() + "/";
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code fehler;
      const auto cwd = std::filesystem::read_symlink(e.path() / "cwd", fehler).string();
      if (!fehler && cwd.rfind(praefix, 0) == 0) pids.push_back(std::stoi(name));
    }
    return pids;
  }

 private:
  std::filesystem::path wurzel_;
  std::optional<std::string> altTmp_;
};

}  // namespace ferolith
