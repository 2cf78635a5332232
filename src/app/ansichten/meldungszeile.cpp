#include "ansichten/meldungszeile.hpp"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QTextLayout>
#include <QTextOption>

#include "ansichten/stil.hpp"

namespace ferolith {

namespace {

constexpr int kZeilen = 2;

}  // namespace

QString aufZeilenGekuerzt(const QString& text, const QFont& schrift, int breite, int zeilen) {
  if (breite <= 0 || zeilen < 1) return text;
  // A line feed breaks the line in the label as well.
  QString gesetzt = text;
  gesetzt.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout satz(gesetzt, schrift);
  QTextOption art;
  art.setWrapMode(QTextOption::WordWrap);
  satz.setTextOption(art);
  satz.beginLayout();
  qsizetype letzteAnfang = 0;
  bool mehr = false;
  for (int n = 0;; ++n) {
    QTextLine zeile = satz.createLine();
    if (!zeile.isValid()) break;
    zeile.setLineWidth(breite);
    if (n == zeilen - 1) letzteAnfang = zeile.textStart();
    if (n == zeilen) {
      mehr = true;
      break;
    }
  }
  satz.endLayout();
  if (!mehr) return text;
  QString rest = text.mid(letzteAnfang);
  rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text.left(letzteAnfang) + QFontMetrics(schrift).elidedText(rest, Qt::ElideRight, breite);
}

Meldungszeile::Meldungszeile(QWidget* parent) : QLabel(parent) {
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setMaximumHeight(kZeilen * fontMetrics().lineSpacing());
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Meldungszeile::setMeldung(const QString& meldung) {
  meldung_ = umbrechbar(meldung);
  setToolTip(meldung);
  kuerzen();
}

void Meldungszeile::resizeEvent(QResizeEvent* ereignis) {
  QLabel::resizeEvent(ereignis);
  if (ereignis->size().width() != ereignis->oldSize().width()) kuerzen();
}

void Meldungszeile::kuerzen() {
  const QString gezeigt = aufZeilenGekuerzt(meldung_, font(), contentsRect().width(), kZeilen);
  if (gezeigt != text()) setText(gezeigt);
}

}  // namespace ferolith
