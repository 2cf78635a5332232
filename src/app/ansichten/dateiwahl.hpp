// The platform's open and save panels for decks and measurements, as the state asks for them.
#pragma once

#include <QPointer>
#include <QWidget>

#include "zustand/dateidialog.hpp"

namespace ferolith {

class Dateiwahl : public Dateidialog {
 public:
  // The panels open over `fenster` (may be null, or be gone by then).
  explicit Dateiwahl(QWidget* fenster);

  std::optional<QString> oeffnen() override;
  std::optional<QString> sichern(const QString& vorschlag) override;
  std::optional<QString> messungOeffnen() override;
  std::optional<QString> exportieren(const QString& vorschlag, const QStringList& filter) override;

 private:
  QPointer<QWidget> fenster_;
};

}  // namespace ferolith
