// The 3D view as the user sees it: real nec2c results drawn with pattern and currents, the
// animation's timer, and the mouse moving the camera. With FEROLITH_BILDER set to a folder the
// test also leaves snapshots there to look at.
#include "ansichten/ansicht_3d.hpp"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <set>

#include "ansichten/bausteine.hpp"
#include "beispiel_ergebnis.hpp"

using namespace ferolith;

namespace {

const QRgb hintergrund = QColor::fromRgbF(0.08, 0.08, 0.08).rgb();

QImage bild(Ansicht3D& ansicht) {
  return ansicht.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Share of pixels that differ from the background.
double gezeichnet(const QImage& b) {
  qint64 anders = 0;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) anders += b.pixel(x, y) != hintergrund;
  }
  return double(anders) / (qint64(b.width()) * b.height());
}

// The hues (in sixths of the circle) of the pixels that differ between two images, as far as
// they carry a visible colour.
std::set<int> farbtoeneDesUnterschieds(const QImage& mit, const QImage& ohne) {
  std::set<int> toene;
  for (int y = 0; y < mit.height(); ++y) {
    for (int x = 0; x < mit.width(); ++x) {
      const QColor c = mit.pixelColor(x, y);
      if (mit.pixel(x, y) == ohne.pixel(x, y) || c.hsvSaturationF() < 0.3 || c.valueF() < 0.15)
        continue;
      toene.insert(c.hsvHue() / 60);
    }
  }
  return toene;
}

void speichern(const QImage& b, const QString& name) {
  const QString ordner = qEnvironmentVariable("FEROLITH_BILDER");
  if (!ordner.isEmpty()) QVERIFY(b.save(ordner + "/" + name + ".png"));
}

Schalter alles(const FrequenzErgebnis& e, bool animieren = false) {
  return {
      .mitBoden = e.mitBoden, .zeigeDiagramm = true, .zeigeStrom = true, .animieren = animieren};
}

}  // namespace

class Ansicht3DTest : public QObject {
  Q_OBJECT

  FrequenzErgebnis yagi_;
  FrequenzErgebnis groundplane_;

 private slots:
  void initTestCase() {
    yagi_ = beispielErgebnis("3-Element-Yagi 20 m");
    groundplane_ = beispielErgebnis("Groundplane λ/4 mit Radials");
    QVERIFY(yagi_.stroemeGeliefert);
    QVERIFY(!yagi_.diagramm.empty());
  }

  // The scene has no Qt: its axes and feed marker carry the colours of the views' table.
  void systemfarbenWieDieTabelle() {
    const std::pair<Farbwert, Farbe> paare[] = {{Systemfarbe::rot, Farbe::rot},
                                                {Systemfarbe::gruen, Farbe::gruen},
                                                {Systemfarbe::blau, Farbe::blau}};
    for (const auto& [szene, tabelle] : paare) {
      QCOMPARE(QColor::fromRgbF(szene.r, szene.g, szene.b).rgb(), farbe(tabelle).rgb());
    }
  }

  void leereAnsichtZeigtNurHintergrund() {
    Ansicht3D ansicht;
    ansicht.resize(400, 300);
    ansicht.setzen(nullptr, {true, true, true, true});
    QCOMPARE(gezeichnet(bild(ansicht)), 0.0);
    QVERIFY(!ansicht.animiertGerade());
  }

  // The Yagi with its pattern and currents fills a good part of the view, and the pattern adds
  // the colours of its ramp: from red at the maximum over yellow and green to blue.
  void yagiMitDiagrammUndStroemen() {
    Ansicht3D ansicht;
    ansicht.resize(1000, 700);
    ansicht.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ansicht));
    ansicht.setzen(&yagi_, alles(yagi_));
    const QImage mit = bild(ansicht);
    speichern(mit, "yagi");
    QVERIFY2(gezeichnet(mit) > 0.15, qPrintable(QString::number(gezeichnet(mit))));

    Schalter ohneDiagramm = alles(yagi_);
    ohneDiagramm.zeigeDiagramm = false;
    ansicht.setzen(&yagi_, ohneDiagramm);
    const QImage ohne = bild(ansicht);
    QVERIFY(gezeichnet(ohne) < gezeichnet(mit));
    const std::set<int> toene = farbtoeneDesUnterschieds(mit, ohne);
    for (int ton : {0, 1, 2, 3}) {  // red, yellow, green, cyan sixths of the circle
      QVERIFY2(toene.count(ton), qPrintable(QString("Farbton %1 fehlt").arg(ton * 60)));
    }
  }

  void groundplaneMitDiagrammUndStroemen() {
    Ansicht3D ansicht;
    ansicht.resize(1000, 700);
    ansicht.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ansicht));
    ansicht.setzen(&groundplane_, alles(groundplane_));
    const QImage b = bild(ansicht);
    speichern(b, "groundplane");
    QVERIFY(gezeichnet(b) > 0.15);
  }

  // The currents swing only while the animation is on and the view is visible; a still scene
  // requests no frames.
  void animationNurWennSieLaeuft() {
    Ansicht3D ansicht;
    ansicht.resize(1000, 700);
    ansicht.setzen(&yagi_, alles(yagi_, true));
    QVERIFY(!ansicht.animiertGerade());  // not shown yet
    ansicht.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ansicht));
    QVERIFY(ansicht.animiertGerade());

    const QImage eins = bild(ansicht);
    QTest::qWait(300);
    const QImage zwei = bild(ansicht);
    QVERIFY(eins != zwei);
    speichern(eins, "yagi_animation");

    ansicht.hide();
    QVERIFY(!ansicht.animiertGerade());
    ansicht.show();
    QVERIFY(ansicht.animiertGerade());
    ansicht.setzen(&yagi_, alles(yagi_, false));
    QVERIFY(!ansicht.animiertGerade());
    FrequenzErgebnis ohneStroeme = yagi_;
    ohneStroeme.stroemeGeliefert = false;
    ansicht.setzen(&ohneStroeme, alles(ohneStroeme, true));
    QVERIFY(!ansicht.animiertGerade());

    ansicht.setzen(&groundplane_, alles(groundplane_, true));
    QVERIFY(ansicht.animiertGerade());
    speichern(bild(ansicht), "groundplane_animation");
  }

  // Left drag orbits, right drag pans, the wheel zooms; an equal update keeps what the user
  // did, a resize frames the scene afresh.
  void kameraMitDerMaus() {
    Ansicht3D ansicht;
    ansicht.resize(800, 600);
    ansicht.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ansicht));
    ansicht.setzen(&yagi_, alles(yagi_));
    const Kamera start = *ansicht.koordinator().blick();
    const QImage vorher = bild(ansicht);

    QTest::mousePress(&ansicht, Qt::LeftButton, {}, {400, 300});
    QTest::mouseMove(&ansicht, {460, 320});
    QTest::mouseRelease(&ansicht, Qt::LeftButton, {}, {460, 320});
    Kamera k = *ansicht.koordinator().blick();
    QVERIFY(k.azimut != start.azimut);
    QVERIFY(k.hoehe > start.hoehe);
    QCOMPARE(k.ziel, start.ziel);
    QVERIFY(bild(ansicht) != vorher);

    QTest::mousePress(&ansicht, Qt::RightButton, {}, {400, 300});
    QTest::mouseMove(&ansicht, {420, 300});
    QTest::mouseRelease(&ansicht, Qt::RightButton, {}, {420, 300});
    QVERIFY(!(ansicht.koordinator().blick()->ziel == start.ziel));

    QWheelEvent rad({400, 300}, ansicht.mapToGlobal(QPointF(400, 300)), {}, {0, 120}, Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&ansicht, &rad);
    QVERIFY(ansicht.koordinator().blick()->abstand < start.abstand);

    k = *ansicht.koordinator().blick();
    FrequenzErgebnis gleich = yagi_;
    ansicht.setzen(&gleich, alles(yagi_));
    QCOMPARE(*ansicht.koordinator().blick(), k);

    ansicht.resize(700, 600);
    QCOMPARE(*ansicht.koordinator().blick(), *ansicht.koordinator().szene().kamera);
  }
};

QTEST_MAIN(Ansicht3DTest)
#include "ansicht_3d_test.moc"
