// Processes whose current directory lies below a folder: the kernel runs of a test that works
// in its own temporary folder, and anything they left behind (a zombie has no current
// directory, so it is not counted). Shared by the core and application tests.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace ferolith {

inline std::vector<int> prozesseUnter(const std::filesystem::path& ordner) {
  std::vector<int> pids;
  const std::string praefix = ordner.string() + "/";
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code fehler;
    const auto cwd = std::filesystem::read_symlink(e.path() / "cwd", fehler).string();
    if (!fehler && cwd.rfind(praefix, 0) == 0) pids.push_back(std::stoi(name));
  }
  return pids;
}

}  // namespace ferolith
