// Number input fields: shown and read in QLocale(), they only ever hand on valid numbers.
#pragma once

#include <QLineEdit>
#include <QString>
#include <optional>

namespace ferolith {

// Binding a field to a field of AppModell:
//   auto* feld = new Zahlenfeld(this);
//   feld->setWert(app.gangVon());
//   connect(feld, &Zahlenfeld::wertGeaendert, &app, [&app](std::optional<double> w) {
//     if (w) app.setGangVon(*w);
//   });
//   connect(&app, &AppModell::gangVonGeaendert, feld, [feld, &app] { feld->setWert(app.gangVon());
//   });
// A typed text is taken over at every keystroke that leaves a number. setWert() leaves the text
// alone while it already reads as that value, so the model's echo never disturbs typing ("0," on
// the way to "0,5"). Leaving the field or Return shows the value again in the locale's own form.
// Text that is no number is shown in red and changes nothing.

// A real number; with `leerErlaubt` an empty field stands for "no value" (an absent bound).
class Zahlenfeld : public QLineEdit {
  Q_OBJECT

 public:
  explicit Zahlenfeld(QWidget* parent = nullptr, bool leerErlaubt = false);

  // Shows the value (nothing: an empty field); never emits wertGeaendert.
  void setWert(std::optional<double> wert);
  // The value of the text as it stands; nothing for an empty field or a text that is no number.
  std::optional<double> wert() const;
  // Numbers below the limit (with `ausschliesslich` also the limit itself) count as no number:
  // shown in red, never handed on.
  void setUntergrenze(double grenze, bool ausschliesslich = false) {
    untergrenze_ = grenze;
    untergrenzeAusschliesslich_ = ausschliesslich;
  }

 signals:
  // A number the user typed, or nothing for a field the user emptied (only with `leerErlaubt`).
  void wertGeaendert(std::optional<double> wert);

 private:
  void textBearbeitet(const QString& text);
  void bearbeitungBeendet();

  std::optional<double> zulaessig(const QString& text) const;

  bool leerErlaubt_;
  std::optional<double> untergrenze_;
  bool untergrenzeAusschliesslich_ = false;
  std::optional<double> gezeigt_;
};

// A whole number in the locale's integer format.
class Ganzzahlfeld : public QLineEdit {
  Q_OBJECT

 public:
  explicit Ganzzahlfeld(QWidget* parent = nullptr);

  void setWert(int wert);  // never emits wertGeaendert
  std::optional<int> wert() const;

 signals:
  void wertGeaendert(int wert);

 private:
  void textBearbeitet(const QString& text);
  void bearbeitungBeendet();

  int gezeigt_ = 0;
};

}  // namespace ferolith
