#include "ansichten/stil.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QStyleFactory>
#include <QWidget>

namespace ferolith {

// --- colours ------------------------------------------------------------------------------------

QColor farbe(Farbe f) {
  // Tints of a dark colour scheme: light enough to read on the dark window background.
  switch (f) {
    case Farbe::gruen:
      return QColor(48, 209, 88);
    case Farbe::gelb:
      return QColor(255, 214, 10);
    case Farbe::orange:
      return QColor(255, 159, 10);
    case Farbe::rot:
      return QColor(255, 69, 58);
    case Farbe::cyan:
      return QColor(100, 210, 255);
    case Farbe::grau:
      return QColor(152, 152, 157);
    case Farbe::lila:
      return QColor(191, 90, 242);
    case Farbe::blau:
      return QColor(10, 132, 255);
    case Farbe::rosa:
      return QColor(255, 112, 204);
    case Farbe::sekundaer:
      return QColor(163, 163, 170);
  }
  return QColor();
}

QColor farbe(Farbe f, double deckkraft) {
  QColor c = farbe(f);
  c.setAlphaF(deckkraft);
  return c;
}

QPalette dunklePalette() {
  const QColor text(232, 232, 235);
  const QColor gedimmt(120, 120, 126);
  QPalette p;
  p.setColor(QPalette::Window, QColor(40, 40, 43));
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, QColor(28, 28, 30));
  p.setColor(QPalette::AlternateBase, QColor(46, 46, 50));
  p.setColor(QPalette::ToolTipBase, QColor(58, 58, 62));
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, gedimmt);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, QColor(58, 58, 62));
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, farbe(Farbe::rot));
  p.setColor(QPalette::Light, QColor(78, 78, 84));
  p.setColor(QPalette::Midlight, QColor(66, 66, 72));
  p.setColor(QPalette::Mid, QColor(50, 50, 55));
  p.setColor(QPalette::Dark, QColor(24, 24, 26));
  p.setColor(QPalette::Shadow, QColor(10, 10, 10));
  p.setColor(QPalette::Highlight, farbe(Farbe::blau));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, farbe(Farbe::blau));
  p.setColor(QPalette::LinkVisited, farbe(Farbe::lila));
  for (const auto rolle : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, rolle, gedimmt);
  }
  p.setColor(QPalette::Disabled, QPalette::Button, QColor(48, 48, 52));
  return p;
}

void dunklesAussehen() {
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setPalette(dunklePalette());
}

void faerben(QWidget* widget, const QColor& farbe) {
  QPalette p = widget->palette();
  for (const auto gruppe : {QPalette::Active, QPalette::Inactive}) {
    for (const auto rolle : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      p.setColor(gruppe, rolle, farbe);
    }
  }
  widget->setPalette(p);
}

void faerben(QWidget* widget, Farbe f) { faerben(widget, farbe(f)); }

// --- fonts --------------------------------------------------------------------------------------

QFont schrift(int pixel, bool fett, bool fest) {
  QFont f = fest ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
  f.setPixelSize(pixel);
  f.setBold(fett);
  return f;
}

QFont schrift(Textstil stil) {
  switch (stil) {
    case Textstil::standard:
      return schrift(13);
    case Textstil::titel3:
      return schrift(15);
    case Textstil::ueberschrift:
      return schrift(13, true);
    case Textstil::klein:
      return schrift(11);
    case Textstil::kleiner:
      return schrift(10);
  }
  return schrift(13);
}

namespace {

// A run longer than a word gets a break after each punctuation mark and every few characters.
void laufAnhaengen(QString& ziel, QStringView lauf) {
  constexpr int kWort = 16;  // runs up to this long are words and stay whole
  if (lauf.size() <= kWort) {
    ziel += lauf;
    return;
  }
  int seitBruch = 0;
  for (qsizetype i = 0; i < lauf.size(); ++i) {
    const QChar c = lauf[i];
    ziel += c;
    ++seitBruch;
    const bool letztes = i + 1 == lauf.size();
    // Never inside a surrogate pair.
    if (letztes || c.isHighSurrogate()) continue;
    if (!c.isLetterOrNumber() || seitBruch >= kWort / 2) {
      ziel += QChar(0x200B);
      seitBruch = 0;
    }
  }
}

}  // namespace

QString umbrechbar(const QString& text) {
  QString ergebnis;
  ergebnis.reserve(text.size() + text.size() / 4);
  qsizetype anfang = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !text[i].isSpace()) continue;
    laufAnhaengen(ergebnis, QStringView(text).mid(anfang, i - anfang));
    if (i < text.size()) ergebnis += text[i];
    anfang = i + 1;
  }
  return ergebnis;
}

QLabel* beschriftung(const QString& text, const QFont& font, bool umbrechen) {
  auto* label = new QLabel(text);
  label->setFont(font);
  label->setWordWrap(umbrechen);
  return label;
}

// --- drawing ------------------------------------------------------------------------------------

void textZentriert(QPainter& maler, QPointF mitte, const QString& text) {
  const QRectF umriss = maler.fontMetrics().boundingRect(text);
  maler.drawText(QRectF(mitte.x() - umriss.width() / 2 - 2, mitte.y() - umriss.height() / 2,
                        umriss.width() + 4, umriss.height()),
                 Qt::AlignCenter, text);
}

}  // namespace ferolith
