// The Smith chart: the mapping of impedances onto the reflection plane and the drawing.
#include "ansichten/smith_diagramm.hpp"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ansichten/stil.hpp"
#include "ansichten/zahltext.hpp"

namespace ferolith {

namespace {

constexpr double randPunkte = 6;

// Γ of the normalised impedance r + jx.
QPointF gammaNormiert(double r, double x) {
  const double nenner = (r + 1) * (r + 1) + x * x;
  return {(r * r - 1 + x * x) / nenner, 2 * x / nenner};
}

double radiusFuer(double w, double h) { return std::min(w, h) / 2 - randPunkte; }

// The constant-reactance arcs x = ±0.2 … ±5 in Γ, each from the outer circle (r = 0) to r = 50.
// They depend on nothing, so they are computed once.
const std::vector<std::vector<QPointF>>& reaktanzBoegen() {
  static const std::vector<std::vector<QPointF>> boegen = [] {
    std::vector<std::vector<QPointF>> alle;
    for (const double x : {0.2, 0.5, 1.0, 2.0, 5.0}) {
      for (const double vorzeichen : {1.0, -1.0}) {
        std::vector<QPointF> bogen;
        bogen.reserve(1001);
        // i × 0.05 rather than a running sum, so r = 50 is hit exactly.
        for (int i = 0; i <= 1000; ++i) bogen.push_back(gammaNormiert(i * 0.05, vorzeichen * x));
        alle.push_back(std::move(bogen));
      }
    }
    return alle;
  }();
  return boegen;
}

}  // namespace

std::optional<QPointF> smithGamma(const Komplex& impedanz, double z0) {
  if (!std::isfinite(z0) || z0 <= 0) return std::nullopt;
  return gammaNormiert(impedanz.re / z0, impedanz.im / z0);
}

QPointF smithOrt(QPointF gamma, double w, double h) {
  const double radius = radiusFuer(w, h);
  return {w / 2 + radius * gamma.x(), h / 2 - radius * gamma.y()};
}

std::optional<size_t> smithMarkiert(const std::vector<Frequenzpunkt>& punkte, double markiert) {
  std::optional<size_t> bester;
  for (size_t i = 0; i < punkte.size(); ++i) {
    if (!punkte[i].impedanz) continue;
    // Strictly nearer only: of two equally near points the earlier one stays.
    if (!bester || std::fabs(punkte[i].mhz - markiert) < std::fabs(punkte[*bester].mhz - markiert))
      bester = i;
  }
  return bester;
}

SmithDiagramm::SmithDiagramm(QWidget* parent) : QWidget(parent) {
  QSizePolicy politik(QSizePolicy::Preferred, QSizePolicy::Preferred);
  politik.setHeightForWidth(true);
  setSizePolicy(politik);
  setMinimumSize(120, 120);
}

void SmithDiagramm::setDaten(const std::vector<Frequenzpunkt>& punkte, double z0,
                             std::optional<double> markiert) {
  ort_.clear();
  erstesMhz_.clear();
  letztesMhz_.clear();
  markiert_.reset();
  const Frequenzpunkt* erster = nullptr;
  const Frequenzpunkt* letzter = nullptr;
  for (const Frequenzpunkt& p : punkte) {
    if (!p.impedanz) continue;
    const std::optional<QPointF> gamma = smithGamma(*p.impedanz, z0);
    if (!gamma) break;  // no usable reference impedance: no locus at all
    ort_.push_back(*gamma);
    if (!erster) erster = &p;
    letzter = &p;
  }
  if (erster) {
    erstesMhz_ = zahlText("%.2f", erster->mhz);
    letztesMhz_ = zahlText("%.2f", letzter->mhz);
    if (markiert) {
      if (const std::optional<size_t> i = smithMarkiert(punkte, *markiert))
        markiert_ = smithGamma(*punkte[*i].impedanz, z0);
    }
  }
  update();
}

void SmithDiagramm::paintEvent(QPaintEvent*) {
  const double w = width(), h = height();
  const double radius = radiusFuer(w, h);
  if (radius <= 0) return;
  QPainter maler(this);
  maler.setRenderHint(QPainter::Antialiasing);
  maler.setBrush(Qt::NoBrush);
  const QPointF mitte(w / 2, h / 2);
  const auto ort = [w, h](QPointF gamma) { return smithOrt(gamma, w, h); };

  maler.setPen(QPen(farbe(Farbe::grau, 0.7), 1));
  maler.drawEllipse(mitte, radius, radius);

  maler.setPen(QPen(farbe(Farbe::grau, 0.35), 1));
  for (const double r : {0.2, 0.5, 1.0, 2.0, 5.0}) {
    maler.drawEllipse(ort(QPointF(r / (1 + r), 0)), radius / (1 + r), radius / (1 + r));
  }
  for (const std::vector<QPointF>& bogen : reaktanzBoegen()) {
    QPolygonF linie;
    linie.reserve(bogen.size());
    for (const QPointF& gamma : bogen) linie << ort(gamma);
    maler.drawPolyline(linie);
  }
  maler.drawLine(QPointF(w / 2 - radius, h / 2), QPointF(w / 2 + radius, h / 2));

  QPen swr2(farbe(Farbe::gelb, 0.6), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
  swr2.setDashPattern({4, 3});
  swr2.setDashOffset(0);
  swr2.setMiterLimit(10);
  maler.setPen(swr2);
  maler.drawEllipse(mitte, radius / 3, radius / 3);

  if (ort_.empty()) return;
  QPolygonF locus;
  for (const QPointF& gamma : ort_) locus << ort(gamma);
  maler.setPen(QPen(farbe(Farbe::cyan), 2));
  maler.drawPolyline(locus);

  if (markiert_) {
    maler.setPen(Qt::NoPen);
    maler.setBrush(farbe(Farbe::rot));
    maler.drawEllipse(ort(*markiert_), 4.0, 4.0);
  }

  maler.setFont(schrift(Textstil::kleiner));
  maler.setPen(palette().color(QPalette::WindowText));
  textZentriert(maler, locus.front(), erstesMhz_);
  textZentriert(maler, locus.back(), letztesMhz_);
}

}  // namespace ferolith
