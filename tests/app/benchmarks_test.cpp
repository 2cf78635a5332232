// The benchmarks' command lines: a wrong argument gives the usage and exit status 2 instead of
// measuring something else than was asked for; right ones still run.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The benchmark `name` from the build's bin folder with `argumente`; what it wrote on standard
// error and its exit status, or -1 when it did not end within a minute.
std::pair<QString, int> laufen(const QString& name, const QStringList& argumente) {
  // With a runtime folder of its own Qt has nothing to say on standard error.
  const QTemporaryDir laufzeit;
  QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
  umgebung.insert(QStringLiteral("XDG_RUNTIME_DIR"), laufzeit.path());
  QProcess prozess;
  prozess.setProcessEnvironment(umgebung);
  prozess.start(QStringLiteral(FEROLITH_BIN "/") + name, argumente);
  if (!prozess.waitForFinished(60000)) {
    prozess.kill();
    prozess.waitForFinished();
    return {QString(), -1};
  }
  const int status = prozess.exitStatus() == QProcess::NormalExit ? prozess.exitCode() : -1;
  return {QString::fromUtf8(prozess.readAllStandardError()), status};
}

}  // namespace

class BenchmarksTest : public QObject {
  Q_OBJECT

 private slots:
  void falscheArgumente_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("argumente");
    QTest::addColumn<QString>("grund");
    QTest::addColumn<QString>("aufruf");  // the usage behind the program's name
    QTest::newRow("Wort statt Anzahl") << "bench_editor_grosses_deck" << QStringList{"cards"}
                                       << "karten: „cards“ ist keine ganze Zahl ab 1"
                                       << "[karten|kommentar] [runden]";
    QTest::newRow("keine Zahl") << "bench_editor_tastendruck" << QStringList{"abc", "-5"}
                                << "runden: „abc“ ist keine ganze Zahl ab 2"
                                << "[runden] [drähte]";
    QTest::newRow("negativ") << "bench_editor_tastendruck" << QStringList{"10", "-5"}
                             << "drähte: „-5“ ist keine ganze Zahl ab 1"
                             << "[runden] [drähte]";
    QTest::newRow("zu klein") << "bench_editor_tastendruck" << QStringList{"1"}
                              << "runden: „1“ ist keine ganze Zahl ab 2"
                              << "[runden] [drähte]";
    QTest::newRow("Zahl mit Rest")
        << "bench_ansicht_3d" << QStringList{"3x"} << "bilder: „3x“ ist keine ganze Zahl ab 1"
        << "[bilder]";
    QTest::newRow("null Runden") << "bench_app_rechnen" << QStringList{"0"}
                                 << "runden: „0“ ist keine ganze Zahl ab 1"
                                 << "[runden]";
    QTest::newRow("eins zu viel") << "bench_app_frequenzgang" << QStringList{"1", "2"}
                                  << "„2“ ist ein Argument zu viel"
                                  << "[runden]";
    QTest::newRow("zu gross") << "bench_frequenzgang" << QStringList{"99999999999"}
                              << "runden: „99999999999“ ist keine ganze Zahl ab 1"
                              << "[runden]";
    QTest::newRow("leer") << "bench_frequenzgang" << QStringList{""}
                          << "runden: „“ ist keine ganze Zahl ab 1"
                          << "[runden]";
    QTest::newRow("Vorprüfung ohne Runden")
        << "bench_vorpruefung" << QStringList{"x"} << "runden: „x“ ist keine ganze Zahl ab 1"
        << "[runden]";
    QTest::newRow("Ablehnung negativ")
        << "bench_app_abgelehnt" << QStringList{"-1"} << "runden: „-1“ ist keine ganze Zahl ab 1"
        << "[runden]";
    QTest::newRow("ohne Argumente")
        << "bench_nec2_ausgabe" << QStringList{"5"} << "„5“ ist ein Argument zu viel"
        << "";
    QTest::newRow("Hilfe erbeten") << "bench_feindliche_eingaben" << QStringList{"--hilfe"}
                                   << "„--hilfe“ ist ein Argument zu viel"
                                   << "";
  }

  void falscheArgumente() {
    QFETCH(QString, name);
    QFETCH(QStringList, argumente);
    QFETCH(QString, grund);
    QFETCH(QString, aufruf);
    const auto [fehler, status] = laufen(name, argumente);
    QCOMPARE(status, 2);
    const QString programm = QStringLiteral(FEROLITH_BIN "/") + name;
    const QString verwendung = aufruf.isEmpty() ? programm : programm + u' ' + aufruf;
    QCOMPARE(fehler, QStringLiteral("%1: %2.\nAufruf: %3\n").arg(programm, grund, verwendung));
  }

  // The arguments as the usage names them still measure.
  void richtigeArgumenteLaufen() {
    const auto [fehler, status] = laufen(QStringLiteral("bench_app_rechnen"), {"1"});
    QVERIFY2(status == 0, qPrintable(fehler));
  }
};

QTEST_MAIN(BenchmarksTest)
#include "benchmarks_test.moc"
