// The line chart of the pages: round ticks for any range, as many as its labels leave room for,
// fixed ranges that cut off what lies beyond, and a line of one point drawn as its mark.
#include "ansichten/linien_diagramm.hpp"

#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>
#include <cmath>

#include "ansicht_hilfen.hpp"
#include "ansichten/stil.hpp"

using namespace ferolith;

namespace {

// Whether `wert` is a whole multiple of `schritt`, up to rounding.
bool vielfaches(double wert, double schritt) {
  const double n = wert / schritt;
  return std::abs(n - std::round(n)) < 1e-6;
}

bool rund(double schritt) {
  const double mantisse = schritt / std::pow(10.0, std::floor(std::log10(schritt) + 1e-9));
  for (const double m : {1.0, 2.0, 5.0}) {
    if (std::abs(mantisse - m) < 1e-9) return true;
  }
  return false;
}

}  // namespace

class LinienDiagrammTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { dunklesAussehen(); }

  void teilung_data() {
    QTest::addColumn<double>("tief");
    QTest::addColumn<double>("hoch");
    QTest::addColumn<int>("hoechstens");
    QTest::addColumn<bool>("erweitern");
    QTest::addColumn<bool>("ganzzahlig");
    QTest::addColumn<Teilung>("erwartet");
    // A gain within a third of a decibel: ticks every 0.05 dB, not on 13.61, 13.89.
    QTest::newRow("Gewinn fest") << 13.61 << 13.89 << 5 << false << false
                                 << Teilung{13.61, 13.89, 13.65, 0.05, 2};
    QTest::newRow("Gewinn erweitert")
        << 13.61 << 13.89 << 5 << true << false << Teilung{13.6, 13.9, 13.6, 0.1, 1};
    QTest::newRow("Frequenzen") << 13.8 << 14.6 << 6 << false << false
                                << Teilung{13.8, 14.6, 13.8, 0.2, 1};
    QTest::newRow("SWR 1–3") << 1.0 << 3.0 << 5 << false << false << Teilung{1, 3, 1, 0.5, 1};
    QTest::newRow("SWR 1–10") << 1.0 << 10.0 << 5 << false << false << Teilung{1, 10, 2, 2, 0};
    // Thousands are written out, never "1e+03".
    QTest::newRow("Kosten") << 0.001 << 1234.5 << 3 << true << false
                            << Teilung{0, 2000, 0, 1000, 0};
    QTest::newRow("über null") << -800.0 << 15000.0 << 5 << true << false
                               << Teilung{-5000, 15000, -5000, 5000, 0};
    QTest::newRow("über null, zwei Striche")
        << -1.0 << 1.0 << 2 << true << false << Teilung{-2, 2, -2, 2, 0};
    QTest::newRow("winzig") << 1e-5 << 3e-5 << 4 << false << false
                            << Teilung{1e-5, 3e-5, 1e-5, 1e-5, 5};
    QTest::newRow("Schritte") << 0.0 << 36.0 << 6 << true << true << Teilung{0, 40, 0, 10, 0};
    QTest::newRow("ein Schritt") << 0.0 << 1.0 << 6 << true << true << Teilung{0, 1, 0, 1, 0};
    QTest::newRow("leerer Bereich") << 2.0 << 2.0 << 5 << false << false << Teilung{2, 2, 2, 1, 0};
  }

  void teilung() {
    QFETCH(double, tief);
    QFETCH(double, hoch);
    QFETCH(int, hoechstens);
    QFETCH(bool, erweitern);
    QFETCH(bool, ganzzahlig);
    QFETCH(Teilung, erwartet);
    const Teilung t = ferolith::teilung(tief, hoch, hoechstens, erweitern, ganzzahlig);
    const QString text = QString("%1..%2 ab %3 alle %4, %5 Stellen")
                             .arg(t.tief)
                             .arg(t.hoch)
                             .arg(t.anfang)
                             .arg(t.schritt)
                             .arg(t.nachkommastellen);
    QVERIFY2(std::abs(t.tief - erwartet.tief) < 1e-9 && std::abs(t.hoch - erwartet.hoch) < 1e-9 &&
                 std::abs(t.anfang - erwartet.anfang) < 1e-9 &&
                 std::abs(t.schritt - erwartet.schritt) < 1e-12 &&
                 t.nachkommastellen == erwartet.nachkommastellen,
             qPrintable(text));
    if (!(tief < hoch)) return;
    QVERIFY2(rund(t.schritt), qPrintable(text));
    QVERIFY2(vielfaches(t.anfang, t.schritt), qPrintable(text));
    QVERIFY2(t.anfang >= t.tief - 1e-9 && t.anfang <= t.hoch + 1e-9, qPrintable(text));
    QVERIFY2(t.striche() <= std::max(hoechstens, 3), qPrintable(text));
    if (erweitern) QVERIFY2(t.tief <= tief && t.hoch >= hoch, qPrintable(text));
  }

  // From 10^7 on the labels are in exponent form, as every figure shown, with as many decimals
  // as tell the ticks apart; below they are written out.
  void riesigeWerteMitExponent_data() {
    QTest::addColumn<double>("tief");
    QTest::addColumn<double>("hoch");
    QTest::addColumn<bool>("erweitern");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("beschriftungen");
    QTest::newRow("10^30 MHz") << 1e30 << 1.2e30 << false << "%.2e"
                               << QStringList{"1.00e+30", "1.05e+30", "1.10e+30", "1.15e+30",
                                              "1.20e+30"};
    QTest::newRow("Reaktanz 10^32 Ohm")
        << -9.3e32 << 4.1e32 << true << "%.1e"
        << QStringList{"-1.0e+33", "-5.0e+32", "0.0e+00", "5.0e+32"};
    QTest::newRow("zehn Millionen")
        << 0.0 << 2e7 << true << "%.1e"
        << QStringList{"0.0e+00", "5.0e+06", "1.0e+07", "1.5e+07", "2.0e+07"};
    QTest::newRow("darunter ausgeschrieben")
        << 0.0 << 9.6e6 << false << "%.0f"
        << QStringList{"0", "2000000", "4000000", "6000000", "8000000"};
  }
  void riesigeWerteMitExponent() {
    QFETCH(double, tief);
    QFETCH(double, hoch);
    QFETCH(bool, erweitern);
    QFETCH(QString, format);
    QFETCH(QStringList, beschriftungen);
    const Teilung t = ferolith::teilung(tief, hoch, 5, erweitern);
    QCOMPARE(QString::fromStdString(t.format()), format);
    // The first tick is not a rounding below the start (10 × 1e29 < 1e30), where Qt Charts would
    // leave it out.
    QVERIFY(t.anfang >= t.tief);
    QStringList texte;
    for (int i = 0; i < t.striche(); ++i)
      texte << QString::asprintf(t.format().c_str(), t.anfang + i * t.schritt + 0.0);
    QCOMPARE(texte, beschriftungen);

    // The chart labels its axis so.
    LinienDiagramm diagramm(150, "R");
    diagramm.resize(330, 150);
    diagramm.linie("R", {{tief, tief}, {hoch, hoch}});
    if (!erweitern) diagramm.setYBereich(std::pair(tief, hoch));
    diagramm.achsenAnpassen();
    diagramm.show();
    test::ereignisseAbarbeiten();
    const QValueAxis* y = diagramm.yAchse();
    QVERIFY(y->labelFormat().endsWith(format.back()));
    // Qt Charts draws the label of the range's start: its tick is not lost to a rounding.
    QStringList gezeigt;
    for (QGraphicsItem* ding : diagramm.scene()->items()) {
      if (const auto* text = dynamic_cast<QGraphicsTextItem*>(ding); text && text->isVisible())
        gezeigt << text->toPlainText();
    }
    const QString anfang = QString::asprintf(y->labelFormat().toUtf8().constData(), y->min());
    QVERIFY2(gezeigt.contains(anfang), qPrintable(anfang + ": " + gezeigt.join(" | ")));
  }

  // However low or narrow, the chart asks for no more ticks than its labels leave room for, with
  // the line of an x unit below them or without.
  void strichzahlFolgtDerGroesse() {
    for (const auto& [hoehe, einheit] : std::vector<std::pair<int, QString>>{
             {110, ""}, {140, ""}, {150, ""}, {124, "MHz"}, {154, "MHz"}, {164, "MHz"}}) {
      LinienDiagramm diagramm(hoehe, "Abweichung vom Ziel");
      diagramm.setXEinheit(einheit);
      diagramm.show();
      diagramm.linie("", {{0, 0.001}, {36, 1234.5}});
      diagramm.achsenAnpassen();
      diagramm.xGanzzahlig();
      for (const int breite : {250, 330, 600}) {
        diagramm.resize(breite, hoehe);
        const QValueAxis* y = diagramm.yAchse();
        const int yStriche = static_cast<int>(std::floor(y->max() / y->tickInterval() + 1e-9) -
                                              std::ceil(y->min() / y->tickInterval() - 1e-9)) +
                             1;
        QVERIFY2(yStriche >= 2 && yStriche <= (hoehe < 130 + (einheit.isEmpty() ? 0 : 14) ? 3 : 5),
                 qPrintable(QString("%1 × %2: %3").arg(breite).arg(hoehe).arg(yStriche)));
        const QValueAxis* x = diagramm.xAchse();
        QVERIFY(x->tickInterval() >= 1);
        QVERIFY((x->max() - x->min()) / x->tickInterval() <= breite / 40.0);
      }
    }
  }

  // A fixed x range holds whatever the lines cover; an automatic one grows to round ticks.
  void xBereich() {
    LinienDiagramm diagramm(150, "SWR");
    diagramm.resize(400, 150);
    diagramm.linie("SWR", {{13.04, 2.0}, {14.79, 3.0}});
    diagramm.setXBereich(std::pair(10.0, 20.0));
    diagramm.achsenAnpassen();
    QCOMPARE(diagramm.xAchse()->min(), 10.0);
    QCOMPARE(diagramm.xAchse()->max(), 20.0);
    diagramm.setXBereich(std::nullopt);
    diagramm.achsenAnpassen();
    QVERIFY(diagramm.xAchse()->min() <= 13.04 && diagramm.xAchse()->max() >= 14.79);
    QVERIFY(vielfaches(diagramm.xAchse()->min(), diagramm.xAchse()->tickInterval()));
  }

  void einPunktWirdAlsMarkeGezeichnet() {
    LinienDiagramm diagramm(150, "SWR");
    QLineSeries* eins = diagramm.linie("eins", {{14.0, 1.5}}, farbe(Farbe::gelb));
    diagramm.achsenAnpassen();
    QVERIFY(eins->pointsVisible());
    // The one point lies inside the ranges, not on their edge.
    QVERIFY(diagramm.xAchse()->min() < 14.0 && diagramm.xAchse()->max() > 14.0);
    QVERIFY(diagramm.yAchse()->min() < 1.5 && diagramm.yAchse()->max() > 1.5);
    QLineSeries* zwei = diagramm.linie("zwei", {{14.0, 1.5}, {14.1, 1.7}}, farbe(Farbe::gelb));
    QVERIFY(!zwei->pointsVisible());
  }
};

QTEST_MAIN(LinienDiagrammTest)
#include "linien_diagramm_test.moc"
