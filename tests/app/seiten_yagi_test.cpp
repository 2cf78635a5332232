// The four pages and the self-test sheet in the whole window, with the Yagi computed by the real
// nec2c: what each page shows of real results. With FEROLITH_SCHNAPPSCHUESSE set, each state is
// saved as a picture for a look by eye.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTest>

#include "ansicht_hilfen.hpp"
#include "ansichten/bausteine.hpp"
#include "ansichten/feldstaerke_ansicht.hpp"
#include "ansichten/hauptfenster.hpp"
#include "kern/analyse.hpp"
#include "kern/beispiele.hpp"
#include "kern/feldstaerke.hpp"
#include "kern/nec2c_kern.hpp"
#include "schnappschuss.hpp"

using namespace ferolith;
using test::kind;

namespace {

const Nec2cKern& nec2c() {
  static const Nec2cKern kern(FEROLITH_NEC2C);
  return kern;
}

// Widgets that a rebuild adds are shown by the event loop; let it run before the picture.
void bild(QWidget& widget, const QString& name) {
  QTest::qWait(100);
  schnappschuss(widget, name);
}

// Scrolls the page shown to its end.
void nachUnten(Hauptfenster& fenster) {
  auto* flaeche =
      qobject_cast<QScrollArea*>(kind<QStackedWidget>(&fenster, "seiten")->currentWidget());
  QTest::qWait(50);
  flaeche->verticalScrollBar()->setValue(flaeche->verticalScrollBar()->maximum());
}

void seiteWaehlen(Hauptfenster& fenster, int index) {
  kind<Segmentwahl>(&fenster, "seiten-wahl")->segment(index)->click();
  QCoreApplication::processEvents();
}

// The Yagi with its element lengths marked for the optimiser.
Modell markierteYagi() {
  Modell m = Beispiele::yagi();
  for (Variable& v : m.variablen) {
    if (v.name != "dipl" && v.name != "dir") continue;
    v.optimieren = true;
    v.minimum = 9;
    v.maximum = 11;
  }
  return m;
}

}  // namespace

class SeitenYagiTest : public QObject {
  Q_OBJECT

  AppModell app_;
  std::unique_ptr<Hauptfenster> fenster_;

 private slots:
  void initTestCase() {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(dunklePalette());
    app_.setAutomatisch(false);
    app_.setModell(markierteYagi());
    fenster_ = std::make_unique<Hauptfenster>(app_, false);
    fenster_->resize(1600, 1000);
    fenster_->show();
    app_.rechnen(false);
    QTRY_VERIFY_WITH_TIMEOUT(app_.aktuell() != nullptr, 60000);
  }

  void ergebnisMitFeldkarte() {
    const FrequenzErgebnis& f = *app_.aktuell();
    QVERIFY(test::text(fenster_.get(), "details.leistung.Eingang").endsWith(" W"));
    QVERIFY(kind(fenster_.get(), "details.leistung")->isVisible());
    QVERIFY(kind(fenster_.get(), "details.pruefung")->isVisible());

    // The field map of the job: near fields on the plane 2 m above ground around the Yagi.
    const std::string deck =
        Feldstaerke::deck(app_.modell(), f.mhz, app_.feldHoehe(), 3.1, 0, app_.feldHalb(), 31);
    const FrequenzErgebnis nah = nec2c().rechnen(deck).frequenzen.at(0);
    app_.setFeld(AppModell::FeldErgebnis{f.mhz, *nah.leistungEingang, app_.feldLeistung(),
                                         app_.feldHoehe(), nah.nahfeldE, nah.nahfeldH, 31});
    QCOMPARE(kind<FeldKarte>(fenster_.get(), "feldKarte")->auswertung().verhaeltnisse.size(),
             size_t(961));
    QVERIFY(test::text(fenster_.get(), "feldKarte.ueber").endsWith(" von 961 Punkten"));
    QCOMPARE(test::text(fenster_.get(), "feldKarte.maxE.referenz"), "Referenz 28.0 V/m");
    seiteWaehlen(*fenster_, 0);
    bild(*fenster_, "seite_ergebnis");
    nachUnten(*fenster_);
    bild(*fenster_, "seite_ergebnis_feldkarte");
  }

  void frequenzgang() {
    app_.setGang(
        Analyse::frequenzgang(app_.modell(), nec2c(), app_.gangVon(), app_.gangBis(), 41, true, 4));
    seiteWaehlen(*fenster_, 1);
    QVERIFY(kind(fenster_.get(), "gang.gewinn")->isVisible());
    QVERIFY(test::text(fenster_.get(), "gang.zusammenfassung").startsWith("SWR-Minimum "));
    bild(*fenster_, "seite_frequenzgang");
    nachUnten(*fenster_);
    bild(*fenster_, "seite_frequenzgang_unten");
  }

  void optimiererNachEinigenSchritten() {
    const Optimierer suche(app_.modell(), std::make_shared<const Nec2cKern>(FEROLITH_NEC2C),
                           app_.ziele());
    std::vector<AppModell::OptSchritt> verlauf;
    std::map<std::string, double> werte;
    werte = suche.starten(4, [&](const Optimierer::Stand& s) {
      verlauf.push_back({s.schritt, s.kosten});
    });
    app_.setOptVerlauf(verlauf);
    app_.setOptWerte(werte);
    seiteWaehlen(*fenster_, 2);
    QVERIFY(kind(fenster_.get(), "opt.ergebnis")->isVisible());
    QVERIFY(test::text(fenster_.get(), "opt.werte").startsWith("dipl = "));
    bild(*fenster_, "seite_optimierer");
  }

  void kernSeite() {
    seiteWaehlen(*fenster_, 3);
    QVERIFY(kind(fenster_.get(), "kern.nec2c")->isVisible());
    QVERIFY(kind(fenster_.get(), "kern.arcanum")->isVisible());
    bild(*fenster_, "seite_kern");
  }

  void selbsttestBlatt() {
    app_.setSelbsttestKern(QString::fromStdString(nec2c().name()));
    app_.setSelbsttest(Selbsttest::laufen(nec2c()));
    app_.setZeigeSelbsttest(true);
    auto* blatt = kind<QDialog>(fenster_.get(), "selbsttest-blatt");
    QVERIFY(blatt->isVisible());
    QCOMPARE(test::text(blatt, "selbsttest.urteil"), "Alle prüfbaren Fälle bestanden.");
    bild(*blatt, "selbsttest_blatt");
    app_.setZeigeSelbsttest(false);
  }
};

QTEST_MAIN(SeitenYagiTest)
#include "seiten_yagi_test.moc"
