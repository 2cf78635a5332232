// Atomic file writes and the quoted file names of messages.
#include "zustand/dateien.hpp"

#include <QDir>
#include <QSaveFile>

namespace ferolith {

namespace {

// A write that stops short (the file size limit, a full disk) is no error to the device; only
// the next attempt fails with the system's reason, so keep writing until all is out or it fails.
bool ganzSchreiben(QIODevice& datei, const QByteArray& bytes) {
  qint64 geschrieben = 0;
  while (geschrieben < bytes.size()) {
    const qint64 stueck = datei.write(bytes.constData() + geschrieben, bytes.size() - geschrieben);
    if (stueck <= 0) return false;
    geschrieben += stueck;
  }
  return true;
}

}  // namespace

std::optional<QString> atomarSchreiben(const QString& pfad, const QByteArray& bytes) {
  QSaveFile datei(pfad);
  if (!datei.open(QIODevice::WriteOnly)) return datei.errorString();
  if (!ganzSchreiben(datei, bytes)) {
    const QString grund = datei.errorString();
    datei.cancelWriting();
    return grund;
  }
  if (!datei.commit()) return datei.errorString();
  return std::nullopt;
}

QString genannt(const QString& pfad) {
  return QStringLiteral("„%1“").arg(QDir::toNativeSeparators(pfad));
}

}  // namespace ferolith
