#include "ansichten/zahlenfeld.hpp"

#include <QLocale>
#include <QPalette>
#include <cmath>

#include "ansichten/stil.hpp"

namespace ferolith {

namespace {

std::optional<double> lokaleZahl(const QString& text) {
  bool ok = false;
  const double wert = QLocale().toDouble(text.trimmed(), &ok);
  // QLocale reads "inf" and "nan" too; no field of the program takes them.
  if (!ok || !std::isfinite(wert)) return std::nullopt;
  return wert;
}

std::optional<int> lokaleGanzzahl(const QString& text) {
  bool ok = false;
  const int wert = QLocale().toInt(text.trimmed(), &ok);
  if (!ok) return std::nullopt;
  return wert;
}

QString lokalerText(double wert) {
  return QLocale().toString(wert, 'g', QLocale::FloatingPointShortest);
}

// Text that reads as no number stays in the field, in red, until the user mends it or leaves.
void alsUngueltigZeigen(QLineEdit* feld, bool ungueltig) {
  if (ungueltig) {
    faerben(feld, Farbe::rot);
  } else {
    feld->setPalette(QPalette());
  }
}

}  // namespace

Zahlenfeld::Zahlenfeld(QWidget* parent, bool leerErlaubt)
    : QLineEdit(parent), leerErlaubt_(leerErlaubt) {
  connect(this, &QLineEdit::textEdited, this, &Zahlenfeld::textBearbeitet);
  connect(this, &QLineEdit::editingFinished, this, &Zahlenfeld::bearbeitungBeendet);
}

void Zahlenfeld::setWert(std::optional<double> wert) {
  gezeigt_ = wert;
  alsUngueltigZeigen(this, false);
  const bool leer = text().trimmed().isEmpty();
  if (!wert) {
    if (!leer) setText(QString());
    return;
  }
  if (this->wert() == wert) return;
  setText(lokalerText(*wert));
}

std::optional<double> Zahlenfeld::wert() const {
  if (text().trimmed().isEmpty()) return std::nullopt;
  return zulaessig(text());
}

std::optional<double> Zahlenfeld::zulaessig(const QString& text) const {
  const auto zahl = lokaleZahl(text);
  if (!zahl || !untergrenze_) return zahl;
  if (*zahl < *untergrenze_ || (untergrenzeAusschliesslich_ && *zahl == *untergrenze_))
    return std::nullopt;
  return zahl;
}

void Zahlenfeld::textBearbeitet(const QString& text) {
  if (text.trimmed().isEmpty()) {
    alsUngueltigZeigen(this, !leerErlaubt_);
    if (!leerErlaubt_) return;
    gezeigt_.reset();
    emit wertGeaendert(std::nullopt);
    return;
  }
  const auto zahl = zulaessig(text);
  alsUngueltigZeigen(this, !zahl);
  if (!zahl) return;
  gezeigt_ = zahl;
  emit wertGeaendert(zahl);
}

void Zahlenfeld::bearbeitungBeendet() {
  alsUngueltigZeigen(this, false);
  setText(gezeigt_ ? lokalerText(*gezeigt_) : QString());
}

Ganzzahlfeld::Ganzzahlfeld(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textEdited, this, &Ganzzahlfeld::textBearbeitet);
  connect(this, &QLineEdit::editingFinished, this, &Ganzzahlfeld::bearbeitungBeendet);
  setText(QLocale().toString(gezeigt_));
}

void Ganzzahlfeld::setWert(int wert) {
  gezeigt_ = wert;
  alsUngueltigZeigen(this, false);
  if (this->wert() == wert) return;
  setText(QLocale().toString(wert));
}

std::optional<int> Ganzzahlfeld::wert() const { return lokaleGanzzahl(text()); }

void Ganzzahlfeld::textBearbeitet(const QString& text) {
  const auto zahl = lokaleGanzzahl(text);
  alsUngueltigZeigen(this, !zahl);
  if (!zahl) return;
  gezeigt_ = *zahl;
  emit wertGeaendert(*zahl);
}

void Ganzzahlfeld::bearbeitungBeendet() {
  alsUngueltigZeigen(this, false);
  setText(QLocale().toString(gezeigt_));
}

}  // namespace ferolith
