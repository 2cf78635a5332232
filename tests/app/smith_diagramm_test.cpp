// The Smith chart: where impedances land, which point is marked, and what the drawing shows.
#include "ansichten/smith_diagramm.hpp"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <cmath>
#include <limits>
#include <numbers>

#include "ansichten/stil.hpp"
#include "nec2c_yagi.hpp"
#include "schnappschuss.hpp"

using namespace ferolith;

namespace {

Frequenzpunkt punkt(double mhz, std::optional<Komplex> z) {
  Frequenzpunkt p;
  p.mhz = mhz;
  p.impedanz = z;
  return p;
}

// A clear hue over the dark window background (grid greys have no saturation).
bool farbton(const QColor& c, int von, int bis) {
  const int h = c.hsvHue();
  return c.hsvSaturation() > 80 && c.value() > 50 && h >= von && h <= bis;
}
bool istRot(const QColor& c) { return farbton(c, 0, 15) || farbton(c, 345, 360); }
bool istGelb(const QColor& c) { return farbton(c, 35, 70); }
bool istCyan(const QColor& c) { return farbton(c, 165, 215); }

// Share of the directions around `mitte` in which a pixel within a pixel of `radius` passes
// `test` (a one-point line falls on two pixels when it runs between them).
template <typename Test>
double anteilAufKreis(const QImage& bild, QPointF mitte, double radius, Test test) {
  int treffer = 0;
  const int n = 720;
  for (int i = 0; i < n; ++i) {
    const QPointF richtung(std::cos(2 * std::numbers::pi * i / n),
                           std::sin(2 * std::numbers::pi * i / n));
    for (const double r : {radius - 1, radius, radius + 1}) {
      if (test(bild.pixelColor((mitte + r * richtung).toPoint()))) {
        ++treffer;
        break;
      }
    }
  }
  return double(treffer) / n;
}

int zaehlen(const QImage& bild, bool test(const QColor&)) {
  int n = 0;
  for (int y = 0; y < bild.height(); ++y)
    for (int x = 0; x < bild.width(); ++x) n += test(bild.pixelColor(x, y));
  return n;
}

QImage bildVon(SmithDiagramm& smith) {
  smith.resize(306, 306);
  return smith.grab().toImage();
}

}  // namespace

class SmithDiagrammTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setPalette(dunklePalette()); }

  void abbildung_data() {
    QTest::addColumn<double>("re");
    QTest::addColumn<double>("im");
    QTest::addColumn<double>("z0");
    QTest::addColumn<QPointF>("gamma");
    QTest::newRow("angepasst") << 50.0 << 0.0 << 50.0 << QPointF(0, 0);
    QTest::newRow("2·z0 auf dem SWR-2-Kreis") << 100.0 << 0.0 << 50.0 << QPointF(1.0 / 3, 0);
    QTest::newRow("z0/2 auf der anderen Seite") << 25.0 << 0.0 << 50.0 << QPointF(-1.0 / 3, 0);
    QTest::newRow("+j·z0 oben") << 0.0 << 50.0 << 50.0 << QPointF(0, 1);
    QTest::newRow("−j·z0 unten") << 0.0 << -50.0 << 50.0 << QPointF(0, -1);
    QTest::newRow("Kurzschluss links") << 0.0 << 0.0 << 75.0 << QPointF(-1, 0);
    QTest::newRow("z0 = 75") << 75.0 << 75.0 << 75.0 << QPointF(0.2, 0.4);
  }
  void abbildung() {
    QFETCH(double, re);
    QFETCH(double, im);
    QFETCH(double, z0);
    QFETCH(QPointF, gamma);
    const std::optional<QPointF> g = smithGamma({re, im}, z0);
    QVERIFY(g);
    QVERIFY2(std::hypot(g->x() - gamma.x(), g->y() - gamma.y()) < 1e-12,
             qPrintable(QString("%1, %2").arg(g->x()).arg(g->y())));
  }

  // A reference impedance that is no finite number above 0 maps nothing (and divides by
  // nothing).
  void unbrauchbaresZ0() {
    for (const double z0 : {0.0, -0.0, -50.0, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()}) {
      QVERIFY(!smithGamma({50, 10}, z0));
    }
  }

  void ortImBild() {
    // Γ = j lies at the top of the outer circle, R = min(w, h)/2 − 6 from the centre.
    QCOMPARE(smithOrt(QPointF(0, 1), 200, 300), QPointF(100, 150 - 94));
    QCOMPARE(smithOrt(QPointF(-1, 0), 200, 300), QPointF(6, 150));
    QCOMPARE(smithOrt(QPointF(0, 0), 200, 300), QPointF(100, 150));
  }

  // Frequencies that binary floating point holds exactly, so "equally near" is exact.
  void markierterPunkt_data() {
    QTest::addColumn<double>("markiert");
    QTest::addColumn<int>("index");
    QTest::newRow("genau getroffen") << 14.5 << 1;
    QTest::newRow("genau dazwischen: der frühere") << 14.25 << 0;
    QTest::newRow("unterhalb") << 10.0 << 0;
    QTest::newRow("Punkt ohne Impedanz übersprungen") << 15.5 << 2;
    QTest::newRow("oberhalb") << 20.0 << 4;
  }
  void markierterPunkt() {
    QFETCH(double, markiert);
    QFETCH(int, index);
    const std::vector<Frequenzpunkt> punkte = {
        punkt(14.0, Komplex{50, 0}), punkt(14.5, Komplex{60, 5}), punkt(15.0, Komplex{70, 10}),
        punkt(15.5, std::nullopt), punkt(16.0, Komplex{80, 20})};
    const std::optional<size_t> i = smithMarkiert(punkte, markiert);
    QVERIFY(i);
    QCOMPARE(int(*i), index);
    QVERIFY(!smithMarkiert({punkt(14, std::nullopt)}, 14));
  }

  // The reactance arc x = 1 runs from Γ = j to near the open circuit.
  void reaktanzbogenEnde() {
    const QPointF ende = *smithGamma({50 * 50.0, 50}, 50);
    QVERIFY(std::fabs(ende.x() - 0.961) < 5e-4);
    QVERIFY(std::fabs(ende.y() - 0.0008) < 5e-5);
  }

  // Pixel probes: the dashed SWR-2 circle in yellow at a third of the radius and nowhere
  // else; the marked point in red on its chart position.
  void swr2KreisUndMarkierterPunkt() {
    SmithDiagramm smith;
    // Two points well away from the SWR-2 circle; the second one (14.2) is marked.
    smith.setDaten({punkt(14.0, Komplex{10, -80}), punkt(14.2, Komplex{20, 100})}, 50, 14.19);
    const QImage bild = bildVon(smith);
    const QPointF mitte(153, 153);
    const double radius = 153 - 6;
    // Dashes 4 on, 3 off: about four sevenths of the circle is yellow.
    const double aufKreis = anteilAufKreis(bild, mitte, radius / 3, istGelb);
    QVERIFY2(aufKreis > 0.35 && aufKreis < 0.75, qPrintable(QString::number(aufKreis)));
    QCOMPARE(anteilAufKreis(bild, mitte, radius / 3 + 4, istGelb), 0.0);
    QCOMPARE(anteilAufKreis(bild, mitte, radius / 3 - 4, istGelb), 0.0);

    const QPointF rot = smithOrt(*smithGamma({20, 100}, 50), 306, 306);
    QVERIFY(istRot(bild.pixelColor(rot.toPoint())));
    QVERIFY(istRot(bild.pixelColor((rot + QPointF(2.5, 0)).toPoint())));
    QVERIFY(!istRot(bild.pixelColor((rot + QPointF(6, 0)).toPoint())));
    const QPointF nichtRot = smithOrt(*smithGamma({10, -80}, 50), 306, 306);
    QVERIFY(!istRot(bild.pixelColor(nichtRot.toPoint())));
    QVERIFY(zaehlen(bild, istCyan) > 50);
  }

  // Without a usable reference impedance the grid stands alone: no locus, no mark.
  void ohneZ0KeinOrt() {
    SmithDiagramm smith;
    smith.setDaten({punkt(14.0, Komplex{10, -80}), punkt(14.2, Komplex{20, 100})}, 0, 14.2);
    const QImage bild = bildVon(smith);
    QCOMPARE(zaehlen(bild, istCyan), 0);
    QCOMPARE(zaehlen(bild, istRot), 0);
    QVERIFY(zaehlen(bild, istGelb) > 50);
  }

  // The Yagi's sweep from nec2c: a locus through the chart with the shown frequency marked
  // near the centre (the Yagi is matched near 14.15 MHz).
  void yagiGang() {
    const std::vector<Frequenzpunkt>& gang = nec2cYagiGang();
    QCOMPARE(gang.size(), size_t(41));
    SmithDiagramm smith;
    smith.setDaten(gang, 50, 14.15);
    const QImage bild = bildVon(smith);
    schnappschuss(smith, "smith-yagi");
    QVERIFY(zaehlen(bild, istCyan) > 100);
    const Frequenzpunkt& markiert = gang[*smithMarkiert(gang, 14.15)];
    QVERIFY(std::fabs(markiert.mhz - 14.15) < 0.011);
    const QPointF ort = smithOrt(*smithGamma(*markiert.impedanz, 50), 306, 306);
    QVERIFY(istRot(bild.pixelColor(ort.toPoint())));
  }
};

QTEST_MAIN(SmithDiagrammTest)
#include "smith_diagramm_test.moc"
