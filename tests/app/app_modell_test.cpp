// The application state's fields: defaults and how their changes are announced.
#include "zustand/app_modell.hpp"

#include <QSignalSpy>
#include <QTest>

using namespace ferolith;

class AppModellTest : public QObject {
  Q_OBJECT

 private slots:
  void gleicheWerteBleibenStill() {
    AppModell app;
    app.setAutomatisch(false);
    QSignalSpy von(&app, &AppModell::gangVonGeaendert);
    QSignalSpy modell(&app, &AppModell::modellGeaendert);
    app.setGangVon(13.8);
    const Modell gleich = app.modell();
    app.setModell(gleich);
    QCOMPARE(von.count(), 0);
    app.setGangVon(14.0);
    QCOMPARE(von.count(), 1);
    QCOMPARE(modell.count(), 0);
  }
};

QTEST_MAIN(AppModellTest)
#include "app_modell_test.moc"
