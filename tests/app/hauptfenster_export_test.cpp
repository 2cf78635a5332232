// The window's exports under "Datei" › "Exportieren": greyed out until there is a result, then
// each writes through its file panel the same file as the run without a window writes for the
// same deck.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "ansichten/feldstaerke_ansicht.hpp"
#include "ansichten/hauptfenster.hpp"
#include "kern/analysen/feldstaerke.hpp"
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

enum class Deck { beispiel, frequenzen, vertikal };

// A vertical over perfect ground with an electric and a magnetic near-field grid.
Modell vertikal() {
  Modell m;
  m.name = "Vertikal";
  m.karten = {Karte("GW", {"1", "11"}, {"0", "0", "0.1", "0", "0", "5.3", "0.001"}),
              Karte("GE", {"1"}),
              Karte("GN", {"1"}),
              Karte("EX", {"0", "1", "1", "0"}, {"1", "0"}),
              Karte("FR", {"0", "1", "0", "0"}, {"14", "0"}),
              Karte("NE", {"0", "2", "1", "3"}, {"1", "0", "0", "1", "0", "1"}),
              Karte("NH", {"0", "2", "1", "3"}, {"1.5", "0", "0.5", "1", "0", "1"})};
  return m;
}

// The rows of a CSV file, each split at its commas.
std::vector<QStringList> csvZeilen(const QString& pfad) {
  QFile datei(pfad);
  std::vector<QStringList> zeilen;
  if (!datei.open(QIODevice::ReadOnly)) return zeilen;
  for (const QByteArray& zeile : datei.readAll().split('\n'))
    if (!zeile.trimmed().isEmpty())
      zeilen.push_back(QString::fromUtf8(zeile.trimmed()).split(u','));
  return zeilen;
}

}  // namespace

Q_DECLARE_METATYPE(Deck)

class HauptfensterExportTest : public QObject {
  Q_OBJECT

 private slots:
  void exporteGleichenDemLaufOhneFenster_data() {
    QTest::addColumn<QString>("aktion");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("datei");
    QTest::addColumn<QString>("filter");
    // The example computes one frequency; the deck 17, which the run without a window computes
    // in parallel chunks and the window in one run; the vertical has near fields.
    QTest::addColumn<Deck>("deck");
    for (const Deck deck : {Deck::beispiel, Deck::frequenzen}) {
      const char* wo = deck == Deck::frequenzen ? " (Deck mit 17 Frequenzen)" : " (Beispiel)";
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
      QTest::newRow(qPrintable(QStringLiteral("Ströme") + wo)) << "exportStroeme"
                                                               << "--stroeme-csv"
                                                               << "s.csv"
                                                               << "(*.csv)" << deck;
    }
    QTest::newRow("Ströme (Vertikal)") << "exportStroeme"
                                       << "--stroeme-csv"
                                       << "s.csv"
                                       << "(*.csv)" << Deck::vertikal;
    QTest::newRow("Nahfeld (Vertikal)") << "exportNahfeld"
                                        << "--nahfeld-csv"
                                        << "n.csv"
                                        << "(*.csv)" << Deck::vertikal;
  }

  void exporteGleichenDemLaufOhneFenster() {
    QFETCH(QString, aktion);
    QFETCH(QString, option);
    QFETCH(QString, datei);
    QFETCH(QString, filter);
    QFETCH(Deck, deck);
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
    if (deck != Deck::beispiel) {
      Modell modell = deck == Deck::vertikal ? vertikal() : Beispiele::yagi();
      for (Karte& karte : modell.karten)
        if (karte.typ == "FR" && deck == Deck::frequenzen)
          karte = Karte("FR", {"0", "17", "0", "0"}, {"13.8", "0.05"});
      const QString pfad = ordner.filePath(QStringLiteral("sweep.nec"));
      QFile datei(pfad);
      QVERIFY(datei.open(QIODevice::WriteOnly));
      datei.write(QByteArray::fromStdString(modell.schreiben()));
      datei.close();
      dialog->oeffnenAntwort = pfad;
      app.oeffnen();
      quelle = {"--datei", pfad};
    } else {
      app.beispiel(Beispiele::yagi());
    }
    app.rechnen(false);
    QTRY_VERIFY_WITH_TIMEOUT(app.ergebnis() && !app.rechnetGerade(), warteMs);
    QCOMPARE(app.ergebnis()->frequenzen.size(),
             deck == Deck::frequenzen ? std::size_t{17} : std::size_t{1});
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

  // The field map as the map shows it, point by point; the item greyed out until a map is
  // computed and again once the document changes.
  void feldkarteWieDieKarte() {
    QTemporaryDir ordner;
    AppModell app;
    app.setAutomatisch(false);
    auto dialog = test::testDialog(app);
    Hauptfenster fenster(app, false);
    auto* eintrag = fenster.findChild<QAction*>(QStringLiteral("exportFeldkarte"));
    QVERIFY(eintrag != nullptr);
    QCOMPARE(eintrag->text(), QStringLiteral("Feldstärkekarte als CSV …"));
    QVERIFY(!eintrag->isEnabled());
    app.beispiel(Beispiele::dipol());
    app.setFeldPunkte(5);
    app.setFeldLeistung(250);
    QTRY_VERIFY_WITH_TIMEOUT(app.aktuell() && !app.rechnetGerade(), warteMs);
    QVERIFY(!eintrag->isEnabled());
    app.feldRechnen();
    QTRY_VERIFY_WITH_TIMEOUT(app.feld() && !app.feldLaeuft(), warteMs);
    QVERIFY(eintrag->isEnabled());

    const QString pfad = ordner.filePath(QStringLiteral("karte.csv"));
    dialog->sichernAntwort = pfad;
    eintrag->trigger();
    QVERIFY2(!app.fehler(), qPrintable(app.fehler().value_or(QString())));
    QVERIFY(dialog->exportFilter.back().contains("(*.csv)"));
    QVERIFY(dialog->sichernVorschlaege.back().endsWith("-feldstaerke.csv"));
    const auto zeilen = csvZeilen(pfad);
    QCOMPARE(zeilen.front().join(u','), QStringLiteral("x_m,y_m,z_m,e_eff_v_m,h_eff_a_m,"
                                                       "e_anteil_icnirp,h_anteil_icnirp,"
                                                       "leistung_w,frequenz_mhz"));
    const AppModell::FeldErgebnis& feld = *app.feld();
    const FeldAuswertung gezeigt = feldAuswerten(feld);
    const auto referenz = Feldstaerke::icnirp(feld.mhz);
    QVERIFY(referenz);
    QCOMPARE(zeilen.size(), std::size_t{1} + 25);
    QCOMPARE(gezeigt.e.size(), std::size_t{25});
    for (std::size_t i = 0; i < gezeigt.e.size(); ++i) {
      const QStringList& z = zeilen[i + 1];
      QCOMPARE(z.size(), 9);
      QCOMPARE(z[0].toDouble(), feld.e[i].x);
      QCOMPARE(z[1].toDouble(), feld.e[i].y);
      QCOMPARE(z[2].toDouble(), feld.e[i].z);
      QCOMPARE(z[3].toDouble(), gezeigt.e[i]);
      QCOMPARE(z[4].toDouble(), gezeigt.h[i]);
      // The larger share is the ratio the map colours the point by.
      QCOMPARE(std::max(z[5].toDouble(), z[6].toDouble()), *gezeigt.verhaeltnisse[i]);
      QCOMPARE(z[5].toDouble(), gezeigt.e[i] / referenz->e);
      QCOMPARE(z[7], QStringLiteral("250"));
      QCOMPARE(z[8].toDouble(), feld.mhz);
    }

    // A changed document greys the item out: the map is of the document before.
    app.modellAendern([](Modell& m) {
      m.z0 = 75;
      return true;
    });
    QVERIFY(app.feld());
    QVERIFY(!eintrag->isEnabled());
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
