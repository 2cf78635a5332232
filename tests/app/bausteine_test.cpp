// The shared view building blocks: locale-free texts, places to break in long texts, symbols, the
// segmented picker and the busy indicator.
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <clocale>
#include <cmath>
#include <limits>

#include "ansichten/benannt.hpp"
#include "ansichten/laufanzeige.hpp"
#include "ansichten/segmentwahl.hpp"
#include "ansichten/stil.hpp"
#include "ansichten/symbole.hpp"
#include "ansichten/zahltext.hpp"
#include "schnappschuss.hpp"

using namespace ferolith;

namespace {

// How many pixels of the image are close to `farbe` (any alpha above half).
int pixelInFarbe(const QImage& bild, const QColor& farbe) {
  int anzahl = 0;
  for (int y = 0; y < bild.height(); ++y) {
    for (int x = 0; x < bild.width(); ++x) {
      const QColor c = bild.pixelColor(x, y);
      if (c.alpha() > 128 && std::abs(c.red() - farbe.red()) < 8 &&
          std::abs(c.green() - farbe.green()) < 8 && std::abs(c.blue() - farbe.blue()) < 8) {
        ++anzahl;
      }
    }
  }
  return anzahl;
}

}  // namespace

class BausteineTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // A German process and Qt locale: decimal commas wherever a locale is followed.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }

  void zahlTextHatImmerEinenPunkt() {
    QCOMPARE(zahlText("%.2f dBi", 2.1549), QStringLiteral("2.15 dBi"));
    QCOMPARE(zahlText("%.4f MHz", 14.15), QStringLiteral("14.1500 MHz"));
    QCOMPARE(zahlText("%.5g", 1.5e6), QStringLiteral("1.5e+06"));
  }

  // A figure that is not a finite number shows as "—", the whole text of it: never "nan" or
  // "inf". Whole numbers beside it take no part.
  void zahlTextOhneZahlIstStrich_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("erwartet");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("NaN") << zahlText("%.2f dBi", nan) << "\u2014";
    QTest::newRow("−NaN") << zahlText("%.2f dBi", -nan) << "\u2014";
    QTest::newRow("+∞") << zahlText("%.4f MHz", inf) << "\u2014";
    QTest::newRow("−∞") << zahlText("%g", -inf) << "\u2014";
    QTest::newRow("eine von dreien") << zahlText("%.0f %.0f %.0f", 1.0, nan, 3.0) << "\u2014";
    QTest::newRow("float") << zahlText("%.1f", std::numeric_limits<float>::infinity()) << "\u2014";
    QTest::newRow("größte Zahl") << zahlText("%.3g", 1e308) << "1e+308";
    QTest::newRow("mit ganzer Zahl") << zahlText("%.*f", 2, 0.5) << "0.50";
    // From 10^7 on a figure reads in exponent form; below it is written out.
    QTest::newRow("10^30 MHz") << zahlText("%.4f MHz", 1e30) << "1.0000e+30 MHz";
    QTest::newRow("knapp darunter") << zahlText("%.4f MHz", 9999999.0) << "9999999.0000 MHz";
    QTest::newRow("lange Zahl, NaN daneben") << zahlText("%.2f %.2f", 1e30, nan) << "\u2014";
  }
  void zahlTextOhneZahlIstStrich() {
    QFETCH(QString, text);
    QFETCH(QString, erwartet);
    QCOMPARE(text, erwartet);
    QCOMPARE(keineZahl(), QStringLiteral("\u2014"));
  }

  void impedanzText_data() {
    QTest::addColumn<double>("re");
    QTest::addColumn<double>("im");
    QTest::addColumn<QString>("text");
    QTest::newRow("negativ") << 73.1 << -12.345 << QStringLiteral("73.10 \u2212 j12.35 \u03a9");
    QTest::newRow("null") << 50.0 << 0.0 << QStringLiteral("50.00 + j0.00 \u03a9");
    QTest::newRow("minus null") << 50.0 << -0.0 << QStringLiteral("50.00 + j0.00 \u03a9");
    QTest::newRow("positiv") << 36.5 << 21.25 << QStringLiteral("36.50 + j21.25 \u03a9");
    // Rounds to zero but is negative: the sign follows the value, not its rounded text.
    QTest::newRow("knapp negativ") << 1.0 << -0.001 << QStringLiteral("1.00 \u2212 j0.00 \u03a9");
    // A kernel's NAN or an overflow: one "—" for the impedance, not a sum of two.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("Realteil NaN") << nan << 1.0 << QStringLiteral("\u2014");
    QTest::newRow("Imaginärteil NaN") << 1.0 << nan << QStringLiteral("\u2014");
    QTest::newRow("beide NaN") << nan << nan << QStringLiteral("\u2014");
    QTest::newRow("unendlich") << inf << -inf << QStringLiteral("\u2014");
    // nec2c at 10^30 MHz: no line of 33 digits, but as short as any impedance.
    QTest::newRow("10^32") << -3.8964e32 << 3.8152e32
                           << QStringLiteral("-3.896e+32 + j3.815e+32 \u03a9");
    QTest::newRow("nur X lang") << 50.0 << -1.5e7
                                << QStringLiteral("50.00 \u2212 j1.500e+07 \u03a9");
  }

  void impedanzText() {
    QFETCH(double, re);
    QFETCH(double, im);
    QFETCH(QString, text);
    QCOMPARE(ferolith::impedanzText(Komplex{re, im}), text);
  }

  // Whole degrees as printf rounds them (half to even), and never "-0°".
  void gradText_data() {
    QTest::addColumn<double>("grad");
    QTest::addColumn<QString>("text");
    QTest::newRow("30") << 30.0 << "30°";
    QTest::newRow("-30") << -30.0 << "-30°";
    QTest::newRow("-0.4") << -0.4 << "0°";
    QTest::newRow("-0") << -0.0 << "0°";
    QTest::newRow("0.5") << 0.5 << "0°";
    QTest::newRow("1.5") << 1.5 << "2°";
    QTest::newRow("-0.6") << -0.6 << "-1°";
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "\u2014";
  }
  void gradText() {
    QFETCH(double, grad);
    QFETCH(QString, text);
    QCOMPARE(ferolith::gradText(grad), text);
  }

  void umbrechbar_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Wörter") << "kelvane B-Spline (Format wie NEC-5) · 3199 ms";
    QTest::newRow("Pfad") << "/home/nutzer/.local/share/Ferolith/Kerne/arcanum: nicht gefunden";
    QTest::newRow("Buchstaben") << QString(300, 'x');
    QTest::newRow("Zeilen") << "WARNING: " + QString(40, 'a') + "\nERROR: kurz";
    QTest::newRow("Emoji") << QString(20, 'a') + QString::fromUtf8("\U0001F4E1").repeated(20);
  }

  // A long run without a blank gets places to break; words, lines and characters stay as they
  // were.
  void umbrechbar() {
    QFETCH(QString, text);
    const QString umbrochen = ferolith::umbrechbar(text);
    QString ohne = umbrochen;
    ohne.remove(QChar(0x200B));
    QCOMPARE(ohne, text);
    for (const QString& stueck :
         umbrochen.split(QRegularExpression(QStringLiteral("[\\s\\x{200B}]")))) {
      QVERIFY2(stueck.size() <= 16, qPrintable(stueck));
    }
    for (qsizetype i = 0; i + 1 < umbrochen.size(); ++i) {
      QVERIFY(!(umbrochen[i].isHighSurrogate() && umbrochen[i + 1] == QChar(0x200B)));
    }
    // A word up to 16 characters stays whole.
    for (const QString& wort : text.split(QRegularExpression(QStringLiteral("\\s")))) {
      if (wort.size() <= 16) QVERIFY2(umbrochen.contains(wort), qPrintable(wort));
    }
  }

  void jedesSymbolWirdInSeinerFarbeGezeichnet() {
    const QStringList namen = {"folder",
                               "square.and.arrow.down",
                               "play.fill",
                               "trash",
                               "minus.circle",
                               "info.circle",
                               "exclamationmark.triangle",
                               "checkmark.circle",
                               "checkmark.circle.fill",
                               "xmark.octagon",
                               "xmark.octagon.fill",
                               "circle",
                               "largecircle.fill.circle"};
    for (const QString& name : namen) {
      QVERIFY2(symbolBekannt(name), qPrintable(name));
      const QImage bild = symbol(name, farbe(Farbe::gruen)).pixmap(32, 32).toImage();
      QVERIFY2(pixelInFarbe(bild, farbe(Farbe::gruen)) > 20, qPrintable(name));
      QCOMPARE(pixelInFarbe(bild, farbe(Farbe::rot)), 0);
    }
    QWidget tafel;
    tafel.setPalette(dunklePalette());
    tafel.setAutoFillBackground(true);
    auto* reihe = new QHBoxLayout(&tafel);
    for (const QString& name : namen) {
      auto* bild = new QLabel(&tafel);
      bild->setPixmap(symbol(name, farbe(Farbe::gruen)).pixmap(32, 32));
      reihe->addWidget(bild);
    }
    schnappschuss(tafel, QStringLiteral("symbole"));
    QVERIFY(!symbolBekannt("gibt.es.nicht"));
    QVERIFY(symbol("gibt.es.nicht").isNull());
  }

  void segmentwahlMeldetNurDieWahlDesNutzers() {
    Segmentwahl wahl({"Ergebnis", "Frequenzgang", "Optimierer", "Rechenkern"});
    QSignalSpy geaendert(&wahl, &Segmentwahl::gewaehltGeaendert);
    QCOMPARE(wahl.gewaehlt(), 0);
    wahl.setGewaehlt(3);
    QCOMPARE(wahl.gewaehlt(), 3);
    QCOMPARE(geaendert.count(), 0);
    wahl.show();
    QTest::mouseClick(wahl.segment(1), Qt::LeftButton);
    QCOMPARE(wahl.gewaehlt(), 1);
    QCOMPARE(geaendert.count(), 1);
    QCOMPARE(geaendert.last().at(0).toInt(), 1);
    // The chosen segment clicked again stays chosen and reports nothing.
    QTest::mouseClick(wahl.segment(1), Qt::LeftButton);
    QCOMPARE(wahl.gewaehlt(), 1);
    QCOMPARE(geaendert.count(), 1);
    QCOMPARE(wahl.segment(2)->text(), QStringLiteral("Optimierer"));
  }

  void arbeitsanzeigeDrehtSichNurSichtbar() {
    QWidget fenster;
    fenster.setPalette(dunklePalette());
    auto* anzeige = new Arbeitsanzeige(&fenster, 24);
    fenster.show();
    const QImage vorher = anzeige->grab().toImage();
    QTRY_VERIFY(anzeige->grab().toImage() != vorher);
  }

  void benanntSetztBeideNamen() {
    QWidget w;
    QCOMPARE(benannt(&w, QStringLiteral("ergebnis-impedanz")), &w);
    QCOMPARE(w.objectName(), QStringLiteral("ergebnis-impedanz"));
    QCOMPARE(w.accessibleName(), QStringLiteral("ergebnis-impedanz"));
  }
};

QTEST_MAIN(BausteineTest)
#include "bausteine_test.moc"
