// The process runner of the kernels. One run: a private working folder, the program spawned in
// its own process group with that folder as current directory, standard error drained while it
// runs, and a watch on the time limit that escalates from SIGTERM to SIGKILL.
#include "kern/prozess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "kern/rechenkern.hpp"
#include "kern/text.hpp"
#include "kern/uuid.hpp"
#include "kern/zeichen.hpp"

extern char** environ;

namespace ferolith::Prozess {

namespace {

using Uhr = std::chrono::steady_clock;

// Names are random, so a clash is practically a foreign folder of the same name; a few fresh
// names settle it, more would only hide a broken temporary folder.
constexpr int namensVersuche = 16;

[[noreturn]] void systemFehler(int fehler, const std::string& was) {
  throw std::system_error(fehler, std::generic_category(), was);
}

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
  ~Deskriptor() { schliessen(); }
  int fd() const { return fd_; }
  // The result of close(2): a write error may show only here.
  int schliessen() { return fd_ < 0 ? 0 : ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

// A pipe whose ends are closed on exec, so that runs started at the same time from other
// threads do not inherit each other's ends (an inherited write end would keep a reader waiting).
std::pair<Deskriptor, Deskriptor> rohr() {
  int enden[2];
  if (::pipe2(enden, O_CLOEXEC) != 0) systemFehler(errno, "pipe2");
  return {Deskriptor(enden[0]), Deskriptor(enden[1])};
}

// The spawn attribute and file-action objects, released on every way out.
template <class T, int (*anlegen)(T*), int (*freigeben)(T*)>
class SpawnObjekt {
 public:
  SpawnObjekt() { anlegen(&objekt_); }
  ~SpawnObjekt() { freigeben(&objekt_); }
  SpawnObjekt(const SpawnObjekt&) = delete;
  SpawnObjekt& operator=(const SpawnObjekt&) = delete;
  T* get() { return &objekt_; }

 private:
  T objekt_;
};
using SpawnAktionen = SpawnObjekt<posix_spawn_file_actions_t, posix_spawn_file_actions_init,
                                  posix_spawn_file_actions_destroy>;
using SpawnAttribute =
    SpawnObjekt<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

void pruefen(int ergebnis, const char* was) {
  if (ergebnis != 0) systemFehler(ergebnis, was);
}

// Starts the program; gives its pid, which is also the id of its new process group.
pid_t starten(const std::filesystem::path& programm, const std::vector<std::string>& argumente,
              const std::filesystem::path& ordner, int fehlerSchreibEnde) {
  SpawnAktionen aktionen;
  pruefen(posix_spawn_file_actions_addchdir_np(aktionen.get(), ordner.c_str()), "chdir");
  pruefen(posix_spawn_file_actions_addopen(aktionen.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0),
          "/dev/null");
  pruefen(posix_spawn_file_actions_adddup2(aktionen.get(), fehlerSchreibEnde, STDERR_FILENO),
          "dup2");
  // Our own descriptors are close-on-exec, but other code of the process (and whoever started
  // it) may hold some that are not; the kernel gets only its three standard channels.
  pruefen(posix_spawn_file_actions_addclosefrom_np(aktionen.get(), STDERR_FILENO + 1), "closefrom");

  // Own process group, so the time limit reaches a wrapper script's children too; signals as a
  // fresh program expects them, whatever the calling thread blocks or ignores.
  SpawnAttribute attribute;
  sigset_t keine;
  sigset_t alle;
  sigemptyset(&keine);
  sigfillset(&alle);
  pruefen(posix_spawnattr_setflags(attribute.get(), POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                        POSIX_SPAWN_SETSIGDEF),
          "posix_spawnattr_setflags");
  pruefen(posix_spawnattr_setpgroup(attribute.get(), 0), "posix_spawnattr_setpgroup");
  pruefen(posix_spawnattr_setsigmask(attribute.get(), &keine), "posix_spawnattr_setsigmask");
  pruefen(posix_spawnattr_setsigdefault(attribute.get(), &alle), "posix_spawnattr_setsigdefault");

  // The program path is resolved after the change of directory: make it absolute first.
  const std::string pfad = std::filesystem::absolute(programm).string();
  std::vector<std::string> texte{pfad};
  texte.insert(texte.end(), argumente.begin(), argumente.end());
  std::vector<char*> argv;
  for (auto& t : texte) argv.push_back(t.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int fehler =
      posix_spawn(&pid, pfad.c_str(), aktionen.get(), attribute.get(), argv.data(), environ);
  if (fehler != 0) systemFehler(fehler, programm.string());
  return pid;
}

// The started program until it is reaped. Waits for its end on a thread of its own without
// reaping it (so its pid, and with it its process group id, cannot be reused while signals may
// still go to the group) and reports the end through a pipe the runner polls.
class Kind {
 public:
  explicit Kind(pid_t pid) : pid_(pid) {
    try {
      auto enden = rohr();
      ende_ = std::move(enden.first);
      endeSchreiben_ = std::move(enden.second);
      waechter_ = std::thread([pid, fd = endeSchreiben_.fd()] {
        siginfo_t info;
        while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 &&
               errno == EINTR) {
        }
        const char zeichen = 1;
        while (::write(fd, &zeichen, 1) < 0 && errno == EINTR) {
        }
      });
    } catch (...) {
      gruppeSignal(SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      throw;
    }
  }
  Kind(const Kind&) = delete;
  Kind& operator=(const Kind&) = delete;

  // Leaving early (an exception while it runs) takes the whole group down with it.
  ~Kind() {
    if (waechter_.joinable()) gruppeSignal(SIGKILL);
    ernten();
  }

  int endeFd() const { return ende_.fd(); }
  void gruppeSignal(int signal) const { ::kill(-pid_, signal); }

  // The status of the ended program: exit code, or the number of the signal that ended it.
  int ernten() {
    if (!waechter_.joinable()) return status_;
    waechter_.join();
    int roh = 0;
    pid_t r;
    while ((r = ::waitpid(pid_, &roh, 0)) < 0 && errno == EINTR) {
    }
    if (r == pid_) status_ = WIFSIGNALED(roh) ? WTERMSIG(roh) : WEXITSTATUS(roh);
    return status_;
  }

 private:
  pid_t pid_;
  Deskriptor ende_;
  Deskriptor endeSchreiben_;
  std::thread waechter_;
  int status_ = -1;  // stays when someone else reaped the child (SIGCHLD ignored)
};

int millisekundenBis(Uhr::time_point zeit) {
  const auto rest = std::chrono::ceil<std::chrono::milliseconds>(zeit - Uhr::now()).count();
  return static_cast<int>(std::clamp<long long>(rest, 0, 60'000));
}

// Reads what is there; false at the end of the pipe.
bool lesenVerfuegbar(int fd, std::string& ziel) {
  char puffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, puffer, sizeof puffer);
    if (n > 0) {
      ziel.append(puffer, static_cast<std::size_t>(n));
      return true;
    }
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

std::string alsUtf8MitErsatz(const std::string& bytes) {
  std::string text;
  icu::UnicodeString::fromUTF8(bytes).toUTF8String(text);
  return text;
}

// The text of a file as UTF-8: taken as it is when it is valid UTF-8, else read as ISO Latin 1
// (every byte one character), so a stray byte of 128 or more never loses the text. Only a
// regular file counts: a program that leaves a folder or a pipe named "a.out" left no output
// (opening a pipe would wait for a writer for ever).
std::optional<std::string> textLesen(const std::filesystem::path& pfad) {
  std::error_code art;
  if (!std::filesystem::is_regular_file(pfad, art)) return std::nullopt;
  std::ifstream datei(pfad, std::ios::binary);
  if (!datei) return std::nullopt;
  std::string bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(datei), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    // The stream buffer reports a failed read (EIO, EISDIR) by throwing.
    return std::nullopt;
  }
  if (datei.bad()) return std::nullopt;

  UErrorCode status = U_ZERO_ERROR;
  int32_t ersetzt = 0;
  int32_t laenge = 0;
  u_strFromUTF8WithSub(nullptr, 0, &laenge, bytes.data(), static_cast<int32_t>(bytes.size()),
                       0xFFFD, &ersetzt, &status);
  if (ersetzt == 0 && bytes.size() <= INT32_MAX) return bytes;

  std::string text;
  text.reserve(bytes.size() * 2);
  for (const unsigned char b : bytes) {
    if (b < 0x80) {
      text.push_back(static_cast<char>(b));
    } else {
      text.push_back(static_cast<char>(0xC0 | (b >> 6)));
      text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return text;
}

// Written beside the target and renamed over it, so the program never sees half a deck.
void textAtomarSchreiben(const std::filesystem::path& ziel, const std::string& text) {
  const auto zwischen =
      ziel.parent_path() / ("." + ziel.filename().string() + "." + Uuid().text().substr(0, 8));
  int fehler = 0;
  {
    Deskriptor datei(::open(zwischen.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (datei.fd() < 0) fehler = errno;
    std::string_view rest = text;
    while (fehler == 0 && !rest.empty()) {
      const ssize_t n = ::write(datei.fd(), rest.data(), rest.size());
      if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
      if (n < 0 && errno != EINTR) fehler = errno;
      if (n == 0) fehler = ENOSPC;
    }
    if (datei.schliessen() != 0 && fehler == 0) fehler = errno;
  }
  if (fehler == 0 && ::rename(zwischen.c_str(), ziel.c_str()) != 0) fehler = errno;
  if (fehler == 0) return;
  ::unlink(zwischen.c_str());
  throw std::filesystem::filesystem_error("Datei nicht geschrieben", ziel,
                                          std::error_code(fehler, std::generic_category()));
}

std::string letzteZeile(std::string_view text) {
  while (!text.empty()) {
    const auto umbruch = text.find_last_of("\r\n");
    const auto zeile = Zeichen::ohneRandUndUmbruch(
        umbruch == std::string_view::npos ? text : text.substr(umbruch + 1));
    if (!zeile.empty()) return std::string(zeile);
    if (umbruch == std::string_view::npos) break;
    text = text.substr(0, umbruch);
  }
  return {};
}

// The runs under way and the working folders that exist, so that the end of the program can end
// them. Never destroyed: runner threads may still deregister while the program exits.
struct Register {
  std::mutex sperre;
  std::condition_variable geaendert;
  bool abgeschaltet = false;
  std::set<pid_t> gruppen;
  std::set<std::filesystem::path> ordner;
};

Register& laufRegister() {
  static Register* const r = new Register;
  return *r;
}

// A started program under way, known to alleBeenden() until it has been reaped.
class Anmeldung {
 public:
  explicit Anmeldung(pid_t gruppe) : gruppe_(gruppe) {
    Register& r = laufRegister();
    const std::scoped_lock sperre(r.sperre);
    if (r.abgeschaltet) {
      ::kill(-gruppe_, SIGKILL);
    } else {
      r.gruppen.insert(gruppe_);
    }
  }
  ~Anmeldung() {
    Register& r = laufRegister();
    const std::scoped_lock sperre(r.sperre);
    r.gruppen.erase(gruppe_);
    r.geaendert.notify_all();
  }
  Anmeldung(const Anmeldung&) = delete;
  Anmeldung& operator=(const Anmeldung&) = delete;

 private:
  pid_t gruppe_;
};

// False once the program is ending: the folder is not taken then.
bool ordnerAnmelden(const std::filesystem::path& pfad) {
  Register& r = laufRegister();
  const std::scoped_lock sperre(r.sperre);
  if (r.abgeschaltet) return false;
  r.ordner.insert(pfad);
  return true;
}

void ordnerAbmelden(const std::filesystem::path& pfad) {
  Register& r = laufRegister();
  const std::scoped_lock sperre(r.sperre);
  r.ordner.erase(pfad);
  r.geaendert.notify_all();
}

}  // namespace

Arbeitsordner::Arbeitsordner(Arbeitsordner&& anderer) noexcept
    : pfad_(std::exchange(anderer.pfad_, {})) {}

Arbeitsordner& Arbeitsordner::operator=(Arbeitsordner&& anderer) noexcept {
  if (this != &anderer) {
    entfernen();
    pfad_ = std::exchange(anderer.pfad_, {});
  }
  return *this;
}

Arbeitsordner::~Arbeitsordner() { entfernen(); }

void Arbeitsordner::entfernen() noexcept {
  if (pfad_.empty()) return;
  std::error_code ignoriert;
  std::filesystem::remove_all(pfad_, ignoriert);
  ordnerAbmelden(pfad_);
  pfad_.clear();
}

bool ausfuehrbar(const std::filesystem::path& programm) {
  std::error_code fehler;
  return std::filesystem::is_regular_file(programm, fehler) &&
         ::access(programm.c_str(), X_OK) == 0;
}

Arbeitsordner arbeitsordner() {
  const auto basis = std::filesystem::temp_directory_path();
  std::filesystem::path pfad;
  for (int versuch = 0; versuch < namensVersuche; ++versuch) {
    pfad = basis / ("nec-" + Uuid().text().substr(0, 8));
    // mkdir, not create_directories: an existing folder of that name must not be taken over.
    if (::mkdir(pfad.c_str(), 0700) == 0) {
      if (ordnerAnmelden(pfad)) return Arbeitsordner(pfad);
      ::rmdir(pfad.c_str());
      errno = ECANCELED;
      break;
    }
    if (errno != EEXIST) break;
  }
  throw std::filesystem::filesystem_error("Arbeitsordner nicht angelegt", pfad,
                                          std::error_code(errno, std::generic_category()));
}

Lauf ausfuehren(const std::filesystem::path& programm, const std::vector<std::string>& argumente,
                const std::filesystem::path& ordner, double zeitlimit) {
  auto [fehlerLesen, fehlerSchreiben] = rohr();
  const pid_t pid = starten(programm, argumente, ordner, fehlerSchreiben.fd());
  Kind kind(pid);
  const Anmeldung anmeldung(pid);
  fehlerSchreiben.schliessen();

  // A limit of a billion seconds is as good as none and keeps the clock arithmetic finite.
  const double sekunden = std::clamp(std::isnan(zeitlimit) ? 0.0 : zeitlimit, 0.0, 1e9);
  const auto grenze = Uhr::now() + std::chrono::duration_cast<Uhr::duration>(
                                       std::chrono::duration<double>(sekunden));
  // Running until the limit, then asked to terminate until the grace period is over, then
  // killed and waited for without a further deadline.
  enum class Phase { laeuft, beendenAngefragt, getoetet } phase = Phase::laeuft;
  auto frist = grenze;
  Lauf lauf;
  std::string fehlerBytes;
  bool fehlerOffen = true;

  for (;;) {
    pollfd beobachtet[2] = {{kind.endeFd(), POLLIN, 0},
                            {fehlerOffen ? fehlerLesen.fd() : -1, POLLIN, 0}};
    const int warten = phase == Phase::getoetet ? -1 : millisekundenBis(frist);
    if (::poll(beobachtet, 2, warten) < 0 && errno != EINTR) systemFehler(errno, "poll");
    if (beobachtet[1].revents != 0) fehlerOffen = lesenVerfuegbar(fehlerLesen.fd(), fehlerBytes);
    if (beobachtet[0].revents != 0) break;
    if (phase == Phase::getoetet || Uhr::now() < frist) continue;
    if (phase == Phase::laeuft) {
      kind.gruppeSignal(SIGTERM);
      lauf.zeitlimit = zeitlimit;
      phase = Phase::beendenAngefragt;
      frist = Uhr::now() + nachfrist;
    } else {
      kind.gruppeSignal(SIGKILL);
      phase = Phase::getoetet;
    }
  }

  // The program has ended but is not reaped yet: whatever it left running in its group goes now.
  kind.gruppeSignal(SIGKILL);
  const auto fehlerEnde = Uhr::now() + nachfrist;
  while (fehlerOffen) {
    pollfd rest{fehlerLesen.fd(), POLLIN, 0};
    const int n = ::poll(&rest, 1, millisekundenBis(fehlerEnde));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    fehlerOffen = lesenVerfuegbar(fehlerLesen.fd(), fehlerBytes);
  }
  lauf.status = kind.ernten();
  lauf.fehlerText = alsUtf8MitErsatz(fehlerBytes);
  return lauf;
}

void alleBeenden() {
  Register& r = laufRegister();
  std::unique_lock sperre(r.sperre);
  r.abgeschaltet = true;
  for (const pid_t gruppe : r.gruppen) ::kill(-gruppe, SIGTERM);
  // The last moments of the grace time belong to SIGKILL and to the folders of runs whose
  // threads did not get as far as removing them.
  const auto ende = Uhr::now() + nachfrist;
  const auto totschlag = ende - std::chrono::milliseconds(300);
  const auto alleFort = [&r] { return r.gruppen.empty() && r.ordner.empty(); };
  r.geaendert.wait_until(sperre, totschlag, alleFort);
  for (const pid_t gruppe : r.gruppen) ::kill(-gruppe, SIGKILL);
  r.geaendert.wait_until(sperre, ende, [&r] { return r.gruppen.empty(); });
  const std::set<std::filesystem::path> reste = r.ordner;
  sperre.unlock();
  for (const auto& pfad : reste) {
    std::error_code ignoriert;
    std::filesystem::remove_all(pfad, ignoriert);
  }
}

DeckLauf deckRechnen(const std::filesystem::path& programm,
                     const std::vector<std::string>& argumente, const std::string& deck,
                     double zeitlimit) {
  const Arbeitsordner ordner = arbeitsordner();
  textAtomarSchreiben(ordner.pfad() / "a.nec", ascii(deck));
  DeckLauf ergebnis;
  ergebnis.beginn = Uhr::now();
  ergebnis.lauf = ausfuehren(programm, argumente, ordner.pfad(), zeitlimit);
  ergebnis.ausgabe = textLesen(ordner.pfad() / "a.out");
  return ergebnis;
}

std::string meldung(const DeckLauf& lauf) {
  const std::string fehler(Zeichen::ohneRandUndUmbruch(lauf.lauf.fehlerText));
  if (lauf.lauf.zeitlimit) {
    const std::string grenze = formatiert("Zeitlimit %g s überschritten", *lauf.lauf.zeitlimit);
    return fehler.empty() ? grenze : grenze + "; " + fehler;
  }
  if (!fehler.empty() || !lauf.ausgabe) return fehler;
  return letzteZeile(*lauf.ausgabe);
}

}  // namespace ferolith::Prozess
