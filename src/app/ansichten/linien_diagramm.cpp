#include "ansichten/linien_diagramm.hpp"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "ansichten/stil.hpp"

namespace ferolith {

namespace {

// A range that shows a single value, or none, as a band around it.
std::pair<double, double> spanne(double tief, double hoch) {
  if (!(tief <= hoch)) return {0, 1};
  if (hoch - tief < 1e-9) {
    const double rand = std::max(std::abs(tief) * 0.05, 0.5);
    return {tief - rand, hoch + rand};
  }
  return {tief, hoch};
}

}  // namespace

LinienDiagramm::LinienDiagramm(int hoehe, const QString& yTitel, QWidget* parent)
    : QChartView(parent), x_(new QValueAxis), y_(new QValueAxis) {
  auto* diagramm = new QChart;
  diagramm->setTheme(QChart::ChartThemeDark);
  diagramm->setBackgroundVisible(false);
  diagramm->setMargins(QMargins(2, 2, 2, 2));
  diagramm->legend()->hide();
  const QFont achsenSchrift = schrift(Textstil::kleiner);
  for (QValueAxis* achse : {x_, y_}) {
    achse->setLabelsFont(achsenSchrift);
    achse->setLabelsColor(farbe(Farbe::sekundaer));
    achse->setGridLineColor(QColor(255, 255, 255, 30));
  }
  x_->setLabelFormat("%.4g");
  y_->setLabelFormat("%.3g");
  // The title stands above the plot: turned along the axis it would not fit the low charts.
  y_->setTitleText(yTitel);
  y_->setTitleVisible(false);
  diagramm->setTitle(yTitel);
  diagramm->setTitleFont(achsenSchrift);
  diagramm->setTitleBrush(farbe(Farbe::sekundaer));
  diagramm->addAxis(x_, Qt::AlignBottom);
  diagramm->addAxis(y_, Qt::AlignLeft);
  setChart(diagramm);
  setRenderHint(QPainter::Antialiasing);
  setStyleSheet("background: transparent");
  setFixedHeight(hoehe);
  // Low charts have room for few labels; more would be cut short to "…".
  if (hoehe < 130) y_->setTickCount(3);
}

void LinienDiagramm::xGanzzahlig() {
  const double spanne = x_->max() - x_->min();
  x_->setLabelFormat("%.0f");
  x_->setTickType(QValueAxis::TicksDynamic);
  x_->setTickAnchor(0);
  x_->setTickInterval(std::max(1.0, std::ceil(spanne / 5)));
}

void LinienDiagramm::leeren() { chart()->removeAllSeries(); }

QLineSeries* LinienDiagramm::linie(const QString& name, const std::vector<QPointF>& punkte,
                                   const QColor& farbton, bool markiert) {
  auto* serie = new QLineSeries;
  serie->setName(name);
  for (const QPointF& p : punkte) serie->append(p);
  chart()->addSeries(serie);
  serie->attachAxis(x_);
  serie->attachAxis(y_);
  if (farbton.isValid()) {
    QPen stift(farbton);
    stift.setWidthF(1.5);
    serie->setPen(stift);
  }
  serie->setPointsVisible(markiert);
  return serie;
}

void LinienDiagramm::setYBereich(std::optional<std::pair<double, double>> bereich) {
  yBereich_ = bereich;
}

void LinienDiagramm::achsenAnpassen() {
  double xTief = INFINITY, xHoch = -INFINITY, yTief = INFINITY, yHoch = -INFINITY;
  for (QAbstractSeries* s : chart()->series()) {
    for (const QPointF& p : static_cast<QLineSeries*>(s)->points()) {
      if (!std::isfinite(p.x()) || !std::isfinite(p.y())) continue;
      xTief = std::min(xTief, p.x());
      xHoch = std::max(xHoch, p.x());
      yTief = std::min(yTief, p.y());
      yHoch = std::max(yHoch, p.y());
    }
  }
  const auto [x0, x1] = spanne(xTief, xHoch);
  x_->setRange(x0, x1);
  if (yBereich_) {
    y_->setRange(yBereich_->first, yBereich_->second);
    return;
  }
  const auto [y0, y1] = spanne(yTief, yHoch);
  y_->setRange(y0, y1);
  y_->applyNiceNumbers();
}

}  // namespace ferolith
