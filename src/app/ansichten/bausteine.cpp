#include "ansichten/bausteine.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIconEngine>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <cstdarg>
#include <functional>
#include <map>

#include "kern/text.hpp"

namespace ferolith {

namespace {

// --- number fields ------------------------------------------------------------------------------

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

// --- symbols ------------------------------------------------------------------------------------

// Each symbol is drawn into the unit square [0, 1]²; the painter is already scaled to it and
// carries the symbol's colour as pen and brush. `dunkel` is the colour for marks cut into filled
// shapes (the window background, so they read as holes).
using Zeichnung = std::function<void(QPainter&, const QColor& dunkel)>;

constexpr double kStrich = 0.085;

QPolygonF achteck(double r) {
  QPolygonF ecken;
  for (int i = 0; i < 8; ++i) {
    const double winkel = (22.5 + 45.0 * i) * M_PI / 180.0;
    ecken << QPointF(0.5 + r * std::cos(winkel), 0.5 + r * std::sin(winkel));
  }
  return ecken;
}

void kreisRand(QPainter& p) {
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(0.5, 0.5), 0.42, 0.42);
}

void kreisVoll(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(0.5, 0.5), 0.46, 0.46);
}

void haken(QPainter& p) { p.drawPolyline(QPolygonF({{0.3, 0.52}, {0.44, 0.66}, {0.7, 0.36}})); }

void kreuz(QPainter& p) {
  p.drawLine(QPointF(0.35, 0.35), QPointF(0.65, 0.65));
  p.drawLine(QPointF(0.65, 0.35), QPointF(0.35, 0.65));
}

// A mark cut into a filled shape: drawn with the background colour in the same stroke width.
void ausgespart(QPainter& p, const QColor& dunkel, void (*marke)(QPainter&)) {
  QPen stift = p.pen();
  stift.setColor(dunkel);
  p.setPen(stift);
  p.setBrush(Qt::NoBrush);
  marke(p);
}

const std::map<QString, Zeichnung>& symbolTabelle() {
  static const std::map<QString, Zeichnung> tabelle = {
      {"circle", [](QPainter& p, const QColor&) { kreisRand(p); }},
      {"largecircle.fill.circle",
       [](QPainter& p, const QColor&) {
         kreisRand(p);
         p.setBrush(p.pen().color());
         p.setPen(Qt::NoPen);
         p.drawEllipse(QPointF(0.5, 0.5), 0.22, 0.22);
       }},
      {"checkmark.circle",
       [](QPainter& p, const QColor&) {
         kreisRand(p);
         haken(p);
       }},
      {"checkmark.circle.fill",
       [](QPainter& p, const QColor& dunkel) {
         const QPen stift = p.pen();
         kreisVoll(p);
         p.setPen(stift);
         ausgespart(p, dunkel, haken);
       }},
      {"xmark.octagon",
       [](QPainter& p, const QColor&) {
         p.setBrush(Qt::NoBrush);
         p.drawPolygon(achteck(0.44));
         kreuz(p);
       }},
      {"xmark.octagon.fill",
       [](QPainter& p, const QColor& dunkel) {
         const QPen stift = p.pen();
         p.setPen(Qt::NoPen);
         p.drawPolygon(achteck(0.48));
         p.setPen(stift);
         ausgespart(p, dunkel, kreuz);
       }},
      {"minus.circle",
       [](QPainter& p, const QColor&) {
         kreisRand(p);
         p.drawLine(QPointF(0.3, 0.5), QPointF(0.7, 0.5));
       }},
      {"info.circle",
       [](QPainter& p, const QColor&) {
         kreisRand(p);
         p.drawLine(QPointF(0.5, 0.45), QPointF(0.5, 0.72));
         p.setBrush(p.pen().color());
         p.drawEllipse(QPointF(0.5, 0.3), 0.03, 0.03);
       }},
      {"exclamationmark.triangle",
       [](QPainter& p, const QColor&) {
         p.setBrush(Qt::NoBrush);
         p.drawPolygon(QPolygonF({{0.5, 0.08}, {0.94, 0.88}, {0.06, 0.88}}));
         p.drawLine(QPointF(0.5, 0.38), QPointF(0.5, 0.62));
         p.setBrush(p.pen().color());
         p.drawEllipse(QPointF(0.5, 0.75), 0.03, 0.03);
       }},
      {"trash",
       [](QPainter& p, const QColor&) {
         p.setBrush(Qt::NoBrush);
         p.drawLine(QPointF(0.15, 0.22), QPointF(0.85, 0.22));
         p.drawPolyline(QPolygonF({{0.4, 0.22}, {0.4, 0.1}, {0.6, 0.1}, {0.6, 0.22}}));
         p.drawPolygon(QPolygonF({{0.23, 0.22}, {0.3, 0.92}, {0.7, 0.92}, {0.77, 0.22}}));
         p.drawLine(QPointF(0.43, 0.38), QPointF(0.44, 0.78));
         p.drawLine(QPointF(0.57, 0.38), QPointF(0.56, 0.78));
       }},
      {"folder",
       [](QPainter& p, const QColor&) {
         p.setBrush(Qt::NoBrush);
         p.drawPolygon(QPolygonF(
             {{0.08, 0.2}, {0.4, 0.2}, {0.5, 0.3}, {0.92, 0.3}, {0.92, 0.84}, {0.08, 0.84}}));
         p.drawLine(QPointF(0.08, 0.42), QPointF(0.92, 0.42));
       }},
      {"square.and.arrow.down",
       [](QPainter& p, const QColor&) {
         p.setBrush(Qt::NoBrush);
         p.drawPolyline(QPolygonF(
             {{0.32, 0.4}, {0.14, 0.4}, {0.14, 0.92}, {0.86, 0.92}, {0.86, 0.4}, {0.68, 0.4}}));
         p.drawLine(QPointF(0.5, 0.06), QPointF(0.5, 0.66));
         p.drawPolyline(QPolygonF({{0.34, 0.5}, {0.5, 0.66}, {0.66, 0.5}}));
       }},
      {"play.fill",
       [](QPainter& p, const QColor&) {
         p.setPen(Qt::NoPen);
         p.drawPolygon(QPolygonF({{0.22, 0.1}, {0.88, 0.5}, {0.22, 0.9}}));
       }},
  };
  return tabelle;
}

// Draws a symbol of the table at whatever size the icon is asked for, so it stays sharp.
class SymbolMaler : public QIconEngine {
 public:
  SymbolMaler(Zeichnung zeichnung, QColor farbe)
      : zeichnung_(std::move(zeichnung)), farbe_(farbe) {}

  void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QColor farbe = farbe_.isValid() ? farbe_ : QApplication::palette().color(QPalette::Text);
    if (mode == QIcon::Disabled) farbe.setAlphaF(0.35);
    const double seite = std::min(rect.width(), rect.height());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->translate(rect.x() + (rect.width() - seite) / 2.0, rect.y() + (rect.height() - seite) / 2.0);
    p->scale(seite, seite);
    QPen stift(farbe, kStrich);
    stift.setCapStyle(Qt::RoundCap);
    stift.setJoinStyle(Qt::RoundJoin);
    p->setPen(stift);
    p->setBrush(farbe);
    zeichnung_(*p, QApplication::palette().color(QPalette::Window));
    p->restore();
  }

  QPixmap pixmap(const QSize& groesse, QIcon::Mode mode, QIcon::State state) override {
    QPixmap bild(groesse);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    paint(&p, QRect(QPoint(0, 0), groesse), mode, state);
    return bild;
  }

  QIconEngine* clone() const override { return new SymbolMaler(zeichnung_, farbe_); }

 private:
  Zeichnung zeichnung_;
  QColor farbe_;
};

}  // namespace

// --- texts --------------------------------------------------------------------------------------

QString zahlText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatiertListe(format, args);
  va_end(args);
  return QString::fromStdString(text);
}

QString impedanzText(const Komplex& z) {
  const QString vorzeichen = z.im >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212");
  return zahlText("%.2f ", z.re) + vorzeichen + zahlText(" j%.2f \u03a9", std::fabs(z.im));
}

// --- number fields ------------------------------------------------------------------------------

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

QLabel* beschriftung(const QString& text, const QFont& font, bool umbrechen) {
  auto* label = new QLabel(text);
  label->setFont(font);
  label->setWordWrap(umbrechen);
  return label;
}

// --- symbols ------------------------------------------------------------------------------------

QIcon symbol(const QString& name, const QColor& farbe) {
  const auto& tabelle = symbolTabelle();
  const auto eintrag = tabelle.find(name);
  if (eintrag == tabelle.end()) return QIcon();
  return QIcon(new SymbolMaler(eintrag->second, farbe));
}

bool symbolBekannt(const QString& name) { return symbolTabelle().count(name) > 0; }

QLabel* symbolBild(const QString& name, const QColor& farbe, int groesse) {
  auto* bild = new QLabel;
  bild->setPixmap(symbol(name, farbe).pixmap(groesse, groesse));
  bild->setFixedSize(groesse, groesse);
  bild->setProperty("symbol", name);
  bild->setProperty("farbe", farbe.isValid() ? farbe.name() : QString());
  return bild;
}

// --- layouts ------------------------------------------------------------------------------------

namespace {

// Puts the cursor of a field not being typed in at the start when its text is wider than the
// field, so the field shows the start.
void anfangZeigen(QLineEdit* feld) {
  constexpr int rahmenUndRand = 8;  // the frame and inner margins of a line edit, both sides
  const bool passt =
      feld->fontMetrics().horizontalAdvance(feld->text()) <= feld->width() - rahmenUndRand;
  if (!passt && !feld->hasFocus()) feld->setCursorPosition(0);
}

// A field gets its width from its layout only after its text was set: it looks again then.
class AnfangBeiGroesse : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* objekt, QEvent* e) override {
    if (e->type() == QEvent::Resize) anfangZeigen(static_cast<QLineEdit*>(objekt));
    return false;
  }
};

}  // namespace

void feldTextZeigen(QLineEdit* feld, const QString& text) {
  // Without a meta-object of its own the filter is found by its name.
  const QString filterName = QStringLiteral("anfangBeiGroesse");
  if (!feld->findChild<QObject*>(filterName, Qt::FindDirectChildrenOnly)) {
    auto* filter = new AnfangBeiGroesse(feld);
    filter->setObjectName(filterName);
    feld->installEventFilter(filter);
  }
  if (feld->text() == text) return;
  feld->setText(text);
  anfangZeigen(feld);
}

void layoutZeigen(QLayout* layout) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* eintrag = layout->itemAt(i);
    if (QWidget* w = eintrag->widget()) w->show();
    if (QLayout* innen = eintrag->layout()) layoutZeigen(innen);
  }
}

void layoutLeeren(QLayout* layout) {
  while (QLayoutItem* eintrag = layout->takeAt(0)) {
    if (QWidget* w = eintrag->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    if (QLayout* innen = eintrag->layout()) {
      layoutLeeren(innen);
      delete innen;
      continue;
    }
    delete eintrag;
  }
}

// --- busy indicator -----------------------------------------------------------------------------

namespace {
constexpr int kSpeichen = 10;
}

Arbeitsanzeige::Arbeitsanzeige(QWidget* parent, int groesse)
    : QWidget(parent), groesse_(groesse), takt_(new QTimer(this)) {
  takt_->setInterval(90);
  connect(takt_, &QTimer::timeout, this, [this] {
    schritt_ = (schritt_ + 1) % kSpeichen;
    update();
  });
  setFixedSize(groesse, groesse);
  setAccessibleName(QStringLiteral("arbeitet"));
}

QSize Arbeitsanzeige::sizeHint() const { return QSize(groesse_, groesse_); }

void Arbeitsanzeige::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(width() / 2.0, height() / 2.0);
  const double r = std::min(width(), height()) / 2.0;
  QColor farbe = palette().color(QPalette::WindowText);
  for (int i = 0; i < kSpeichen; ++i) {
    // The spoke at the current step is brightest; the ones behind it fade out.
    const int abstand = (schritt_ - i + kSpeichen) % kSpeichen;
    farbe.setAlphaF(1.0 - 0.8 * abstand / double(kSpeichen - 1));
    p.setPen(QPen(farbe, std::max(1.5, r * 0.2), Qt::SolidLine, Qt::RoundCap));
    const double winkel = 2 * M_PI * i / kSpeichen;
    const QPointF richtung(std::sin(winkel), -std::cos(winkel));
    p.drawLine(richtung * r * 0.45, richtung * r * 0.9);
  }
}

void Arbeitsanzeige::showEvent(QShowEvent* event) {
  takt_->start();
  QWidget::showEvent(event);
}

void Arbeitsanzeige::hideEvent(QHideEvent* event) {
  takt_->stop();
  QWidget::hideEvent(event);
}

// --- toggle button ------------------------------------------------------------------------------

QToolButton* umschalter(const QString& text, QWidget* eltern, int seitenrand) {
  auto* knopf = new QToolButton(eltern);
  knopf->setText(text);
  knopf->setAccessibleName(text);
  knopf->setCheckable(true);
  knopf->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Fusion draws a pressed tool button barely darker than a raised one; on the dark palette the
  // state must be plain to see at a glance.
  const QString gedimmt = farbe(Farbe::blau).darker(260).name();
  knopf->setStyleSheet(
      QStringLiteral(
          "QToolButton { border: 1px solid palette(mid); border-radius: 4px; padding: 3px %2px;"
          " background: palette(button); }"
          "QToolButton:checked { background: palette(highlight);"
          " color: palette(highlighted-text); border-color: palette(highlight); }"
          "QToolButton:disabled { color: palette(placeholder-text); background: palette(window); }"
          "QToolButton:checked:disabled { background: %1; border-color: %1; }")
          .arg(gedimmt)
          .arg(seitenrand));
  return knopf;
}

// --- segmented picker ---------------------------------------------------------------------------

Segmentwahl::Segmentwahl(const QStringList& titel, QWidget* parent)
    : QWidget(parent), gruppe_(new QButtonGroup(this)) {
  auto* reihe = new QHBoxLayout(this);
  reihe->setContentsMargins(0, 0, 0, 0);
  reihe->setSpacing(0);
  for (int i = 0; i < titel.size(); ++i) {
    // Every title stays whole: the segments share the spare width, never cut a title. Narrow
    // sides keep four page titles within the right column's least width.
    QToolButton* knopf = umschalter(titel[i], this, 3);
    knopf->setFont(schrift(12));
    knopf->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    knopf->setMinimumWidth(knopf->fontMetrics().horizontalAdvance(titel[i]) + 2 * (3 + 2));
    gruppe_->addButton(knopf, i);
    reihe->addWidget(knopf);
  }
  gruppe_->setExclusive(true);
  if (!titel.isEmpty()) gruppe_->button(0)->setChecked(true);
  connect(gruppe_, &QButtonGroup::idToggled, this, [this](int index, bool an) {
    if (an) emit gewaehltGeaendert(index);
  });
}

int Segmentwahl::gewaehlt() const { return gruppe_->checkedId(); }

void Segmentwahl::setGewaehlt(int index) {
  QAbstractButton* knopf = gruppe_->button(index);
  if (!knopf || knopf->isChecked()) return;
  const QSignalBlocker still(gruppe_);
  knopf->setChecked(true);
}

QAbstractButton* Segmentwahl::segment(int index) const { return gruppe_->button(index); }

// --- drawing ------------------------------------------------------------------------------------

void textZentriert(QPainter& maler, QPointF mitte, const QString& text) {
  const QRectF umriss = maler.fontMetrics().boundingRect(text);
  maler.drawText(QRectF(mitte.x() - umriss.width() / 2 - 2, mitte.y() - umriss.height() / 2,
                        umriss.width() + 4, umriss.height()),
                 Qt::AlignCenter, text);
}

}  // namespace ferolith
