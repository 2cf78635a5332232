// The Smith chart of a frequency sweep: the feed impedance of each sweep point as a locus,
// normalised to the reference impedance, over a reduced grid with the circle of SWR 2, the
// point nearest to a chosen frequency marked in red and the first and last frequency written at
// the ends of the locus.
//
// Embedding it (the frequency-response page):
//   auto* smith = new SmithDiagramm(this);
//   smith->setDaten(app.gang(), app.modell().z0, aktuell ? std::optional(aktuell->mhz) : nullopt);
// and call setDaten again when the sweep, the document's z0 or the shown frequency change. The
// chart keeps its drawing area square inside whatever space it is given.
#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "kern/analyse.hpp"

namespace ferolith {

// The reflection coefficient Γ = (z − 1)/(z + 1) of an impedance normalised to z0, as (re, im).
// Nothing when z0 is not a finite number above 0, so no caller divides by it.
std::optional<QPointF> smithGamma(const Komplex& impedanz, double z0);

// Where Γ lies in a drawing area of width w and height h (y downwards): centre plus R·Γ with
// R = min(w, h)/2 − 6, imaginary part upwards.
QPointF smithOrt(QPointF gamma, double w, double h);

// Index into `punkte` of the point with an impedance whose frequency is nearest to `markiert`
// (the earlier of equally near ones); nothing without such a point.
std::optional<size_t> smithMarkiert(const std::vector<Frequenzpunkt>& punkte, double markiert);

class SmithDiagramm : public QWidget {
  Q_OBJECT

 public:
  explicit SmithDiagramm(QWidget* parent = nullptr);

  // The sweep points in sweep order (only `mhz` and `impedanz` are read), the reference
  // impedance in ohms, and the frequency to mark (nothing marks no point). A reference
  // impedance that is not a finite number above 0 leaves the locus out.
  void setDaten(const std::vector<Frequenzpunkt>& punkte, double z0,
                std::optional<double> markiert);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int breite) const override { return breite; }
  QSize sizeHint() const override { return {320, 320}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<QPointF> ort_;         // Γ of the points with an impedance, in sweep order
  QString erstesMhz_, letztesMhz_;   // labels at the two ends of the locus
  std::optional<QPointF> markiert_;  // Γ of the marked point
};

}  // namespace ferolith
