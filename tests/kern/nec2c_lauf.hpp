// Runs Debian's nec2c on a deck, so that tests compare against what the real kernel prints
// today. The deck goes to nec2c byte for byte (no ASCII form), in a fresh private working folder
// that is removed afterwards, under the kernels' time limit of 300 s (coreutils' timeout ends
// it): nec2c loops forever on some broken geometries (a helix without turn spacing). Made of the
// system alone, so that the tests of every layer can hold their results against nec2c without
// linking the layer that runs kernels.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace ferolith::test {

struct Nec2cLauf {
  int status = -1;   // nec2c's exit status, or the signal that ended it
  std::string text;  // the whole of "a.out", empty when nec2c wrote none
};

inline Nec2cLauf nec2cRechnen(const std::string& deck) {
  std::string muster = (std::filesystem::temp_directory_path() / "nec-test-XXXXXX").string();
  if (::mkdtemp(muster.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  const std::filesystem::path ordner = muster;
  std::ofstream(ordner / "a.nec", std::ios::binary) << deck;

  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&aktionen, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&aktionen, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&aktionen, ordner.c_str());
  std::vector<std::string> argumente = {"timeout", "-s",    "KILL", "300",  FEROLITH_NEC2C,
                                        "-i",      "a.nec", "-o",   "a.out"};
  std::vector<char*> argv;
  for (std::string& a : argumente) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t kind = -1;
  const int fehler = posix_spawnp(&kind, "timeout", &aktionen, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&aktionen);

  Nec2cLauf lauf;
  if (fehler == 0) {
    int status = 0;
    while (::waitpid(kind, &status, 0) < 0 && errno == EINTR) {
    }
    lauf.status = WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status);
    std::ostringstream inhalt;
    inhalt << std::ifstream(ordner / "a.out", std::ios::binary).rdbuf();
    lauf.text = inhalt.str();
  }
  std::filesystem::remove_all(ordner);
  if (fehler != 0) throw std::system_error(fehler, std::generic_category(), "timeout");
  return lauf;
}

}  // namespace ferolith::test
