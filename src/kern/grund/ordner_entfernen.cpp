#include "kern/grund/ordner_entfernen.hpp"

#include <sys/stat.h>

#include <chrono>
#include <thread>
#include <vector>

namespace ferolith::Prozess {

namespace {

constexpr int entfernVersuche = 5;

// Gives the user all rights on every folder below `wurzel`, links not followed. Walked with a
// list, not by recursion: a kernel may have nested folders deep enough to exhaust the stack.
void rechteZurueckgeben(const std::filesystem::path& wurzel) noexcept {
  try {
    std::vector<std::filesystem::path> offen{wurzel};
    while (!offen.empty()) {
      const std::filesystem::path ordner = std::move(offen.back());
      offen.pop_back();
      struct stat info {};
      if (::lstat(ordner.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
      ::chmod(ordner.c_str(), 0700);
      std::error_code fehler;
      for (std::filesystem::directory_iterator it(ordner, fehler), ende; !fehler && it != ende;
           it.increment(fehler)) {
        if (it->is_directory(fehler) && !it->is_symlink(fehler)) offen.push_back(it->path());
      }
    }
  } catch (...) {
  }
}

}  // namespace

std::error_code ordnerEntfernen(const std::filesystem::path& pfad) noexcept {
  std::error_code fehler;
  try {
    for (int versuch = 0; versuch < entfernVersuche; ++versuch) {
      if (versuch > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * versuch));
        rechteZurueckgeben(pfad);
      }
      fehler.clear();
      std::filesystem::remove_all(pfad, fehler);
      if (!fehler) break;
    }
  } catch (...) {
    fehler = std::make_error_code(std::errc::not_enough_memory);
  }
  return fehler;
}

}  // namespace ferolith::Prozess
