// The process runner of the kernels. One run: a private working folder, the program started by
// a watcher process in its own process group with that folder as current directory, standard
// error drained while it runs (its tail kept), a watch on the time limit that escalates from
// SIGTERM to SIGKILL, and at the end every process the run left killed and the folder removed.
#include "kern/lauf/prozess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "kern/ausgabe/nec2_ausgabe.hpp"
#include "kern/grund/datei.hpp"
#include "kern/grund/ordner_entfernen.hpp"
#include "kern/grund/text.hpp"
#include "kern/grund/uuid.hpp"
#include "kern/grund/zeichen.hpp"
#include "kern/lauf/prozess_waechter.hpp"
#include "kern/lauf/rechenkern.hpp"

namespace ferolith::Prozess {

namespace {

using Uhr = std::chrono::steady_clock;

// Names are random, so a clash is practically a foreign folder of the same name; a few fresh
// names settle it, more would only hide a broken temporary folder.
constexpr int namensVersuche = 16;

int millisekundenBis(Uhr::time_point zeit) {
  const auto rest = std::chrono::ceil<std::chrono::milliseconds>(zeit - Uhr::now()).count();
  return static_cast<int>(std::clamp<long long>(rest, 0, 60'000));
}

// Standard error as far as messages use it: its last bytes. A kernel that floods it must not
// fill the memory; what counts for the user is how it ended.
class FehlerSchwanz {
 public:
  // Reads what is there; false at the end of the pipe.
  bool lesen(int fd) {
    char puffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, puffer, sizeof puffer);
      if (n > 0) {
        anhaengen(std::string_view(puffer, static_cast<std::size_t>(n)));
        return true;
      }
      if (n == 0 || errno != EINTR) return false;
    }
  }

  // The kept bytes as UTF-8 (invalid bytes as U+FFFD), starting at a whole character, behind
  // "…" when the front was cut off.
  std::string text() const {
    std::string_view rest = std::string_view(bytes_).substr(bytes_.size() - behalten());
    if (!abgeschnitten_ && rest.size() == bytes_.size()) return Zeichen::gueltig(rest);
    // At most three continuation bytes belong to a character cut in front.
    for (int i = 0; i < 3 && !rest.empty() && (static_cast<unsigned char>(rest[0]) & 0xC0) == 0x80;
         ++i)
      rest.remove_prefix(1);
    return "…" + Zeichen::gueltig(rest);
  }

 private:
  std::size_t behalten() const { return std::min(bytes_.size(), fehlerTextGrenze); }

  void anhaengen(std::string_view neu) {
    bytes_.append(neu);
    // Trimmed only when twice the tail is held, so each byte is moved a bounded number of times.
    if (bytes_.size() <= 2 * fehlerTextGrenze) return;
    bytes_.erase(0, bytes_.size() - fehlerTextGrenze);
    abgeschnitten_ = true;
  }

  std::string bytes_;
  bool abgeschnitten_ = false;
};

// The output of a run, opened with no-follow inside the folder and checked for what it is: a
// kernel could leave a link (or a second name) to any file of the user in its place, and the
// program would read it and show its lines. Only a regular file of its own counts; a folder, a
// pipe (opening it would wait for a writer for ever), a link or a file with other names is no
// output. One that reached the file size bound of the run was stopped there; one beyond it came
// from elsewhere: both are refused with a message.
struct Ausgabe {
  std::optional<std::string> text;
  std::optional<std::string> fehler;
};

std::string mebibyte(double bytes) { return formatiert("%.1f MiB", bytes / (1024.0 * 1024.0)); }

// The file's bytes as UTF-8: taken as they are when they are valid UTF-8, else read as ISO
// Latin 1 (every byte one character), so a stray byte of 128 or more never loses the text.
std::string alsUtf8(std::string_view bytes) {
  if (Zeichen::ungueltigAb(bytes) == bytes.size()) return std::string(bytes);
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

Ausgabe ausgabeLesen(const std::filesystem::path& ordner, const char* name) {
  const Deskriptor verzeichnis(::open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (verzeichnis.fd() < 0) return {};
  const Deskriptor datei(
      ::openat(verzeichnis.fd(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat info {};
  if (datei.fd() < 0 || ::fstat(datei.fd(), &info) != 0) return {};
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1) return {};
  const std::size_t grenze = dateiGrenze();
  const auto zuGross = [name, grenze](double bytes) {
    return Ausgabe{std::nullopt,
                   formatiert("Die Ausgabe „%s“ ist mit %s zu groß (höchstens %s)", name,
                              mebibyte(bytes).c_str(), mebibyte(grenze).c_str())};
  };
  if (static_cast<std::uintmax_t>(info.st_size) == grenze) {
    return {std::nullopt,
            formatiert("Die Ausgabe „%s“ wurde zu groß: der Lauf wurde bei %s beendet", name,
                       mebibyte(grenze).c_str())};
  }
  if (static_cast<std::uintmax_t>(info.st_size) > grenze)
    return zuGross(static_cast<double>(info.st_size));
  // Room for one byte more than fstat saw, so that the end shows without a second buffer; a
  // file that grew meanwhile is read on, up to one byte beyond the limit. The buffer is not
  // cleared first: the read fills it, and clearing megabytes would double the work.
  std::size_t groesse = static_cast<std::size_t>(info.st_size) + 1;
  std::unique_ptr<char[]> bytes(new char[groesse]);
  std::size_t gelesen = 0;
  for (;;) {
    if (gelesen == groesse) {
      if (groesse > grenze) return zuGross(static_cast<double>(groesse));
      const std::size_t neu = std::min(std::max<std::size_t>(groesse * 2, 65536), grenze + 1);
      std::unique_ptr<char[]> groesser(new char[neu]);
      std::copy_n(bytes.get(), gelesen, groesser.get());
      bytes = std::move(groesser);
      groesse = neu;
    }
    const ssize_t n = ::read(datei.fd(), bytes.get() + gelesen, groesse - gelesen);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    if (n == 0) break;
    gelesen += static_cast<std::size_t>(n);
  }
  return {alsUtf8(std::string_view(bytes.get(), gelesen)), std::nullopt};
}

bool ohnePlatz(int fehler) { return fehler == ENOSPC || fehler == EDQUOT; }

// Written beside the target and renamed over it, so the program never sees half a deck. Private
// to the user, and not waited for on the disk: it lives for one run.
void textAtomarSchreiben(const std::filesystem::path& ziel, const std::string& text) {
  const auto fehler = Datei::atomarSchreiben(ziel, text, {.dauerhaft = false, .neueRechte = 0600});
  if (!fehler) return;
  if (auto voll = vollMeldung(
          fehler->nummer, "das Deck „" + ziel.filename().string() + "“ ließ sich nicht schreiben"))
    throw KernFehler(std::move(*voll));
  throw std::filesystem::filesystem_error("Datei nicht geschrieben", ziel,
                                          std::error_code(fehler->nummer, std::generic_category()));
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
class Laufsteuerung;
struct Register {
  std::mutex sperre;
  std::condition_variable geaendert;
  bool abgeschaltet = false;
  std::set<Laufsteuerung*> laeufe;
  std::set<std::filesystem::path> ordner;
};

Register& laufRegister() {
  static Register* const r = new Register;
  return *r;
}

// How far a run is to be ended: not; SIGTERM to its group; SIGKILL to everything below its
// watcher.
enum class Stufe { keine, beenden, toeten };

// What other threads want of one run: asked from any thread without waiting (an atomic level and
// a wake-up on an eventfd), carried out by the run's own thread, the only one that talks to its
// watcher. So a stop on the GUI thread never waits, neither for a start that hangs nor for a
// watcher that does not read, and is never lost. Known to alleBeenden() while the value lives;
// a run begun after that is ended before it starts.
class Laufsteuerung {
 public:
  Laufsteuerung() : weck_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (weck_.fd() < 0) systemFehler(errno, "eventfd");
    Register& r = laufRegister();
    const std::scoped_lock sperre(r.sperre);
    if (r.abgeschaltet) abbrechen();
    r.laeufe.insert(this);
  }
  ~Laufsteuerung() {
    Register& r = laufRegister();
    const std::scoped_lock sperre(r.sperre);
    r.laeufe.erase(this);
    r.geaendert.notify_all();
  }
  Laufsteuerung(const Laufsteuerung&) = delete;
  Laufsteuerung& operator=(const Laufsteuerung&) = delete;

  // Any thread: the run is to end at least so far.
  void verlangen(Stufe stufe) noexcept {
    int alt = stufe_.load();
    while (alt < static_cast<int>(stufe) &&
           !stufe_.compare_exchange_weak(alt, static_cast<int>(stufe))) {
    }
    // Never blocks: a counter that cannot take more is readable already.
    ::eventfd_write(weck_.fd(), 1);
  }

  // Any thread: the run's job no longer wants it. It is killed and throws Abgebrochen.
  void abbrechen() noexcept {
    abgebrochen_ = true;
    verlangen(Stufe::toeten);
  }

  bool abgebrochen() const { return abgebrochen_; }
  Stufe stufe() const { return static_cast<Stufe>(stufe_.load()); }

  // Readable after each `verlangen`, until `geweckt` takes the wake-up.
  int weckFd() const { return weck_.fd(); }
  void geweckt() {
    eventfd_t zahl;
    ::eventfd_read(weck_.fd(), &zahl);
  }

 private:
  std::atomic<int> stufe_{static_cast<int>(Stufe::keine)};
  std::atomic<bool> abgebrochen_{false};
  Deskriptor weck_;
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

// The abort token of the innermost scope of this thread.
thread_local std::stop_token aktuellerAbbruch;

}  // namespace

AbbruchBereich::AbbruchBereich(std::stop_token token)
    : vorher_(aktuellerAbbruch),
      vonVorher_(vorher_, Weiterleitung{quelle_}),
      vonToken_(std::move(token), Weiterleitung{quelle_}) {
  aktuellerAbbruch = quelle_.get_token();
}

AbbruchBereich::~AbbruchBereich() { aktuellerAbbruch = vorher_; }

std::stop_token abbruchToken() { return aktuellerAbbruch; }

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

std::optional<std::string> Arbeitsordner::entfernen() noexcept {
  if (pfad_.empty()) return std::nullopt;
  std::optional<std::string> meldung;
  if (const std::error_code fehler = ordnerEntfernen(pfad_)) {
    try {
      meldung = formatiert("Der Arbeitsordner %s ließ sich nicht entfernen: %s", pfad_.c_str(),
                           fehler.message().c_str());
    } catch (...) {
      meldung.reset();
    }
  }
  ordnerAbmelden(pfad_);
  pfad_.clear();
  return meldung;
}

namespace {

// The user's temporary folder: TMPDIR, or /tmp when it is not set. One that is missing or is no
// folder is named in the message, with where it comes from.
std::filesystem::path vorhandenerTemporaererOrdner() {
  const TemporaererOrdner ordner = temporaererOrdner();
  std::error_code fehler;
  const auto art = std::filesystem::status(ordner.pfad, fehler).type();
  // Cannot be looked at (no rights on a folder above): creating the folder will say why.
  if (art == std::filesystem::file_type::none || art == std::filesystem::file_type::directory)
    return ordner.pfad;
  const char* herkunft = ordner.ausUmgebung ? " (aus TMPDIR)" : "";
  if (art == std::filesystem::file_type::not_found)
    throw KernFehler(
        formatiert("Der temporäre Ordner „%s“%s fehlt", ordner.pfad.c_str(), herkunft));
  throw KernFehler(
      formatiert("Der temporäre Ordner „%s“%s ist kein Ordner", ordner.pfad.c_str(), herkunft));
}

// Whether the file system of the run's folder takes no further block from this user, when the
// kernel has ended: a write of one block there fails for want of room or of quota. nec2c does
// not check its writes, so a full folder leaves no other trace than an output cut anywhere. The
// error, or 0 when the block went in (or the question could not be asked).
int platzErschoepft(const std::filesystem::path& ordner) {
  const auto p = platz(ordner);
  const std::size_t block =
      std::clamp<std::uintmax_t>(p && p->block > 0 ? p->block : 4096, 512, 65536);
  // Unnamed where the file system allows, so that nothing of the kernel's can be in its way.
  Deskriptor datei(::open(ordner.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  std::string name;
  if (datei.fd() < 0 && !ohnePlatz(errno)) {
    name = ".platz-" + Uuid().text();
    datei = Deskriptor(::openat(AT_FDCWD, (ordner / name).c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  }
  if (datei.fd() < 0) return ohnePlatz(errno) ? errno : 0;
  const std::vector<char> nullen(block, 0);
  int fehler = ganzSchreiben(datei.fd(), nullen.data(), nullen.size());
  // A network file system may tell only when the file is closed.
  if (const int beimSchliessen = datei.schliessen(); fehler == 0) fehler = beimSchliessen;
  if (!name.empty()) ::unlink((ordner / name).c_str());
  return ohnePlatz(fehler) ? fehler : 0;
}

}  // namespace

std::optional<std::string> vollMeldung(int fehler, const std::string& folge) {
  if (!ohnePlatz(fehler)) return std::nullopt;
  const char* kontingent =
      fehler == EDQUOT ? " (das Kontingent des Benutzers ist aufgebraucht)" : "";
  return formatiert("Der temporäre Ordner „%s“ ist voll%s: %s. %s",
                    temporaererOrdner().pfad.c_str(), kontingent, folge.c_str(), platzRat);
}

Arbeitsordner arbeitsordner() {
  const auto basis = vorhandenerTemporaererOrdner();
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
  const int fehler = errno;
  if (auto voll = vollMeldung(fehler, "kein Arbeitsordner für den Lauf"))
    throw KernFehler(std::move(*voll));
  throw std::filesystem::filesystem_error("Arbeitsordner nicht angelegt", pfad,
                                          std::error_code(fehler, std::generic_category()));
}

namespace {

// A limit of a billion seconds is as good as none and keeps the clock arithmetic finite.
Uhr::time_point grenzeAb(Uhr::time_point beginn, double zeitlimit) {
  const double sekunden = std::clamp(std::isnan(zeitlimit) ? 0.0 : zeitlimit, 0.0, 1e9);
  return beginn +
         std::chrono::duration_cast<Uhr::duration>(std::chrono::duration<double>(sekunden));
}

// poll that a busy machine does not break: interrupted, or short of memory for a moment, the
// caller's loop simply looks again. Only a broken call is an error.
void beobachten(pollfd* fds, nfds_t anzahl, int millisekunden) {
  if (::poll(fds, anzahl, millisekunden) >= 0) return;
  const int grund = errno;
  if (grund != EINTR && grund != ENOMEM) systemFehler(grund, "poll");
  for (nfds_t i = 0; i < anzahl; ++i) fds[i].revents = 0;
  if (grund == ENOMEM) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Waits for the start report. What is asked of the run meanwhile goes to the watcher at once,
// as it would later: the end of the program's SIGTERM, a stop's SIGKILL, and SIGKILL when the
// start outlasts the time limit. The watcher kills the starting program with whatever it
// started and reports the start as ended; a start that hangs (an exec from a hung network
// mount) holds up only this thread, and only until then. A watcher that does not answer within
// the grace time (an exec stuck in the system's kernel) is killed, and the program with it.
// Whether the program runs.
bool startAbwarten(Waechter& kind, Laufsteuerung& steuerung, Uhr::time_point grenze) {
  Stufe gesendet = Stufe::keine;
  std::optional<Uhr::time_point> antwortBis;  // set once SIGKILL was asked for
  for (;;) {
    const Stufe verlangt = Uhr::now() >= grenze ? Stufe::toeten : steuerung.stufe();
    if (verlangt > gesendet) {
      // A byte or two into a socket that took nothing else yet: it cannot be full.
      if (verlangt == Stufe::toeten) {
        kind.toeten();
        antwortBis = Uhr::now() + nachfrist;
      } else {
        kind.beenden();
      }
      gesendet = verlangt;
    }
    pollfd beobachtet[2] = {{kind.berichtFd(), POLLIN, 0},
                            {antwortBis ? -1 : steuerung.weckFd(), POLLIN, 0}};
    beobachten(beobachtet, 2, millisekundenBis(antwortBis.value_or(grenze)));
    // The report first: a program that got through its exec before a request runs, and the
    // request reaches it as it does any run.
    if (beobachtet[0].revents != 0) return kind.startLesen();
    if (beobachtet[1].revents != 0) steuerung.geweckt();
    if (antwortBis && Uhr::now() >= *antwortBis) {
      kind.startAbbrechen();
      return false;
    }
  }
}

// Standard error read to its end, which comes once everything below the watcher is gone; a
// process stuck in the system's kernel may hold it a little longer, and is not waited for beyond
// the grace time.
void fehlerAusleeren(FehlerSchwanz& fehler, int fd) {
  const auto ende = Uhr::now() + nachfrist;
  for (;;) {
    pollfd rest{fd, POLLIN, 0};
    const int n = ::poll(&rest, 1, millisekundenBis(ende));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !fehler.lesen(fd)) return;
  }
}

// Waits for the end of the running program, reading its standard error and carrying out what is
// asked of the run: a stop or the end of the program from other threads, and the time limit,
// SIGTERM at `grenze` and SIGKILL when the grace time is over.
Lauf endeAbwarten(Waechter& kind, Laufsteuerung& steuerung, int fehlerFd, Uhr::time_point grenze,
                  double zeitlimit) {
  Lauf lauf;
  FehlerSchwanz fehler;
  bool fehlerOffen = true;
  auto frist = grenze;
  Stufe gesendet = Stufe::keine;
  for (;;) {
    const Stufe verlangt = steuerung.stufe();
    if (verlangt > gesendet && (verlangt == Stufe::toeten ? kind.toeten() : kind.beenden()))
      gesendet = verlangt;
    const bool offen = verlangt > gesendet;  // the socket is full: sent once it takes more
    pollfd beobachtet[4] = {{kind.berichtFd(), POLLIN, 0},
                            {fehlerOffen ? fehlerFd : -1, POLLIN, 0},
                            {steuerung.weckFd(), POLLIN, 0},
                            {offen ? kind.steuerFd() : -1, POLLOUT, 0}};
    beobachten(beobachtet, 4, verlangt == Stufe::toeten ? -1 : millisekundenBis(frist));
    if (beobachtet[1].revents != 0) fehlerOffen = fehler.lesen(fehlerFd);
    if (beobachtet[2].revents != 0) steuerung.geweckt();
    if (beobachtet[0].revents != 0) break;
    if (verlangt == Stufe::toeten || Uhr::now() < frist) continue;
    if (!lauf.zeitlimit) {
      lauf.zeitlimit = zeitlimit;
      steuerung.verlangen(Stufe::beenden);
      frist = Uhr::now() + nachfrist;
    } else {
      steuerung.verlangen(Stufe::toeten);
    }
  }
  // The program has ended; the watcher has killed whatever it left, in its group or not.
  lauf.status = kind.ernten();
  lauf.durchSignal = kind.durchSignal();
  if (steuerung.abgebrochen()) throw Abgebrochen();
  // Killed from outside, the watcher took the kernel with it; its group is gone too. The run
  // ends here, without waiting for standard error, and the folder goes with the caller's value.
  if (kind.verloren()) throw KernFehler(waechterVerloren);
  if (fehlerOffen) fehlerAusleeren(fehler, fehlerFd);
  lauf.fehlerText = fehler.text();
  return lauf;
}

// Runs the program until `grenze`; `zeitlimit` is the limit the run reports when it is ended.
// `danach` is done with the folder while the watcher still guards it: when this program ends
// before it is through, the watcher removes the folder.
Lauf ausfuehrenBis(const std::filesystem::path& programm, const std::vector<std::string>& argumente,
                   const std::filesystem::path& ordner, Uhr::time_point grenze, double zeitlimit,
                   const std::function<void()>& danach = {}) {
  Laufsteuerung steuerung;
  // Runs on the thread that stops the token, at once here when it is stopped already; it only
  // asks, so the stop never waits for this run, whatever state it is in.
  const std::stop_callback abbrechen(abbruchToken(), [&steuerung] { steuerung.abbrechen(); });
  // Stopped, or the program ending, before the start: nothing starts. Later, the run ends at
  // once wherever it is, its start included.
  if (steuerung.stufe() != Stufe::keine) throw Abgebrochen();
  // A start that outlasts the limit: the program never ran, or died with its watcher in its exec.
  Lauf lauf{SIGKILL, "", zeitlimit, true};
  // Its time over before it starts (its deck took that long), the program is not started at all.
  if (Uhr::now() >= grenze) {
    if (danach) danach();
    return lauf;
  }
  auto [fehlerLesen, fehlerSchreiben] = rohr();
  Waechter kind(programm, argumente, ordner, fehlerSchreiben.fd());
  fehlerSchreiben.schliessen();
  if (startAbwarten(kind, steuerung, grenze)) {
    lauf = endeAbwarten(kind, steuerung, fehlerLesen.fd(), grenze, zeitlimit);
  } else if (steuerung.stufe() != Stufe::keine) {
    throw Abgebrochen();
  }
  if (danach) danach();
  kind.freigeben();
  return lauf;
}

}  // namespace

Lauf ausfuehren(const std::filesystem::path& programm, const std::vector<std::string>& argumente,
                const std::filesystem::path& ordner, double zeitlimit) {
  return ausfuehrenBis(programm, argumente, ordner, grenzeAb(Uhr::now(), zeitlimit), zeitlimit);
}

void alleBeenden() {
  Register& r = laufRegister();
  std::unique_lock sperre(r.sperre);
  r.abgeschaltet = true;
  for (Laufsteuerung* lauf : r.laeufe) lauf->verlangen(Stufe::beenden);
  // The last moments of the grace time belong to SIGKILL and to the folders of runs whose
  // threads did not get as far as removing them.
  const auto ende = Uhr::now() + nachfrist;
  const auto totschlag = ende - std::chrono::milliseconds(300);
  const auto alleFort = [&r] { return r.laeufe.empty() && r.ordner.empty(); };
  r.geaendert.wait_until(sperre, totschlag, alleFort);
  for (Laufsteuerung* lauf : r.laeufe) lauf->verlangen(Stufe::toeten);
  r.geaendert.wait_until(sperre, ende, [&r] { return r.laeufe.empty(); });
  const std::set<std::filesystem::path> reste = r.ordner;
  sperre.unlock();
  for (const auto& pfad : reste) ordnerEntfernen(pfad);
}

DeckLauf deckRechnen(const std::filesystem::path& programm,
                     const std::vector<std::string>& argumente, const std::string& deck,
                     double zeitlimit, std::chrono::steady_clock::time_point beginn) {
  if (abbruchToken().stop_requested()) throw Abgebrochen();
  DeckLauf ergebnis;
  ergebnis.beginn = beginn;
  Arbeitsordner ordner = arbeitsordner();
  textAtomarSchreiben(ordner.pfad() / "a.nec", ascii(deck));
  ergebnis.lauf = ausfuehrenBis(programm, argumente, ordner.pfad(), grenzeAb(beginn, zeitlimit),
                                zeitlimit, [&ergebnis, &ordner] {
                                  Ausgabe ausgabe = ausgabeLesen(ordner.pfad(), "a.out");
                                  ergebnis.ausgabe = std::move(ausgabe.text);
                                  ergebnis.ausgabeFehler = std::move(ausgabe.fehler);
                                  ergebnis.ordnerVoll =
                                      vollMeldung(platzErschoepft(ordner.pfad()),
                                                  "die Ausgabe des Laufs passte nicht ganz hinein");
                                  ergebnis.ordnerFehler = ordner.entfernen();
                                });
  return ergebnis;
}

bool vonSignalBeendet(const Lauf& lauf) { return lauf.durchSignal && !lauf.zeitlimit; }

std::string meldung(const DeckLauf& lauf) {
  const std::string fehler(Zeichen::ohneRandUndUmbruch(lauf.lauf.fehlerText));
  std::string grund;
  if (lauf.lauf.zeitlimit) {
    grund = formatiert("Zeitlimit %g s überschritten", *lauf.lauf.zeitlimit);
  } else if (vonSignalBeendet(lauf.lauf)) {
    const char* name = ::sigabbrev_np(lauf.lauf.status);
    grund = name ? formatiert("Durch Signal %d (SIG%s) beendet", lauf.lauf.status, name)
                 : formatiert("Durch Signal %d beendet", lauf.lauf.status);
  }
  if (!grund.empty()) return fehler.empty() ? grund : grund + "; " + fehler;
  if (!fehler.empty() || !lauf.ausgabe) return fehler;
  return letzteZeile(*lauf.ausgabe);
}

std::string mitOrdnerFehler(const DeckLauf& lauf, const std::string& text) {
  if (!lauf.ordnerFehler) return text;
  return text.empty() ? *lauf.ordnerFehler : text + "; " + *lauf.ordnerFehler;
}

bool fehlgeschlagen(const Lauf& lauf) { return lauf.status != 0 || lauf.zeitlimit; }

void unbrauchbarAblehnen(const DeckLauf& lauf, const std::string& wer) {
  if (lauf.ordnerVoll) throw KernFehler(wer + ": " + mitOrdnerFehler(lauf, *lauf.ordnerVoll));
  if (lauf.ausgabeFehler) throw KernFehler(wer + ": " + mitOrdnerFehler(lauf, *lauf.ausgabeFehler));
  if (vonSignalBeendet(lauf.lauf))
    throw KernFehler(wer + ": " + mitOrdnerFehler(lauf, meldung(lauf)));
}

NECErgebnis ergebnisLesen(const DeckLauf& lauf, std::string_view ausgabe, std::string_view deck,
                          const std::string& wer, const std::string& kern) {
  NEC2Ausgabe::Gelesen gelesen = NEC2Ausgabe::lesenFuerDeck(ausgabe, deck);
  NECErgebnis& ergebnis = gelesen.ergebnis;
  const std::string luecke =
      gelesen.fehlt ? "Ausgabe unvollständig: " + *gelesen.fehlt : std::string();
  // A failed run that left output is worth showing, but not without saying so.
  if (fehlgeschlagen(lauf.lauf)) {
    std::string warnung = wer + formatiert(" beendet mit %d: ", lauf.lauf.status) + meldung(lauf);
    if (gelesen.fehlt) {
      warnung += "; " + luecke;
      ergebnis.unvollstaendig = warnung;
    }
    ergebnis.warnungen.push_back(std::move(warnung));
  } else if (gelesen.fehlt) {
    ergebnis.unvollstaendig = wer + ": " + luecke;
    ergebnis.warnungen.push_back(*ergebnis.unvollstaendig);
  }
  if (lauf.ordnerFehler) ergebnis.warnungen.push_back(*lauf.ordnerFehler);
  ergebnis.kern = kern;
  ergebnis.dauer = lauf.sekundenSeitBeginn();
  return std::move(gelesen.ergebnis);
}

}  // namespace ferolith::Prozess
