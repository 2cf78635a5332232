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
#include <limits>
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

// Where a run's output goes as it is read: kept as text, or read by the output reader.
class Empfang {
 public:
  virtual ~Empfang() = default;
  // The output from its start again: what came before does not count.
  virtual void anfangen() = 0;
  // The next bytes, UTF-8; gives how many it took (whole lines). The rest comes again in front
  // of what follows.
  virtual std::size_t dazu(std::string_view text) = 0;
  // The last bytes, which `dazu` left.
  virtual void schluss(std::string_view rest) = 0;
};

class TextEmpfang final : public Empfang {
 public:
  void anfangen() override { text.clear(); }
  std::size_t dazu(std::string_view neu) override {
    text.append(neu);
    return neu.size();
  }
  void schluss(std::string_view rest) override { text.append(rest); }

  std::string text;
};

class LeserEmpfang final : public Empfang {
 public:
  explicit LeserEmpfang(std::string_view deck) : deck_(deck), leser_(deck) {}
  void anfangen() override { leser_ = NEC2Ausgabe::Leser(deck_); }
  std::size_t dazu(std::string_view neu) override { return leser_.zeilen(neu); }
  void schluss(std::string_view rest) override { gelesen = leser_.ende(rest); }

  std::optional<NEC2Ausgabe::Gelesen> gelesen;

 private:
  std::string_view deck_;
  NEC2Ausgabe::Leser leser_;
};

std::string mebibyte(double bytes) { return formatiert("%.1f MiB", bytes / (1024.0 * 1024.0)); }

// ISO Latin 1 as UTF-8: every byte one character.
void latin1Anhaengen(std::string_view bytes, std::string& text) {
  for (const unsigned char b : bytes) {
    if (b < 0x80) {
      text.push_back(static_cast<char>(b));
    } else {
      text.push_back(static_cast<char>(0xC0 | (b >> 6)));
      text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
}

// Whether `rest` (at most three bytes) can be the beginning of a UTF-8 sequence that the next
// bytes complete: a lead byte of a longer sequence and continuation bytes after it.
bool angefangenesZeichen(std::string_view rest) {
  if (rest.empty() || rest.size() > 3) return false;
  const auto erstes = static_cast<unsigned char>(rest[0]);
  const std::size_t laenge = erstes >= 0xF0 ? 4 : erstes >= 0xE0 ? 3 : erstes >= 0xC2 ? 2 : 0;
  if (laenge <= rest.size() || erstes > 0xF4) return false;
  for (std::size_t i = 1; i < rest.size(); ++i)
    if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) return false;
  return true;
}

// The output of a run, followed from the folder while its kernel writes it and taken when it has
// ended. It is opened with no-follow inside the folder and checked for what it is: a kernel
// could leave a link (or a second name) to any file of the user in its place, and the program
// would read it and show its lines. Only a regular file of its own counts; a folder, a pipe
// (opening it would wait for a writer for ever), a link or a file with other names is no output.
// One that reached the file size bound of the run was stopped there; one beyond it came from
// elsewhere: both are refused with a message. Each byte is read once into a buffer that is used
// again and again, checked as UTF-8 once and handed on once; only a line cut by a read moves to
// the buffer's front to meet its end.
class Ausgabefolge {
 public:
  Ausgabefolge(const std::filesystem::path& ordner, Empfang& empfang)
      : empfang_(empfang),
        ordner_(::open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
        grenze_(dateiGrenze()) {}

  // While the kernel runs: what it wrote since the last call, at most a few MiB, so that a
  // kernel writing faster than it is read never holds up the watch over its run.
  void weiterlesen() {
    if (latin1_ || unlesbar_ || gelesen_ > grenze_) return;
    if (datei_.fd() < 0) {
      struct stat info {};
      Deskriptor datei = oeffnen(info);
      // Not there yet, or no output of its own: what is there at the end decides.
      if (datei.fd() < 0) return;
      datei_ = std::move(datei);
      inode_ = {info.st_dev, info.st_ino};
    }
    lesen(kHoechstensNebenbei);
  }

  // When the kernel has ended: the output named "a.out" now, read to its end.
  void abschliessen(DeckLauf& lauf) {
    struct stat info {};
    Deskriptor datei = oeffnen(info);
    if (datei.fd() < 0) return;
    const auto groesse = static_cast<std::uintmax_t>(info.st_size);
    if (groesse == grenze_) {
      lauf.ausgabeFehler =
          formatiert("Die Ausgabe „%s“ wurde zu groß: der Lauf wurde bei %s beendet", kName,
                     mebibyte(static_cast<double>(grenze_)).c_str());
      return;
    }
    if (groesse > grenze_) return zuGross(lauf, static_cast<double>(groesse));
    // Another file than the one followed, or the same cut shorter: read from its start.
    if (datei_.fd() < 0 || inode_ != std::pair{info.st_dev, info.st_ino} || groesse < gelesen_ ||
        unlesbar_) {
      datei_ = std::move(datei);
      vonVorn();
    }
    if (!latin1_ && !lesen(std::numeric_limits<std::size_t>::max())) return;
    if (gelesen_ > grenze_) return zuGross(lauf, static_cast<double>(gelesen_));
    if (!latin1_ && geprueft_ < belegt_) latin1_ = true;  // a character cut off at the end
    if (latin1_) {
      if (!alsLatin1()) return;
    } else {
      empfang_.schluss(std::string_view(puffer_.get(), belegt_));
    }
    lauf.ausgabeBytes = gelesen_;
    lauf.ausgabeSchluss = schlussZeile();
    gelesenOk_ = true;
  }

  // The output was there and read whole.
  bool gelesen() const { return gelesenOk_; }

 private:
  static constexpr const char* kName = "a.out";
  static constexpr std::size_t kHoechstensNebenbei = std::size_t{4} << 20;
  static constexpr std::size_t kPufferAnfang = std::size_t{256} << 10;

  Deskriptor oeffnen(struct stat& info) const {
    if (ordner_.fd() < 0) return Deskriptor(-1);
    Deskriptor datei(
        ::openat(ordner_.fd(), kName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (datei.fd() < 0 || ::fstat(datei.fd(), &info) != 0) return Deskriptor(-1);
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1) return Deskriptor(-1);
    return datei;
  }

  void zuGross(DeckLauf& lauf, double bytes) const {
    lauf.ausgabeFehler =
        formatiert("Die Ausgabe „%s“ ist mit %s zu groß (höchstens %s)", kName,
                   mebibyte(bytes).c_str(), mebibyte(static_cast<double>(grenze_)).c_str());
  }

  void vonVorn() {
    empfang_.anfangen();
    gelesen_ = belegt_ = geprueft_ = 0;
    latin1_ = unlesbar_ = false;
  }

  // Reads up to `hoechstens` bytes (to the end of what is there) and hands on the whole lines
  // among them. False when the file cannot be read.
  bool lesen(std::size_t hoechstens) {
    std::size_t diesmal = 0;
    while (diesmal < hoechstens && gelesen_ <= grenze_) {
      if (belegt_ == kapazitaet_) wachsen();
      const ssize_t n = ::read(datei_.fd(), puffer_.get() + belegt_, kapazitaet_ - belegt_);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        unlesbar_ = true;
        return false;
      }
      if (n == 0) break;
      belegt_ += static_cast<std::size_t>(n);
      gelesen_ += static_cast<std::size_t>(n);
      diesmal += static_cast<std::size_t>(n);
      weitergeben();
      if (latin1_) break;
    }
    return true;
  }

  // The new bytes checked as UTF-8 (a character cut by the read waits for its end), and the
  // whole lines before them handed on.
  void weitergeben() {
    const std::string_view neu(puffer_.get() + geprueft_, belegt_ - geprueft_);
    const std::size_t gut = Zeichen::ungueltigAb(neu);
    if (gut < neu.size() && !angefangenesZeichen(neu.substr(gut))) {
      latin1_ = true;
      return;
    }
    geprueft_ += gut;
    const std::size_t genommen = empfang_.dazu(std::string_view(puffer_.get(), geprueft_));
    std::memmove(puffer_.get(), puffer_.get() + genommen, belegt_ - genommen);
    belegt_ -= genommen;
    geprueft_ -= genommen;
  }

  // Room for more: a buffer to start with, and twice the size when one line fills it.
  void wachsen() {
    const std::size_t neu = kapazitaet_ == 0 ? kPufferAnfang : kapazitaet_ * 2;
    std::unique_ptr<char[]> groesser(new char[neu]);
    std::copy_n(puffer_.get(), belegt_, groesser.get());
    puffer_ = std::move(groesser);
    kapazitaet_ = neu;
  }

  // An output that is no UTF-8 is read again whole, as ISO Latin 1. False when it cannot be.
  bool alsLatin1() {
    empfang_.anfangen();
    std::string text;
    text.reserve(std::min<std::uintmax_t>(gelesen_, grenze_) * 2);
    char block[65536];
    std::uintmax_t stelle = 0;
    for (;;) {
      const ssize_t n = ::pread(datei_.fd(), block, sizeof block, static_cast<off_t>(stelle));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0 || stelle > grenze_) break;
      latin1Anhaengen(std::string_view(block, static_cast<std::size_t>(n)), text);
      stelle += static_cast<std::uintmax_t>(n);
    }
    gelesen_ = stelle;
    const std::size_t genommen = empfang_.dazu(text);
    empfang_.schluss(std::string_view(text).substr(genommen));
    return true;
  }

  // The last line of the output that is not empty, read from its end.
  std::string schlussZeile() const {
    std::string hinten;
    for (std::uintmax_t block = 4096;; block *= 8) {
      const std::uintmax_t laenge = std::min(block, gelesen_);
      hinten.resize(laenge);
      std::size_t da = 0;
      while (da < laenge) {
        const ssize_t n = ::pread(datei_.fd(), hinten.data() + da, laenge - da,
                                  static_cast<off_t>(gelesen_ - laenge + da));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        da += static_cast<std::size_t>(n);
      }
      hinten.resize(da);
      const bool ganz = laenge == gelesen_;
      std::string_view text = hinten;
      // The front of a block that begins inside the file may be part of a longer line.
      if (!ganz) {
        const std::size_t umbruch = text.find_first_of("\r\n");
        text = umbruch == std::string_view::npos ? std::string_view() : text.substr(umbruch + 1);
      }
      std::string zeile = letzteZeile(text);
      if (!zeile.empty() || ganz) {
        if (!latin1_) return zeile;
        std::string utf8;
        latin1Anhaengen(zeile, utf8);
        return utf8;
      }
    }
  }

  Empfang& empfang_;
  Deskriptor ordner_;
  std::size_t grenze_;
  Deskriptor datei_{-1};
  std::pair<dev_t, ino_t> inode_{};
  std::uintmax_t gelesen_ = 0;  // bytes read from the file
  std::unique_ptr<char[]> puffer_;
  std::size_t kapazitaet_ = 0;
  std::size_t belegt_ = 0;    // bytes in the buffer not yet taken
  std::size_t geprueft_ = 0;  // of those, checked as UTF-8
  bool latin1_ = false;       // no UTF-8: read whole at the end
  bool unlesbar_ = false;
  bool gelesenOk_ = false;
};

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

// How often what a program wrote is read while it runs.
constexpr int nebenbeiAlleMs = 10;

// Waits for the end of the running program, reading its standard error and carrying out what is
// asked of the run: a stop or the end of the program from other threads, and the time limit,
// SIGTERM at `grenze` and SIGKILL when the grace time is over. `nebenbei`, when given, is done
// every few milliseconds meanwhile.
Lauf endeAbwarten(Waechter& kind, Laufsteuerung& steuerung, int fehlerFd, Uhr::time_point grenze,
                  double zeitlimit, const std::function<void()>& nebenbei) {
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
    int warten = verlangt == Stufe::toeten ? -1 : millisekundenBis(frist);
    if (nebenbei) warten = warten < 0 ? nebenbeiAlleMs : std::min(warten, nebenbeiAlleMs);
    beobachten(beobachtet, 4, warten);
    if (nebenbei) nebenbei();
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
// `nebenbei` is done every few milliseconds while the program runs, `danach` with the folder
// while the watcher still guards it: when this program ends before it is through, the watcher
// removes the folder.
Lauf ausfuehrenBis(const std::filesystem::path& programm, const std::vector<std::string>& argumente,
                   const std::filesystem::path& ordner, Uhr::time_point grenze, double zeitlimit,
                   const std::function<void()>& danach = {},
                   const std::function<void()>& nebenbei = {}) {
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
    lauf = endeAbwarten(kind, steuerung, fehlerLesen.fd(), grenze, zeitlimit, nebenbei);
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
                     double zeitlimit, std::chrono::steady_clock::time_point beginn,
                     Lesart lesart) {
  if (abbruchToken().stop_requested()) throw Abgebrochen();
  DeckLauf ergebnis;
  ergebnis.beginn = beginn;
  Arbeitsordner ordner = arbeitsordner();
  textAtomarSchreiben(ordner.pfad() / "a.nec", ascii(deck));
  TextEmpfang text;
  LeserEmpfang leser(deck);
  Empfang& empfang = lesart == Lesart::text ? static_cast<Empfang&>(text) : leser;
  Ausgabefolge ausgabe(ordner.pfad(), empfang);
  std::function<void()> nebenbei;
  if (lesart == Lesart::lesen) nebenbei = [&ausgabe] { ausgabe.weiterlesen(); };
  ergebnis.lauf = ausfuehrenBis(
      programm, argumente, ordner.pfad(), grenzeAb(beginn, zeitlimit), zeitlimit,
      [&] {
        ausgabe.abschliessen(ergebnis);
        if (ausgabe.gelesen()) {
          if (lesart == Lesart::text)
            ergebnis.ausgabe = std::move(text.text);
          else
            ergebnis.gelesen = std::move(leser.gelesen);
        }
        ergebnis.ordnerVoll = vollMeldung(platzErschoepft(ordner.pfad()),
                                          "die Ausgabe des Laufs passte nicht ganz hinein");
        ergebnis.ordnerFehler = ordner.entfernen();
      },
      nebenbei);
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
  if (!fehler.empty()) return fehler;
  return lauf.ausgabe ? letzteZeile(*lauf.ausgabe) : lauf.ausgabeSchluss;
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

NECErgebnis ergebnisLesen(DeckLauf& lauf, const std::string& wer, const std::string& kern) {
  NEC2Ausgabe::Gelesen gelesen = lauf.gelesen ? std::move(*lauf.gelesen) : NEC2Ausgabe::Gelesen{};
  lauf.gelesen.reset();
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
