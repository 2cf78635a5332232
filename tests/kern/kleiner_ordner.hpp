// A small memory file system (tmpfs) of its own for tests of a full temporary folder, as users
// meet it: /tmp as a tmpfs of limited size, or a home folder under a quota. The test process
// mounts it in a mount namespace of its own, so that nothing of it is seen outside the process
// and it vanishes with the process, whatever becomes of the test.
#pragma once

#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace ferolith::test {

namespace kleiner_ordner_detail {

inline bool schreiben(const char* datei, const std::string& text) {
  std::ofstream aus(datei);
  aus << text;
  return static_cast<bool>(aus.flush());
}

// Whether the mount that holds `pfad` passes mounts made below it on to other namespaces
// ("shared:" among the optional fields of its line in mountinfo).
inline bool teiltMounts(const std::filesystem::path& pfad) {
  std::ifstream info("/proc/self/mountinfo");
  std::string zeile, bester;
  std::size_t besteLaenge = 0;
  const std::string ziel = pfad.string() + "/";
  while (std::getline(info, zeile)) {
    std::istringstream felder(zeile);
    std::string id, eltern, geraet, wurzel, punkt;
    felder >> id >> eltern >> geraet >> wurzel >> punkt;
    const std::string mitStrich = punkt == "/" ? punkt : punkt + "/";
    if (ziel.rfind(mitStrich, 0) == 0 && mitStrich.size() >= besteLaenge) {
      besteLaenge = mitStrich.size();
      bester = zeile;
    }
  }
  const auto trenner = bester.find(" - ");
  return bester.substr(0, trenner).find(" shared:") != std::string::npos;
}

}  // namespace kleiner_ordner_detail

// Puts the process into a mount namespace of its own: as root directly, otherwise in a user
// namespace of its own in which the user is root. Must run before the process has a second
// thread (a static initializer): a process with threads cannot leave its mount namespace. The
// process then starts its program again, so that its own file is seen from the new namespace:
// in a chroot the old one would show it by its path outside (/proc/self/exe), and the program
// finds nec2c and the watcher beside itself. The reason when it failed, none on success.
inline std::optional<std::string> eigenerMountRaum() {
  constexpr const char* merker = "FEROLITH_EIGENER_MOUNTRAUM";
  if (std::getenv(merker) != nullptr) return std::nullopt;  // started again in it
  std::error_code fehler;
  const std::string programm = std::filesystem::read_symlink("/proc/self/exe", fehler).string();
  std::ifstream aufrufDatei("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> aufruf;
  for (std::string teil; std::getline(aufrufDatei, teil, '\0');) aufruf.push_back(teil);
  if (fehler || aufruf.empty()) return std::string("das Programm kennt seinen Aufruf nicht");

  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWNS) != 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
      return std::string("kein eigener Mount-Namensraum: ") + std::strerror(errno);
    using kleiner_ordner_detail::schreiben;
    if (!schreiben("/proc/self/setgroups", "deny") ||
        !schreiben("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !schreiben("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return std::string("keine Benutzerzuordnung im eigenen Namensraum");
  }
  // Mounts of this process must not reach the system's namespace. In a chroot "/" is no mount
  // of its own, and the mount that holds the temporary folder must be private already.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 &&
      kleiner_ordner_detail::teiltMounts(std::filesystem::temp_directory_path()))
    return std::string("der temporäre Ordner liegt auf einem geteilten Mount");
  ::setenv(merker, "1", 1);
  std::vector<char*> argumente;
  for (std::string& teil : aufruf) argumente.push_back(teil.data());
  argumente.push_back(nullptr);
  ::execv(programm.c_str(), argumente.data());
  return std::string("Neustart im eigenen Namensraum: ") + std::strerror(errno);
}

// A tmpfs of `bytes` (whole pages) on a fresh folder below the system's temporary folder,
// unmounted and removed with the value. Needs `eigenerMountRaum` first; throws std::system_error
// when the mount fails.
class KleinerOrdner {
 public:
  explicit KleinerOrdner(std::size_t bytes) {
    std::string muster =
        (std::filesystem::temp_directory_path() / "ferolith-klein-XXXXXX").string();
    if (::mkdtemp(muster.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "kein Ordner für das tmpfs");
    pfad_ = muster;
    const std::string optionen = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", pfad_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, optionen.c_str()) != 0) {
      const int fehler = errno;
      ::rmdir(pfad_.c_str());
      throw std::system_error(fehler, std::generic_category(), "tmpfs nicht eingehängt");
    }
  }
  ~KleinerOrdner() {
    ::umount2(pfad_.c_str(), MNT_DETACH);
    ::rmdir(pfad_.c_str());
  }
  KleinerOrdner(const KleinerOrdner&) = delete;
  KleinerOrdner& operator=(const KleinerOrdner&) = delete;

  const std::filesystem::path& pfad() const { return pfad_; }

  // Fills the folder up with a file "fuellung" of zeros, so that no further block fits.
  void fuellen() const {
    std::ofstream datei(pfad_ / "fuellung", std::ios::binary);
    const std::string block(4096, '\0');
    while (datei.write(block.data(), static_cast<std::streamsize>(block.size())) && datei.flush()) {
    }
  }

  // Uses up the folder's inodes: no file or folder can be made there, however many blocks are
  // free (a file system of many small files meets it before its room is full).
  void inodesAufbrauchen() const {
    inodes(16);
    for (int i = 0; i < 64; ++i)
      if (!std::ofstream(pfad_ / ("inode-" + std::to_string(i)))) break;
  }

  // Makes room again.
  void leeren() const {
    std::filesystem::remove(pfad_ / "fuellung");
    for (int i = 0; i < 64; ++i) std::filesystem::remove(pfad_ / ("inode-" + std::to_string(i)));
    inodes(65536);
  }

 private:
  void inodes(std::size_t anzahl) const {
    const std::string optionen = "nr_inodes=" + std::to_string(anzahl);
    if (::mount("tmpfs", pfad_.c_str(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV,
                optionen.c_str()) != 0)
      throw std::system_error(errno, std::generic_category(), "tmpfs nicht neu eingehängt");
  }

  std::filesystem::path pfad_;
};

}  // namespace ferolith::test
