// Kernel runs never outlive the program that started them: killed with its whole process group,
// or crashed, it leaves no kernel process and no working folder behind. And without its watcher
// program no run starts, with a message instead of a hang. Each case runs the helper program
// kern_helfer, which computes one deck as the application does.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "kern/lauf/prozess.hpp"
#include "kern/lauf/prozess_waechter.hpp"
#include "kernskripte.hpp"

extern char** environ;

namespace ferolith {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Uhr = std::chrono::steady_clock;
namespace fs = std::filesystem;

// A kernel that computes for a minute and leaves a helper in a session of its own.
constexpr const char* langerKern =
    "setsid sh -c 'exec sleep 60' </dev/null >/dev/null 2>&1 &\n"
    "exec sleep 60\n";

class ProzessAbsturzTest : public test::KernUmgebung {
 protected:
  // Starts `helfer` on `kern` in a process group of its own, its standard output and error to
  // files.
  pid_t starten(const fs::path& helfer, const fs::path& kern) {
    fehlerDatei_ = tmp().parent_path() / "helfer-stderr";
    ausgabeDatei_ = tmp().parent_path() / "helfer-stdout";
    posix_spawn_file_actions_t aktionen;
    posix_spawnattr_t eigenschaften;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_addopen(&aktionen, STDOUT_FILENO, ausgabeDatei_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&aktionen, STDERR_FILENO, fehlerDatei_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_init(&eigenschaften);
    posix_spawnattr_setflags(&eigenschaften, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&eigenschaften, 0);
    const std::string h = helfer.string(), k = kern.string();
    char* argv[] = {const_cast<char*>(h.c_str()), const_cast<char*>(k.c_str()), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &aktionen, &eigenschaften, argv, environ), 0);
    posix_spawn_file_actions_destroy(&aktionen);
    posix_spawnattr_destroy(&eigenschaften);
    return pid;
  }

  // The helper's exit status (raw), waited for up to a generous deadline; -1 when it hangs.
  int ende(pid_t pid) {
    const auto frist = Uhr::now() + 60s;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (Uhr::now() > frist) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(10ms);
    }
    return status;
  }

  static std::string inhalt(const fs::path& pfad) {
    std::ifstream datei(pfad);
    std::stringstream text;
    text << datei.rdbuf();
    return text.str();
  }
  std::string fehlerText() const { return inhalt(fehlerDatei_); }
  std::string ausgabe() const { return inhalt(ausgabeDatei_); }

  bool laufenBereits(std::size_t anzahl) const {
    return test::warteBis([&] { return prozesseImTmp().size() >= anzahl; });
  }
  bool allesFort(Uhr::duration frist) const {
    return test::warteBis([&] { return prozesseImTmp().empty() && reste().empty(); }, frist);
  }

  static fs::path helfer() { return FEROLITH_KERN_HELFER; }

 private:
  fs::path fehlerDatei_;
  fs::path ausgabeDatei_;
};

TEST_F(ProzessAbsturzTest, GetoeteteGruppeOderAbsturzLassenNichtsZurueck) {
  const struct {
    const char* name;
    bool gruppe;  // the whole process group, else the program alone
    int signal;
  } faelle[] = {
      {"Gruppe mit SIGKILL", true, SIGKILL},
      {"Absturz mit SIGSEGV", false, SIGSEGV},
      {"Programm allein mit SIGKILL", false, SIGKILL},
  };
  const auto kern = skript("lang", langerKern);
  for (const auto& fall : faelle) {
    const pid_t pid = starten(helfer(), kern);
    ASSERT_GT(pid, 0) << fall.name;
    ASSERT_TRUE(laufenBereits(2)) << fall.name;
    ASSERT_EQ(reste().size(), 1u) << fall.name;
    ASSERT_EQ(::kill(fall.gruppe ? -pid : pid, fall.signal), 0) << fall.name;
    const int status = ende(pid);
    // A sanitizer's handler may turn the crash into an exit or an abort of its own.
    const bool abgestuerzt = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
    EXPECT_TRUE(fall.signal == SIGSEGV ? abgestuerzt
                                       : WIFSIGNALED(status) && WTERMSIG(status) == fall.signal)
        << fall.name << ": " << status;
    // At once, not at the kernel's end: two seconds, with room for a busy machine.
    EXPECT_TRUE(allesFort(5s)) << fall.name << ": " << prozesseImTmp().size() << " Prozesse, "
                               << reste().size() << " Ordner";
  }
}

TEST_F(ProzessAbsturzTest, OhneWaechterEineMeldungStattEinesLaufs) {
  // The helper alone in a folder of its own: no watcher beside it, none in share/ferolith.
  const auto ordner = tmp().parent_path() / "ohne" / "bin";
  fs::create_directories(ordner);
  fs::copy_file(helfer(), ordner / "kern_helfer");
  const auto spur = tmp().parent_path() / "spur";
  const pid_t pid =
      starten(ordner / "kern_helfer", skript("spur", "touch '" + spur.string() + "'\n"));
  const int status = ende(pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(fehlerText(),
            "Kein Kern lässt sich starten: das Hilfsprogramm „ferolith-waechter“ fehlt (gesucht "
            "in " +
                ordner.string() + ", " + (ordner.parent_path() / "libexec" / "ferolith").string() +
                " und " + (ordner.parent_path() / "share" / "ferolith").string() + ")\n");
  EXPECT_FALSE(fs::exists(spur));
  EXPECT_THAT(reste(), IsEmpty());
}

TEST_F(ProzessAbsturzTest, WaechterAusShareFerolith) {
  // Installed as bin/ and share/ferolith/ beside it.
  const auto wurzel = tmp().parent_path() / "installiert";
  fs::create_directories(wurzel / "bin");
  fs::create_directories(wurzel / "share" / "ferolith");
  fs::copy_file(helfer(), wurzel / "bin" / "kern_helfer");
  fs::copy_file(helfer().parent_path() / Prozess::waechterName,
                wurzel / "share" / "ferolith" / Prozess::waechterName);
  EXPECT_EQ(Prozess::waechterFinden(wurzel / "bin"),
            wurzel / "share" / "ferolith" / Prozess::waechterName);
  // An installed tree keeps its helper programs in libexec/ferolith, which goes first.
  fs::create_directories(wurzel / "libexec" / "ferolith");
  fs::copy_file(helfer().parent_path() / Prozess::waechterName,
                wurzel / "libexec" / "ferolith" / Prozess::waechterName);
  EXPECT_EQ(Prozess::waechterFinden(wurzel / "bin"),
            wurzel / "libexec" / "ferolith" / Prozess::waechterName);
  EXPECT_EQ(Prozess::waechterFinden(helfer().parent_path()),
            helfer().parent_path() / Prozess::waechterName);
  EXPECT_EQ(Prozess::waechterFinden(tmp()), std::nullopt);

  const pid_t pid =
      starten(wurzel / "bin" / "kern_helfer", skript("kurz", "echo Kern >&2\nexit 7\n"));
  const int status = ende(pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << fehlerText();
  EXPECT_EQ(ausgabe(), "7\n");  // the kernel's status
  EXPECT_THAT(reste(), IsEmpty());
}

}  // namespace
}  // namespace ferolith
