// The application state's fields: defaults, how their changes are announced, the one field whose
// change computes, and the current frequency.
#include "zustand/app_modell.hpp"

#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "kern/beispiele.hpp"
#include "testkerne.hpp"

using namespace ferolith;

namespace {

// A write of one field with the value it already holds, and the signal it must keep quiet.
struct StilleProbe {
  const char* name;
  std::function<void(AppModell&)> schreiben;
  void (AppModell::*signal)();
};

NECErgebnis mitFrequenzen(int anzahl) {
  NECErgebnis ergebnis;
  for (int i = 0; i < anzahl; ++i) {
    FrequenzErgebnis f;
    f.mhz = 14 + i;
    ergebnis.frequenzen.push_back(f);
  }
  return ergebnis;
}

}  // namespace

class AppModellTest : public QObject {
  Q_OBJECT

 private slots:
  void vorgaben() {
    AppModell app;
    // Cards and variables get new identifiers on every build of the example: compare the text.
    QCOMPARE(app.modell().schreiben(), Beispiele::yagi().schreiben());
    QCOMPARE(app.modell().name, Beispiele::yagi().name);
    QCOMPARE(app.kernKennung(), QStringLiteral("nec2c"));
    QCOMPARE(app.gangVon(), 13.8);
    QCOMPARE(app.gangBis(), 14.6);
    QCOMPARE(app.gangPunkte(), 41);
    QCOMPARE(app.ziele().size(), std::size_t{2});
    QCOMPARE(app.ziele()[0].art, Ziel::Art::swr);
    QCOMPARE(app.ziele()[0].mhz, 14.15);
    QCOMPARE(app.ziele()[0].sollwert, 1.2);
    QCOMPARE(app.ziele()[0].gewicht, 1.0);
    QCOMPARE(app.ziele()[1].art, Ziel::Art::gewinn);
    QCOMPARE(app.ziele()[1].mhz, 14.15);
    QCOMPARE(app.ziele()[1].sollwert, 13.0);
    QCOMPARE(app.ziele()[1].gewicht, 1.0);
    QVERIFY(app.ziele()[0].id != app.ziele()[1].id);
    QVERIFY(app.automatisch());
    QCOMPARE(app.feldLeistung(), 100.0);
    QCOMPARE(app.feldHoehe(), 2.0);
    QCOMPARE(app.feldHalb(), 15.0);
    QCOMPARE(app.feldPunkte(), 31);
    QCOMPARE(app.kerne().size(), std::size_t{5});
    QCOMPARE(app.kerne().front()->kennung(), std::string("nec2c"));

    QVERIFY(!app.datei() && !app.ergebnis() && !app.fehler() && !app.gegenprobe());
    QVERIFY(!app.guete() && !app.feld() && !app.installation() && !app.optimierer());
    QVERIFY(app.gang().empty() && app.befunde().empty() && app.selbsttest().empty());
    QVERIFY(app.optVerlauf().empty() && app.optWerte().empty());
    QVERIFY(!app.rechnetGerade() && !app.gueteLaeuft() && !app.feldLaeuft());
    QVERIFY(!app.selbsttestLaeuft() && !app.zeigeSelbsttest());
    QCOMPARE(app.frequenzIndex(), 0);
    QVERIFY(app.aktuell() == nullptr);
  }

  void gleicheWerteBleibenStill() {
    const std::vector<StilleProbe> proben{
        {"modell", [](AppModell& a) { a.setModell(Modell(a.modell())); },
         &AppModell::modellGeaendert},
        {"gangVon", [](AppModell& a) { a.setGangVon(13.8); }, &AppModell::gangVonGeaendert},
        {"kernKennung", [](AppModell& a) { a.setKernKennung("nec2c"); },
         &AppModell::kernKennungGeaendert},
        {"fehler", [](AppModell& a) { a.setFehler(std::nullopt); }, &AppModell::fehlerGeaendert},
        {"frequenzIndex", [](AppModell& a) { a.setFrequenzIndex(0); },
         &AppModell::frequenzIndexGeaendert},
        {"frequenzIndex negativ", [](AppModell& a) { a.setFrequenzIndex(-3); },
         &AppModell::frequenzIndexGeaendert},
        {"automatisch", [](AppModell& a) { a.setAutomatisch(true); },
         &AppModell::automatischGeaendert},
        {"rechnetGerade", [](AppModell& a) { a.setRechnetGerade(false); },
         &AppModell::rechnetGeradeGeaendert},
        {"ziele", [](AppModell& a) { a.setZiele(std::vector<Ziel>(a.ziele())); },
         &AppModell::zieleGeaendert},
        {"guete", [](AppModell& a) { a.setGuete(std::nullopt); }, &AppModell::gueteGeaendert},
        {"befunde", [](AppModell& a) { a.setBefunde({}); }, &AppModell::befundeGeaendert},
        {"feldPunkte", [](AppModell& a) { a.setFeldPunkte(31); }, &AppModell::feldPunkteGeaendert},
    };
    for (const StilleProbe& probe : proben) {
      AppModell app;
      QSignalSpy spion(&app, probe.signal);
      probe.schreiben(app);
      QVERIFY2(spion.count() == 0, probe.name);
    }
  }

  void andereWerteWerdenGemeldet() {
    AppModell app;
    app.setAutomatisch(false);
    QSignalSpy von(&app, &AppModell::gangVonGeaendert);
    QSignalSpy index(&app, &AppModell::frequenzIndexGeaendert);
    app.setGangVon(14.0);
    app.setFrequenzIndex(2);
    app.setFrequenzIndex(-1);
    QCOMPARE(von.count(), 1);
    QCOMPARE(index.count(), 2);
    QCOMPARE(app.frequenzIndex(), 0);  // never negative
  }

  void jedesSchreibenWirdGemeldet() {
    AppModell app;
    QSignalSpy feld(&app, &AppModell::feldGeaendert);
    QSignalSpy gegenprobe(&app, &AppModell::gegenprobeGeaendert);
    QSignalSpy kerne(&app, &AppModell::kerneGeaendert);
    QSignalSpy verlauf(&app, &AppModell::optVerlaufGeaendert);
    QSignalSpy selbsttest(&app, &AppModell::selbsttestGeaendert);
    for (int i = 0; i < 2; ++i) {
      app.setFeld(std::nullopt);
      app.setGegenprobe(std::nullopt);
      app.setKerne(app.kerne());
      app.setOptVerlauf({});
      app.setSelbsttest({});
    }
    for (const QSignalSpy* spion : {&feld, &gegenprobe, &kerne, &verlauf, &selbsttest})
      QCOMPARE(spion->count(), 2);
  }

  void einAndererEntwurfRechnetNurMitAutomatik_data() {
    QTest::addColumn<bool>("automatisch");
    QTest::newRow("an") << true;
    QTest::newRow("aus") << false;
  }
  void einAndererEntwurfRechnetNurMitAutomatik() {
    QFETCH(bool, automatisch);
    const auto kern = std::make_shared<test::SteuerKern>(
        [](int, const std::string& deck) { return test::nec2c(deck); });
    AppModell app;
    app.setKerne({kern});
    app.setKernKennung("test");
    app.setAutomatisch(automatisch);
    Modell anders = app.modell();
    anders.karten.front().reell[0] = "-a1-0.01";
    QSignalSpy ergebnis(&app, &AppModell::ergebnisGeaendert);
    app.setModell(anders);
    if (automatisch) {
      QTRY_COMPARE_WITH_TIMEOUT(ergebnis.count(), 1, 30000);
      QCOMPARE(kern->decks().front(), anders.deck());
    } else {
      QTest::qWait(500);
      QCOMPARE(ergebnis.count(), 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!app.rechnetGerade() && !app.gueteLaeuft(), 30000);
  }

  void kernwahlAlleinRechnetNicht() {
    const auto kern = std::make_shared<test::SteuerKern>(
        [](int, const std::string& deck) { return test::nec2c(deck); });
    AppModell app;
    app.setKerne({kern});
    app.setKernKennung("test");
    app.setAutomatisch(false);
    app.setAutomatisch(true);  // switching on computes nothing either
    QTest::qWait(500);
    QVERIFY(kern->decks().empty());
    QVERIFY(!app.ergebnis());
  }

  void aktuelleFrequenz_data() {
    QTest::addColumn<int>("frequenzen");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("mhz");  // 0: none
    QTest::newRow("ohne Frequenz") << 0 << 0 << 0.0;
    QTest::newRow("Index 7 von 3") << 3 << 7 << 16.0;
    QTest::newRow("Index 0 von 3") << 3 << 0 << 14.0;
    QTest::newRow("Index 1 von 3") << 3 << 1 << 15.0;
  }
  void aktuelleFrequenz() {
    QFETCH(int, frequenzen);
    QFETCH(int, index);
    QFETCH(double, mhz);
    AppModell app;
    app.setErgebnis(mitFrequenzen(frequenzen));
    app.setFrequenzIndex(index);
    if (mhz == 0) {
      QVERIFY(app.aktuell() == nullptr);
    } else {
      QVERIFY(app.aktuell() != nullptr);
      QCOMPARE(app.aktuell()->mhz, mhz);
    }
  }
};

QTEST_MAIN(AppModellTest)
#include "app_modell_test.moc"
