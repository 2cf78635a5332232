// The window's exports under "Datei" › "Exportieren": greyed out until there is a result, then
// each writes through its file panel the same file as the run without a window writes for the
// same deck.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "ansichten/hauptfenster.hpp"
#include "kern/beispiele.hpp"
#include "testdialog.hpp"
#include "zustand/app_modell.hpp"

using namespace ferolith;

namespace {

constexpr int warteMs = 120000;

// The file without its line naming the day: the two runs may straddle midnight.
QByteArray ohneDatum(const QString& pfad) {
  QFile datei(pfad);
  if (!datei.open(QIODevice::ReadOnly)) return {};
  QByteArray inhalt;
  for (const QByteArray& zeile : datei.readAll().split('\n'))
    if (!zeile.startsWith("! Datum:")) inhalt += zeile + '\n';
  return inhalt;
}

}  // namespace

class HauptfensterExportTest : public QObject {
  Q_OBJECT

 private slots:
  void exporteGleichenDemLaufOhneFenster_data() {
    QTest::addColumn<QString>("aktion");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("datei");
    QTest::addColumn<QString>("filter");
    QTest::newRow("Frequenzgang") << "exportFrequenzgang"
                                  << "--csv"
                                  << "y.csv"
                                  << "(*.csv)";
    QTest::newRow("Touchstone") << "exportTouchstone"
                                << "--s1p"
                                << "y.s1p"
                                << "(*.s1p)";
    QTest::newRow("Diagramm") << "exportDiagramm"
                              << "--diagramm-csv"
                              << "p.csv"
                              << "(*.csv)";
  }

  void exporteGleichenDemLaufOhneFenster() {
    QFETCH(QString, aktion);
    QFETCH(QString, option);
    QFETCH(QString, datei);
    QFETCH(QString, filter);
    QTemporaryDir ordner;
    AppModell app;
    app.setAutomatisch(false);
    auto dialog = test::testDialog(app);
    Hauptfenster fenster(app, false);
    fenster.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fenster));
    auto* eintrag = fenster.findChild<QAction*>(aktion);
    QVERIFY(eintrag != nullptr);
    QVERIFY(!eintrag->isEnabled());  // no result yet

    app.beispiel(Beispiele::yagi());
    app.rechnen(false);
    QTRY_VERIFY_WITH_TIMEOUT(app.ergebnis() && !app.rechnetGerade(), warteMs);
    QVERIFY(eintrag->isEnabled());
    dialog->sichernAntwort = ordner.filePath(QStringLiteral("fenster-") + datei);
    eintrag->trigger();
    QCOMPARE(dialog->exportFilter.size(), std::size_t{1});
    QVERIFY2(dialog->exportFilter.front().contains(filter), qPrintable(dialog->exportFilter[0]));
    QVERIFY2(!app.fehler(), qPrintable(app.fehler().value_or(QString())));

    QProcess stapel;
    stapel.setWorkingDirectory(ordner.path());
    stapel.start(QStringLiteral(FEROLITH_BIN "/ferolith"),
                 {"--stapel", "--beispiel", "yagi", option, datei});
    QVERIFY(stapel.waitForFinished(warteMs));
    QCOMPARE(stapel.exitCode(), 0);
    const QByteArray fensterDatei = ohneDatum(ordner.filePath(QStringLiteral("fenster-") + datei));
    QVERIFY(fensterDatei.count('\n') > 2);
    QCOMPARE(fensterDatei, ohneDatum(ordner.filePath(datei)));
  }

  // A panel the user cancels writes nothing and says nothing.
  void abgebrochenSchreibtNichts() {
    AppModell app;
    app.setAutomatisch(false);
    auto dialog = test::testDialog(app);
    app.beispiel(Beispiele::dipol());
    app.rechnen(false);
    QTRY_VERIFY_WITH_TIMEOUT(app.ergebnis() && !app.rechnetGerade(), warteMs);
    app.exportieren(AppModell::Ausfuhr::frequenzgang);
    QCOMPARE(dialog->exportFilter.size(), std::size_t{1});
    QVERIFY(!app.fehler());
  }
};

QTEST_MAIN(HauptfensterExportTest)
#include "hauptfenster_export_test.moc"
