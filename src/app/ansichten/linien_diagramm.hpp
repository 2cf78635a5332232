// A line chart of the pages (frequency response, optimiser cost): Qt Charts in the window's dark
// colours, one x axis without title, one y axis with its title, no legend, a fixed height.
#pragma once

#include <QChartView>
#include <QColor>
#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

class QLineSeries;
class QValueAxis;

namespace ferolith {

class LinienDiagramm : public QChartView {
  Q_OBJECT

 public:
  LinienDiagramm(int hoehe, const QString& yTitel, QWidget* parent = nullptr);

  // Removes every line.
  void leeren();
  // Adds a line joining the points in the given order; `markiert` also draws each point.
  QLineSeries* linie(const QString& name, const std::vector<QPointF>& punkte,
                     const QColor& farbe = QColor(), bool markiert = false);
  // A fixed y range; without one the axes cover every value of every line.
  void setYBereich(std::optional<std::pair<double, double>> bereich);
  // Sets the axes' ranges from the lines (and the fixed y range); call after adding lines.
  void achsenAnpassen();
  // Ticks on the x axis at whole numbers only (iteration counts), at most about five of them.
  void xGanzzahlig();

  // As wide as the page column allows; the chart's own hint would widen the page beyond it.
  QSize sizeHint() const override { return {300, height()}; }

  QValueAxis* xAchse() const { return x_; }
  QValueAxis* yAchse() const { return y_; }

 private:
  QValueAxis* x_;
  QValueAxis* y_;
  std::optional<std::pair<double, double>> yBereich_;
};

}  // namespace ferolith
