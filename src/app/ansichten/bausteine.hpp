// Small building blocks that every view shares: result texts without the locale, number fields in
// the user's locale, symbols, colours, fonts, a busy indicator, a segmented picker and the names
// tests find widgets by. Each exists once, here; a view that needs one more adds it here.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLineEdit>
#include <QPalette>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "kern/ergebnis.hpp"

class QAbstractButton;
class QLabel;
class QLayout;
class QPainter;
class QButtonGroup;
class QTimer;
class QToolButton;

namespace ferolith {

// --- Texts of results, captions and value lines: always with a decimal point ---------------------

// printf-style text in the "C" locale (zahlText("%.2f dBi", g) gives "2.15 dBi" under any locale).
[[gnu::format(printf, 1, 2)]] QString zahlText(const char* format, ...);

// An impedance in ohms as "R + jX Ω" with two decimals: "73.10 − j12.35 Ω". The sign is "+" for
// X ≥ 0 (negative zero included), else the minus sign U+2212; X is written without its sign.
QString impedanzText(const Komplex& z);

// --- Number input fields: shown and read in QLocale(), they only ever hand on valid numbers ------
//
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

// --- Colours: a fixed table for the dark palette
// --------------------------------------------------

enum class Farbe { gruen, gelb, orange, rot, cyan, grau, lila, blau, sekundaer };

QColor farbe(Farbe f);
// The colour at an opacity from 0 to 1, for grids and fills drawn over other things.
QColor farbe(Farbe f, double deckkraft);
// The window's dark Fusion palette.
QPalette dunklePalette();
// The program's look for the whole application: Fusion with the dark palette, whatever the
// desktop's scheme. Tests that take pictures call it too.
void dunklesAussehen();
// Sets the widget's text colour (labels, buttons, line edits alike).
void faerben(QWidget* widget, const QColor& farbe);
void faerben(QWidget* widget, Farbe f);

// --- Fonts ---------------------------------------------------------------------------------------

enum class Textstil {
  standard,      // body text, 13 px
  titel3,        // third-level title, 15 px
  ueberschrift,  // headline of a section, 13 px bold
  klein,         // caption, 11 px
  kleiner,       // small caption, 10 px
};

QFont schrift(Textstil stil);
// The system font at `pixel` pixels; `fest` gives the fixed-width font (deck texts, value lines).
QFont schrift(int pixel, bool fett = false, bool fest = false);
// A text label in `font`, wrapping at its width when `umbrechen` is set.
QLabel* beschriftung(const QString& text, const QFont& font, bool umbrechen = false);

// --- Symbols: the design's symbol names, drawn in one colour at any size -------------------------
//
// Known names: "folder", "square.and.arrow.down", "play.fill", "trash", "minus.circle",
// "info.circle", "exclamationmark.triangle", "checkmark.circle", "checkmark.circle.fill",
// "xmark.octagon", "xmark.octagon.fill", "circle", "largecircle.fill.circle". An unknown name gives
// a null icon. Without a colour the symbol takes the palette's text colour.
QIcon symbol(const QString& name, const QColor& farbe = QColor());
bool symbolBekannt(const QString& name);
// A label showing the symbol `groesse` pixels high; its properties "symbol" (the name) and
// "farbe" (the colour's name) say what it shows.
QLabel* symbolBild(const QString& name, const QColor& farbe, int groesse);

// --- Busy indicator: a small spinning arc, turning only while it is shown ------------------------

class Arbeitsanzeige : public QWidget {
  Q_OBJECT

 public:
  explicit Arbeitsanzeige(QWidget* parent = nullptr, int groesse = 16);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int groesse_;
  int schritt_ = 0;
  QTimer* takt_;
};

// --- Toggle button: a button that stays pressed, in the accent colour, while it is on ---------

// `seitenrand`: pixels between the text and the button's left and right edges.
QToolButton* umschalter(const QString& text, QWidget* eltern, int seitenrand = 7);

// --- Segmented picker: one checkable button per choice, exactly one chosen -----------------------

class Segmentwahl : public QWidget {
  Q_OBJECT

 public:
  explicit Segmentwahl(const QStringList& titel, QWidget* parent = nullptr);

  int gewaehlt() const;
  void setGewaehlt(int index);  // never emits gewaehltGeaendert
  // The button of segment `index` (its text is the segment's title).
  QAbstractButton* segment(int index) const;

 signals:
  // Only when the user picks another segment.
  void gewaehltGeaendert(int index);

 private:
  QButtonGroup* gruppe_;
};

// --- Layouts -------------------------------------------------------------------------------------

// Empties a layout for a rebuild: nested layouts are deleted, widgets hidden, taken out of the
// widget tree at once and deleted later, so a widget may be rebuilt from within its own event.
void layoutLeeren(QLayout* layout);
// Shows every widget of a rebuilt layout (nested layouts included) at once: a widget added to
// a visible parent is otherwise shown only when the event loop next runs, and until then it is
// neither drawn nor visible to a reader of the view.
void layoutZeigen(QLayout* layout);

// --- Text fields ---------------------------------------------------------------------------------

// Shows `text` in the field unless it shows it already. A text wider than the field shows from
// its start, as it is read, not from its end where setText leaves the cursor, also when the
// field narrows later; a short text, and any text in the field being typed in, keeps the cursor.
void feldTextZeigen(QLineEdit* feld, const QString& text);

// --- Drawing -------------------------------------------------------------------------------------

// Draws a one-line text centred on a point, in the painter's font and pen.
void textZentriert(QPainter& maler, QPointF mitte, const QString& text);

// --- Names tests find widgets by -----------------------------------------------------------------

// Sets the widget's objectName and its accessible name; returns the widget for chaining.
template <typename W>
W* benannt(W* widget, const QString& name) {
  widget->setObjectName(name);
  widget->setAccessibleName(name);
  return widget;
}

}  // namespace ferolith
