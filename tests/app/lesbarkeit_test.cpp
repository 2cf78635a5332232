// What the pages show must read whole at the window's first size (1600 × 1000) and at its least
// size (1200 × 760): no chart label cut to "...", no one-line text cut off, no page pushed
// sideways by a long text. The states are given: a wide sweep whose SWR is below 10 only in part
// of it, an optimiser run with costs over six decades, a long kernel name and a flood of kernel
// messages. With FEROLITH_SCHNAPPSCHUESSE set, each state is saved as a picture.
#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLineSeries>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QValueAxis>
#include <cmath>

#include "ansicht_hilfen.hpp"
#include "ansichten/hauptfenster.hpp"
#include "ansichten/linien_diagramm.hpp"
#include "ansichten/segmentwahl.hpp"
#include "ansichten/stil.hpp"
#include "kern/analyse.hpp"
#include "kern/beispiele.hpp"
#include "kern/nec2c_kern.hpp"
#include "kern/optimierer.hpp"
#include "schnappschuss.hpp"
#include "zustand/app_modell.hpp"

using namespace ferolith;
using test::kind;

namespace {

const QSize kErste(1600, 1000);
const QSize kKleinste(1200, 760);

// A sweep from 10 to 20 MHz: SWR below 10 only from 13 to 14.8 MHz, infinite at both ends,
// resistance up to some thousand ohms, gain within a third of a decibel.
std::vector<Frequenzpunkt> weiterGang() {
  std::vector<Frequenzpunkt> gang;
  for (int i = 0; i <= 40; ++i) {
    Frequenzpunkt p;
    p.mhz = 10.0 + 0.25 * i;
    const double abstand = std::abs(p.mhz - 13.9);
    p.swr = i == 0 || i == 40 ? INFINITY : 1.2 + 8 * abstand * abstand;
    p.impedanz = Komplex{50 + 400 * abstand * abstand, -800 + 160 * (p.mhz - 10)};
    p.gewinn = 13.61 + 0.28 * std::exp(-abstand);
    p.vorRueck = 12 + 10 * std::exp(-abstand);
    gang.push_back(p);
  }
  return gang;
}

NECErgebnis ergebnisMitLangemKern() {
  NECErgebnis e;
  for (const double mhz : {14.0, 14.1, 14.2})
    e.frequenzen.push_back(test::frequenz(mhz, {36.5, -12.25}, 7.1));
  e.kern = "kelvane B-Spline (Format wie NEC-5)";
  e.dauer = 3.199;
  e.warnungen = {"WARNING: " + std::string(300, 'x'), "ERROR: segment 12 zu kurz"};
  return e;
}

// A kernel that floods its standard error: one long line without a blank (a path repeated, then
// letters alone), then many short ones.
QString fehlerflut() {
  QString text = QStringLiteral("Der Rechenkern ist mit Status 1 beendet worden: ");
  text += QString("/tmp/ferolith-XXXXXX/").repeated(40) + QString(400, 'y');
  for (int i = 0; i < 40; ++i) text += QStringLiteral("\nzeile %1: Fehler im Kern").arg(i);
  return text;
}

void seiteWaehlen(Hauptfenster& fenster, Seite seite) {
  kind<Segmentwahl>(&fenster, "seiten-wahl")->segment(static_cast<int>(seite))->click();
  QCoreApplication::processEvents();
}

QScrollArea* seitenflaeche(Hauptfenster& fenster) {
  return qobject_cast<QScrollArea*>(kind<QStackedWidget>(&fenster, "seiten")->currentWidget());
}

// Every label text a chart draws that Qt Charts cut short for want of room.
QStringList abgeschnittene(const LinienDiagramm* diagramm) {
  QStringList texte;
  for (QGraphicsItem* ding : diagramm->scene()->items()) {
    const auto* text = dynamic_cast<QGraphicsTextItem*>(ding);
    if (!text || !text->isVisible()) continue;
    const QString t = text->toPlainText();
    if (t.contains("...") || t.contains(QChar(0x2026))) texte << t;
  }
  return texte;
}

// The pages' checks: nothing sideways, every one-line label whole, no chart label cut short.
void allesLesbar(Hauptfenster& fenster, const QString& wo) {
  test::ereignisseAbarbeiten();  // the charts lay their labels out in posted events
  QScrollArea* flaeche = seitenflaeche(fenster);
  QVERIFY2(flaeche->horizontalScrollBar()->maximum() == 0, qPrintable(wo + ": schiebt seitwärts"));
  const QRect sichtbar = flaeche->viewport()->rect();
  for (QLabel* label : flaeche->widget()->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty()) continue;
    const QRect ort(label->mapTo(flaeche->viewport(), QPoint(0, 0)), label->size());
    QVERIFY2(ort.right() <= sichtbar.right(),
             qPrintable(wo + ": ragt hinaus: \"" + label->text().left(60) + "\""));
    if (label->wordWrap()) continue;
    QVERIFY2(label->width() >= label->sizeHint().width(),
             qPrintable(wo + ": abgeschnitten: \"" + label->text() + "\""));
  }
  for (LinienDiagramm* diagramm : flaeche->widget()->findChildren<LinienDiagramm*>()) {
    if (!diagramm->isVisible()) continue;
    const QStringList kurz = abgeschnittene(diagramm);
    QVERIFY2(kurz.isEmpty(),
             qPrintable(wo + " " + diagramm->objectName() + ": " + kurz.join(" | ")));
  }
}

}  // namespace

class LesbarkeitTest : public QObject {
  Q_OBJECT

  AppModell app_;
  std::unique_ptr<Hauptfenster> fenster_;

  void beideGroessen(Seite seite, const QString& name) {
    seiteWaehlen(*fenster_, seite);
    for (const QSize& groesse : {kErste, kKleinste}) {
      fenster_->resize(groesse);
      test::ereignisseAbarbeiten();
      const QString wo =
          QStringLiteral("%1_%2x%3").arg(name).arg(groesse.width()).arg(groesse.height());
      schnappschuss(*fenster_, wo);
      allesLesbar(*fenster_, wo);
    }
  }

 private slots:
  void initTestCase() {
    dunklesAussehen();
    app_.setAutomatisch(false);
    Modell yagi = Beispiele::yagi();
    yagi.variablen[0].optimieren = true;
    app_.setModell(yagi);
    fenster_ = std::make_unique<Hauptfenster>(app_, false);
    fenster_->show();
    QVERIFY(QTest::qWaitForWindowExposed(fenster_.get()));
  }

  void frequenzgang() {
    app_.setGang(weiterGang());
    beideGroessen(Seite::gang, "frequenzgang");
    // Every chart spans the sweep, the SWR chart too although its SWR is below 10 only in part,
    // and their plots stand one above the other, so a frequency is at one place in all three.
    const QRectF swr = kind<LinienDiagramm>(fenster_.get(), "gang.swr")->chart()->plotArea();
    for (const char* name : {"gang.swr", "gang.rx", "gang.gewinn"}) {
      auto* diagramm = kind<LinienDiagramm>(fenster_.get(), name);
      QCOMPARE(diagramm->xAchse()->min(), 10.0);
      QCOMPARE(diagramm->xAchse()->max(), 20.0);
      const QRectF plot = diagramm->chart()->plotArea();
      QVERIFY2(std::abs(plot.left() - swr.left()) <= 1 && std::abs(plot.right() - swr.right()) <= 1,
               name);
    }
  }

  void optimiererWaehrendEinesLaufs() {
    app_.setOptimierer(std::make_shared<Optimierer>(
        app_.modell(), std::make_shared<const Nec2cKern>(FEROLITH_NEC2C), app_.ziele()));
    std::vector<AppModell::OptSchritt> verlauf;
    for (int i = 0; i < 37; ++i) verlauf.push_back({i, 1234.5 * std::pow(10.0, -i / 6.0)});
    app_.setOptVerlauf(verlauf);
    app_.setOptWerte({{"f", 14.123456}});
    beideGroessen(Seite::optimierer, "optimierer_laeuft");
    app_.setOptimierer(nullptr);
  }

  void kennzahlenMitLangemKern() {
    app_.setErgebnis(ergebnisMitLangemKern());
    app_.setFrequenzIndex(1);
    beideGroessen(Seite::ergebnis, "kennzahlen_langer_kern");
    auto* wahl = kind<QComboBox>(fenster_.get(), "frequenz-wahl");
    QVERIFY(wahl->isVisible());
    // The closed picker shows its entry whole, unit included.
    QCOMPARE(wahl->currentText(), "14.1000 MHz");
    QVERIFY2(wahl->width() >= wahl->sizeHint().width(), qPrintable(QString::number(wahl->width())));
  }

  void fehlerflutOhneErgebnis() {
    app_.setErgebnis(std::nullopt);
    app_.setFehler(fehlerflut());
    beideGroessen(Seite::ergebnis, "fehlerflut");
    // The message in the window's centre column does not widen it either.
    auto* fehler = kind<QLabel>(fenster_.get(), "fehler-text");
    QVERIFY(fehler->isVisible());
    QVERIFY(fehler->minimumSizeHint().width() < 400);
  }

  // The installer's report on the kernel page: pip's output with long paths and addresses.
  void installationsberichtAufDerKernseite() {
    app_.setInstallation(fehlerflut());
    beideGroessen(Seite::kern, "kernseite_installation");
  }
};

QTEST_MAIN(LesbarkeitTest)
#include "lesbarkeit_test.moc"
