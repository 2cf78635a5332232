#include "ansichten/dateiwahl.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace ferolith {

namespace {

// The kind of a file in the panel's list, in German.
QString dateiArt(const QFileInfo& info) {
  if (info.isDir()) return QStringLiteral("Ordner");
  const QString endung = info.suffix().toLower();
  if (endung == QStringLiteral("nec")) return QStringLiteral("NEC-Deck");
  if (endung == QStringLiteral("txt")) return QStringLiteral("Textdatei");
  if (endung.isEmpty()) return QStringLiteral("Datei");
  return endung.toUpper() + QStringLiteral("-Datei");
}

// The file list of Qt's own panels as a German program shows it. Qt writes sizes and dates in
// the system's locale and names the kinds of files by the system's MIME comments, all English
// under a locale that is not German ("0 bytes", "empty document", "14 Dec"); the column heads
// and everything else come from Qt's German translation.
class DeutscheDateiliste : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* dateien = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || dateien == nullptr || index.column() == 0)
      return QIdentityProxyModel::data(index, role);
    // The model keeps what it read of each file: no file is asked again here.
    const QFileInfo info = dateien->fileInfo(mapToSource(index));
    static const QLocale deutsch(QLocale::German, QLocale::Germany);
    switch (index.column()) {
      case 1:
        return info.isDir() ? QString() : deutsch.formattedDataSize(info.size());
      case 2:
        return dateiArt(info);
      case 3:
        return deutsch.toString(info.lastModified(), QLocale::ShortFormat);
      default:
        return QIdentityProxyModel::data(index, role);
    }
  }
};

// Runs one panel over `fenster`; the chosen path, or nothing when the user cancelled.
std::optional<QString> waehlen(QWidget* fenster, QFileDialog::AcceptMode art,
                               const QString& vorschlag) {
  const bool sichern = art == QFileDialog::AcceptSave;
  QFileDialog panel(fenster, sichern ? QStringLiteral("Sichern") : QStringLiteral("Öffnen"));
  panel.setAcceptMode(art);
  panel.setFileMode(sichern ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  panel.setProxyModel(new DeutscheDateiliste(&panel));
  panel.setNameFilters({QStringLiteral("NEC-Decks (*.nec)"), QStringLiteral("Textdateien (*.txt)"),
                        QStringLiteral("Alle Dateien (*)")});
  // A name typed without an extension becomes a deck file.
  if (sichern) panel.setDefaultSuffix(QStringLiteral("nec"));
  if (!vorschlag.isEmpty()) panel.selectFile(vorschlag);
  if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
  return panel.selectedFiles().front();
}

}  // namespace

Dateiwahl::Dateiwahl(QWidget* fenster) : fenster_(fenster) {}

std::optional<QString> Dateiwahl::oeffnen() {
  return waehlen(fenster_, QFileDialog::AcceptOpen, QString());
}

std::optional<QString> Dateiwahl::sichern(const QString& vorschlag) {
  return waehlen(fenster_, QFileDialog::AcceptSave, vorschlag);
}

}  // namespace ferolith
