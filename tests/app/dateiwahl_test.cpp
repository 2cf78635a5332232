// The open and save panels: the chosen path reaches the state, a cancelled panel gives nothing.
#include "ansichten/dateiwahl.hpp"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace ferolith;

namespace {

// Answers the next file panel as a user would: picks `datei` (relative to the panel's folder
// or absolute), or cancels when it is empty.
void antworten(const QString& datei, QString* ordnerGesehen = nullptr,
               QString* vorgeschlagen = nullptr) {
  QTimer::singleShot(0, [=] {
    auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!panel) qFatal("no file panel open");
    if (ordnerGesehen) *ordnerGesehen = panel->directory().absolutePath();
    if (vorgeschlagen) *vorgeschlagen = panel->selectedFiles().value(0);
    if (datei.isEmpty()) {
      panel->reject();
      return;
    }
    panel->selectFile(datei);
    static_cast<QDialog*>(panel)->accept();
  });
}

}  // namespace

class DateiwahlTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Qt's own panels, which a test can answer; the platform's may be a separate program.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  }

  void oeffnenGibtDieGewaehlteDatei() {
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath("dipol.nec");
    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::WriteOnly));
    datei.close();
    Dateiwahl wahl(nullptr);
    antworten(pfad);
    QCOMPARE(wahl.oeffnen(), std::optional<QString>(pfad));
  }

  void abgebrochenGibtNichts() {
    Dateiwahl wahl(nullptr);
    antworten(QString());
    QCOMPARE(wahl.oeffnen(), std::nullopt);
    antworten(QString());
    QCOMPARE(wahl.sichern(QStringLiteral("Yagi.nec")), std::nullopt);
  }

  void sichernSchlaegtDenNamenVor() {
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath("yagi 2.nec");
    Dateiwahl wahl(nullptr);
    QString vorgeschlagen;
    antworten(pfad, nullptr, &vorgeschlagen);
    QCOMPARE(wahl.sichern(ordner.filePath("Yagi.nec")), std::optional<QString>(pfad));
    QCOMPARE(vorgeschlagen, ordner.filePath("Yagi.nec"));
  }

  void ohneEndungWirdEsEinDeck() {
    QTemporaryDir ordner;
    Dateiwahl wahl(nullptr);
    antworten(ordner.filePath("quad"));
    QCOMPARE(wahl.sichern(QStringLiteral("Quad.nec")),
             std::optional<QString>(ordner.filePath("quad.nec")));
  }

  void fensterDarfVorherVerschwinden() {
    auto fenster = std::make_unique<QWidget>();
    Dateiwahl wahl(fenster.get());
    fenster.reset();
    antworten(QString());
    QCOMPARE(wahl.oeffnen(), std::nullopt);
  }
};

QTEST_MAIN(DateiwahlTest)
#include "dateiwahl_test.moc"
