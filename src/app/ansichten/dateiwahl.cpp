#include "ansichten/dateiwahl.hpp"

#include <QFileDialog>

namespace ferolith {

namespace {

const QString& deckFilter() {
  static const QString filter =
      QStringLiteral("NEC-Decks (*.nec);;Textdateien (*.txt);;Alle Dateien (*)");
  return filter;
}

std::optional<QString> gewaehlt(const QString& pfad) {
  if (pfad.isEmpty()) return std::nullopt;
  return pfad;
}

}  // namespace

Dateiwahl::Dateiwahl(QWidget* fenster) : fenster_(fenster) {}

std::optional<QString> Dateiwahl::oeffnen() {
  return gewaehlt(
      QFileDialog::getOpenFileName(fenster_, QStringLiteral("Öffnen"), QString(), deckFilter()));
}

std::optional<QString> Dateiwahl::sichern(const QString& vorschlag) {
  return gewaehlt(
      QFileDialog::getSaveFileName(fenster_, QStringLiteral("Sichern"), vorschlag, deckFilter()));
}

}  // namespace ferolith
