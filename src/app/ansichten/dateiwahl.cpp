#include "ansichten/dateiwahl.hpp"

#include <QFileDialog>

namespace ferolith {

namespace {

// Runs one panel over `fenster`; the chosen path, or nothing when the user cancelled.
std::optional<QString> waehlen(QWidget* fenster, QFileDialog::AcceptMode art,
                               const QString& vorschlag) {
  const bool sichern = art == QFileDialog::AcceptSave;
  QFileDialog panel(fenster, sichern ? QStringLiteral("Sichern") : QStringLiteral("Öffnen"));
  panel.setAcceptMode(art);
  panel.setFileMode(sichern ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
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
