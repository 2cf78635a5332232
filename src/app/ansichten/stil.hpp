// The program's look: a fixed colour table for the dark palette, the fonts of the text styles,
// text labels and centred text in drawings.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPointF>
#include <QString>

class QLabel;
class QPainter;
class QWidget;

namespace ferolith {

// --- Colours -------------------------------------------------------------------------------------

enum class Farbe { gruen, gelb, orange, rot, cyan, grau, lila, blau, rosa, sekundaer };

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
// The text with a place to break (a zero-width space) within each long run without a blank: after
// its punctuation and every few characters. A wrapping label breaks only between words, so a
// kernel's path or a flood of its messages would otherwise stand as one line as wide as it is
// and push the page sideways.
QString umbrechbar(const QString& text);

// --- Drawing -------------------------------------------------------------------------------------

// Draws a one-line text centred on a point, in the painter's font and pen.
void textZentriert(QPainter& maler, QPointF mitte, const QString& text);

}  // namespace ferolith
