// Reading and atomically replacing the user's files, the German reasons of their failures and
// the quoted file names of messages. The core replaces files (kern/datei.hpp); this side speaks
// Qt's strings.
//
// Read with the system calls rather than QFile: a QFile opened on a pipe blocks until some writer
// appears. Saved through the core rather than QSaveFile: a buffered save device reports a full
// disk only at its last flush inside commit(), which renames the cut file over the old one all
// the same.
#include "zustand/dateien.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "kern/datei.hpp"
#include "kern/deskriptor.hpp"
#include "kern/text.hpp"

namespace ferolith {

namespace {

// No deck comes near this; a larger file is a mistake, not a document to hold in memory.
constexpr qint64 kGroessteDatei = qint64{64} * 1024 * 1024;
// A file name holds at most 255 bytes, the extension included.
constexpr qsizetype kNamensBytes = 255;

}  // namespace

std::optional<QString> atomarSchreiben(const QString& pfad, const QByteArray& bytes,
                                       Schreibaufruf schreiben) {
  Datei::Schreibweise weise;
  if (schreiben) weise.schreiben = schreiben;
  const auto fehler = Datei::atomarSchreiben(
      QFile::encodeName(pfad).toStdString(),
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), weise);
  if (!fehler) return std::nullopt;
  return QString::fromStdString(fehler->grund);
}

std::variant<QByteArray, QString> ganzLesen(const QString& pfad) {
  // Without O_NONBLOCK, opening a pipe waits for a writer, forever if none comes.
  const Deskriptor datei(
      ::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (datei.fd() < 0) return systemGrund(errno);
  struct stat art {};
  if (::fstat(datei.fd(), &art) != 0) return systemGrund(errno);
  if (!S_ISREG(art.st_mode)) return QString::fromStdString(Datei::keineDatei(art.st_mode));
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
  return QString::fromStdString(Datei::systemGrund(fehlernummer));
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

namespace {

// "Notiz einer Karte", "Notizen von 3 Karten".
QString vonWievielen(qsizetype anzahl, const char* einer, const char* mehrerer) {
  return anzahl == 1 ? QString::fromUtf8(einer) : QString::fromUtf8(mehrerer).arg(anzahl);
}

}  // namespace

std::optional<QString> nichtImDeck(const Modell& modell) {
  QStringList teile;
  if (modell.z0 != Modell().z0)
    teile
        << QStringLiteral("Z0 %1 \u03a9").arg(QString::fromStdString(formatiert("%g", modell.z0)));
  const auto notizen = std::count_if(modell.karten.begin(), modell.karten.end(),
                                     [](const Karte& k) { return !k.text.empty(); });
  if (notizen > 0) teile << vonWievielen(notizen, "Notiz einer Karte", "Notizen von %1 Karten");
  const auto markiert = std::count_if(modell.variablen.begin(), modell.variablen.end(),
                                      [](const Variable& v) { return v.optimieren; });
  if (markiert > 0)
    teile << vonWievielen(markiert, "Optimierer-Markierung einer Variablen",
                          "Optimierer-Markierungen von %1 Variablen");
  const auto begrenzt = std::count_if(modell.variablen.begin(), modell.variablen.end(),
                                      [](const Variable& v) { return v.minimum || v.maximum; });
  if (begrenzt > 0)
    teile << vonWievielen(begrenzt, "Optimierer-Grenzen einer Variablen",
                          "Optimierer-Grenzen von %1 Variablen");
  if (teile.isEmpty()) return std::nullopt;
  return teile.join(QStringLiteral(", "));
}

}  // namespace ferolith
