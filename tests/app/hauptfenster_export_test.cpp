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
#include "kern/modell/beispiele.hpp"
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
    // The example computes one frequency; the deck 17, which the run without a window computes
    // in parallel chunks and the window in one run.
    QTest::addColumn<bool>("sweepDeck");
    for (const bool deck : {false, true}) {
      const char* wo = deck ? " (Deck mit 17 Frequenzen)" : " (Beispiel)";
      QTest::newRow(qPrintable(QStringLiteral("Frequenzgang") + wo)) << "exportFrequenzgang"
                                                                     << "--csv"
                                                                     << "y.csv"
                                                                     << "(*.csv)" << deck;
      QTest::newRow(qPrintable(QStringLiteral("Touchstone") + wo)) << "exportTouchstone"
                                                                   << "--s1p"
                                                                   << "y.s1p"
                                                                   << "(*.s1p)" << deck;
      QTest::newRow(qPrintable(QStringLiteral("Diagramm") + wo)) << "exportDiagramm"
                                                                 << "--diagramm-csv"
                                                                 << "p.csv"
                                                                 << "(*.csv)" << deck;
    }
  }

  void exporteGleichenDemLaufOhneFenster() {
    QFETCH(QString, aktion);
    QFETCH(QString, option);
    QFETCH(QString, datei);
    QFETCH(QString, filter);
    QFETCH(bool, sweepDeck);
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

    QStringList quelle{"--beispiel", "yagi"};
    if (sweepDeck) {
      Modell modell = Beispiele::yagi();
      for (Karte& karte : modell.karten)
        if (karte.typ == "FR") karte = Karte("FR", {"0", "17", "0", "0"}, {"13.8", "0.05"});
      const QString pfad = ordner.filePath(QStringLiteral("sweep.nec"));
      QFile deck(pfad);
      QVERIFY(deck.open(QIODevice::WriteOnly));
      deck.write(QByteArray::fromStdString(modell.schreiben()));
      deck.close();
      dialog->oeffnenAntwort = pfad;
      app.oeffnen();
      quelle = {"--datei", pfad};
    } else {
      app.beispiel(Beispiele::yagi());
    }
    app.rechnen(false);
    QTRY_VERIFY_WITH_TIMEOUT(app.ergebnis() && !app.rechnetGerade(), warteMs);
    QCOMPARE(app.ergebnis()->frequenzen.size(), sweepDeck ? std::size_t{17} : std::size_t{1});
    QVERIFY(eintrag->isEnabled());
    dialog->sichernAntwort = ordner.filePath(QStringLiteral("fenster-") + datei);
    eintrag->trigger();
    QCOMPARE(dialog->exportFilter.size(), std::size_t{1});
    QVERIFY2(dialog->exportFilter.front().contains(filter), qPrintable(dialog->exportFilter[0]));
    QVERIFY2(!app.fehler(), qPrintable(app.fehler().value_or(QString())));

    QProcess stapel;
    stapel.setWorkingDirectory(ordner.path());
    stapel.start(QStringLiteral(FEROLITH_BIN "/ferolith"),
                 QStringList{"--stapel"} + quelle + QStringList{option, datei});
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
