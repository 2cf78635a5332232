#include "ansichten/laufanzeige.hpp"

#include <QPainter>
#include <QTimer>
#include <cmath>

namespace ferolith {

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

}  // namespace ferolith
