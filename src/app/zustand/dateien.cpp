// Reading and atomically replacing the user's files, the German reasons of their failures and
// the quoted file names of messages.
//
// Written with the system calls rather than QFile/QSaveFile: a buffered save device reports a
// full disk only at its last flush inside commit(), which renames the cut file over the old one
// all the same, and a QFile opened on a pipe blocks until some writer appears.
#include "zustand/dateien.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "kern/deskriptor.hpp"

namespace ferolith {

namespace {

// No deck comes near this; a larger file is a mistake, not a document to hold in memory.
constexpr qint64 kGroessteDatei = qint64{64} * 1024 * 1024;
// A file name holds at most 255 bytes, the extension included.
constexpr qsizetype kNamensBytes = 255;

QString keineDatei(mode_t art) {
  if (S_ISDIR(art)) return systemGrund(EISDIR);
  const char* was = S_ISFIFO(art)                  ? "eine benannte Pipe"
                    : S_ISSOCK(art)                ? "ein Socket"
                    : S_ISCHR(art) || S_ISBLK(art) ? "ein Gerät"
                                                   : "etwas Besonderes";
  return QStringLiteral("Das ist keine gewöhnliche Datei, sondern %1").arg(QString::fromUtf8(was));
}

// A temporary file beside the target, its name free of the target's, so even a target name of
// 255 bytes leaves room. Created new (never an existing file followed), readable as the umask says.
std::pair<int, QByteArray> temporaerAnlegen(const QByteArray& ordner) {
  for (int versuch = 0; versuch < 16; ++versuch) {
    const QByteArray name =
        ordner + "/.ferolith-" +
        QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0') +
        ".tmp";
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return {fd, name};
  }
  return {-1, {}};
}

// The file a save replaces: the target of a link, so the link stays a link.
QByteArray echterPfad(const QByteArray& pfad) {
  char* echt = ::realpath(pfad.constData(), nullptr);
  if (!echt) return pfad;  // not there yet (or a dangling link): written where it was asked
  QByteArray ergebnis(echt);
  std::free(echt);
  return ergebnis;
}

QByteArray ordnerVon(const QByteArray& pfad) {
  const qsizetype strich = pfad.lastIndexOf('/');
  if (strich < 0) return ".";
  if (strich == 0) return "/";
  return pfad.left(strich);
}

// The rename is only durable once the folder is on disk too. It has happened either way, and the
// file is complete in the old state and the new, so a failure here is no failure of the save.
void ordnerSichern(const QByteArray& ordner) {
  const Deskriptor fd(::open(ordner.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.fd() >= 0) ::fsync(fd.fd());
}

}  // namespace

std::optional<QString> atomarSchreiben(const QString& pfad, const QByteArray& bytes,
                                       Schreibaufruf schreiben) {
  if (!schreiben) schreiben = ::write;
  const QByteArray ziel = echterPfad(QFile::encodeName(pfad));
  struct stat alt {};
  const bool vorhanden = ::stat(ziel.constData(), &alt) == 0;
  if (vorhanden && !S_ISREG(alt.st_mode)) return keineDatei(alt.st_mode);

  const QByteArray ordner = ordnerVon(ziel);
  const auto [fd, temporaer] = temporaerAnlegen(ordner);
  if (fd < 0) return systemGrund(errno);
  Deskriptor datei(fd);
  int fehler = ganzSchreiben(datei.fd(), bytes.constData(), static_cast<std::size_t>(bytes.size()),
                             schreiben);
  // The old file's permissions go over to the new one (a script stays executable).
  if (fehler == 0 && vorhanden && ::fchmod(datei.fd(), alt.st_mode & 07777) != 0) fehler = errno;
  if (fehler == 0 && ::fsync(datei.fd()) != 0) fehler = errno;
  if (fehler == 0) fehler = datei.schliessen();
  if (fehler == 0 && ::rename(temporaer.constData(), ziel.constData()) != 0) fehler = errno;
  if (fehler != 0) {
    ::unlink(temporaer.constData());
    return systemGrund(fehler);
  }
  ordnerSichern(ordner);
  return std::nullopt;
}

std::variant<QByteArray, QString> ganzLesen(const QString& pfad) {
  // Without O_NONBLOCK, opening a pipe waits for a writer, forever if none comes.
  const Deskriptor datei(
      ::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (datei.fd() < 0) return systemGrund(errno);
  struct stat art {};
  if (::fstat(datei.fd(), &art) != 0) return systemGrund(errno);
  if (!S_ISREG(art.st_mode)) return keineDatei(art.st_mode);
  if (art.st_size > kGroessteDatei)
    return QStringLiteral("Die Datei ist mit %1 MB zu groß für ein Deck")
        .arg(art.st_size / (1024 * 1024));
  const int flags = ::fcntl(datei.fd(), F_GETFL);
  if (flags < 0 || ::fcntl(datei.fd(), F_SETFL, flags & ~O_NONBLOCK) != 0)
    return systemGrund(errno);

  QByteArray inhalt;
  char puffer[65536];
  for (;;) {
    const ssize_t stueck = ::read(datei.fd(), puffer, sizeof puffer);
    if (stueck < 0 && errno == EINTR) continue;
    if (stueck < 0) return systemGrund(errno);
    if (stueck == 0) return inhalt;
    inhalt.append(puffer, stueck);
    if (inhalt.size() > kGroessteDatei) return systemGrund(EFBIG);  // it grew while we read
  }
}

QString systemGrund(int fehlernummer) {
  switch (fehlernummer) {
    case ENOENT:
      return QStringLiteral("Datei oder Ordner nicht vorhanden");
    case EACCES:
    case EPERM:
      return QStringLiteral("Keine Berechtigung");
    case EISDIR:
      return QStringLiteral("Das ist ein Ordner, keine Datei");
    case ENOTDIR:
      return QStringLiteral("Ein Teil des Pfads ist kein Ordner");
    case ENOSPC:
      return QStringLiteral("Kein Platz mehr auf dem Datenträger");
    case EDQUOT:
      return QStringLiteral("Das Speicherkontingent (Quota) ist erschöpft");
    case EFBIG:
      return QStringLiteral("Die Datei wird zu groß (Grenze der Dateigröße)");
    case EROFS:
      return QStringLiteral("Das Dateisystem ist schreibgeschützt");
    case EIO:
      return QStringLiteral("Ein-/Ausgabefehler des Datenträgers");
    case ENAMETOOLONG:
      return QStringLiteral("Der Dateiname ist zu lang");
    case ELOOP:
      return QStringLiteral("Zu viele symbolische Verknüpfungen hintereinander");
    case EMFILE:
    case ENFILE:
      return QStringLiteral("Zu viele offene Dateien");
    case ENOMEM:
      return QStringLiteral("Nicht genug Arbeitsspeicher");
    case ETXTBSY:
      return QStringLiteral("Die Datei wird gerade als Programm ausgeführt");
    case EBUSY:
      return QStringLiteral("Die Datei oder das Gerät ist belegt");
    case ESTALE:
      return QStringLiteral("Die Datei auf dem Netzlaufwerk ist nicht mehr gültig");
    case EINVAL:
      return QStringLiteral("Das Dateisystem nimmt diesen Namen oder Vorgang nicht an");
    case ENOEXEC:
      return QStringLiteral("Das ist kein ausführbares Programm");
    case EAGAIN:
      return QStringLiteral("Gerade nicht möglich, zu viele Prozesse oder zu wenig Speicher");
    case ENXIO:
    case ENODEV:
      return QStringLiteral("Das Gerät ist nicht vorhanden");
    default: {
      const char* name = ::strerrorname_np(fehlernummer);
      return QStringLiteral("Systemfehler %1 (Nr. %2)")
          .arg(QString::fromLatin1(name ? name : "?"))
          .arg(fehlernummer);
    }
  }
}

namespace {

// `text` without `ende` at its end, or nothing when it does not end so.
std::optional<std::string_view> ohneEnde(std::string_view text, std::string_view ende) {
  if (!text.ends_with(ende)) return std::nullopt;
  return text.substr(0, text.size() - ende.size());
}

// Of the standard library's texts "WAS: REASON" and "filesystem error: WAS: REASON [PATH]",
// the part that we wrote, WAS; nothing when the text is made otherwise.
std::optional<std::string_view> eigenerTeil(const std::system_error& fehler) {
  std::string_view text = fehler.what();
  if (const auto* datei = dynamic_cast<const std::filesystem::filesystem_error*>(&fehler)) {
    constexpr std::string_view vorn = "filesystem error: ";
    if (!text.starts_with(vorn)) return std::nullopt;
    text.remove_prefix(vorn.size());
    for (const auto* pfad : {&datei->path2(), &datei->path1()}) {
      if (pfad->empty()) continue;
      const auto rest = ohneEnde(text, " [" + pfad->string() + "]");
      if (!rest) return std::nullopt;
      text = *rest;
    }
  }
  return ohneEnde(text, ": " + fehler.code().message());
}

}  // namespace

QString fehlerMeldung(const std::exception& fehler) {
  const auto* system = dynamic_cast<const std::system_error*>(&fehler);
  if (system == nullptr || (system->code().category() != std::generic_category() &&
                            system->code().category() != std::system_category()))
    return QString::fromStdString(fehler.what());
  const auto eigen = eigenerTeil(*system);
  if (!eigen) return QString::fromStdString(fehler.what());
  QString text = QString::fromUtf8(eigen->data(), static_cast<qsizetype>(eigen->size())) +
                 QStringLiteral(": ") + systemGrund(system->code().value());
  if (const auto* datei = dynamic_cast<const std::filesystem::filesystem_error*>(system);
      datei != nullptr && !datei->path1().empty())
    text += QStringLiteral(" (%1)").arg(genannt(QString::fromStdString(datei->path1().string())));
  return text;
}

QString genannt(const QString& pfad) {
  return QStringLiteral("„%1“").arg(QDir::toNativeSeparators(pfad));
}

QString dateinameVorschlag(const std::string& name) {
  QString stamm = QString::fromStdString(name);
  for (QChar& zeichen : stamm)
    if (zeichen == u'/' || zeichen.category() == QChar::Other_Control) zeichen = u'-';
  qsizetype anfang = 0;
  while (anfang < stamm.size() && (stamm[anfang] == u'.' || stamm[anfang].isSpace())) ++anfang;
  stamm = stamm.mid(anfang).trimmed();
  if (stamm.isEmpty()) stamm = QStringLiteral("Antenne");
  const QString endung = QStringLiteral(".nec");
  // Cut whole characters (a surrogate pair stays together) until the name fits.
  while ((stamm + endung).toUtf8().size() > kNamensBytes) {
    stamm.chop(stamm.size() > 1 && stamm.back().isLowSurrogate() ? 2 : 1);
  }
  return stamm.trimmed() + endung;
}

}  // namespace ferolith
