// Opening and saving deck files, and loading examples: the names, the file written, the sweep
// range and targets fitted to an example, and what a failed read or write leaves behind.
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>

#include "kern/beispiele.hpp"
#include "testdialog.hpp"
#include "zustand/app_modell.hpp"

using namespace ferolith;

namespace {

QByteArray inhalt(const QString& pfad) {
  QFile datei(pfad);
  if (!datei.open(QIODevice::ReadOnly)) return {};
  return datei.readAll();
}

void schreiben(const QString& pfad, const QByteArray& bytes) {
  QFile datei(pfad);
  QVERIFY(datei.open(QIODevice::WriteOnly));
  QCOMPARE(datei.write(bytes), bytes.size());
}

Frequenzpunkt punkt(double mhz) {
  Frequenzpunkt p;
  p.mhz = mhz;
  return p;
}

Modell mitFrequenz(const std::string& fr) {
  Modell m = Beispiele::dipol();
  m.karten.erase(std::remove_if(m.karten.begin(), m.karten.end(),
                                [](const Karte& k) { return k.typ == "FR"; }),
                 m.karten.end());
  if (!fr.empty())
    m.karten.insert(m.karten.begin() + 2, Karte("FR", {"0", "1", "0", "0"}, {fr, "0"}));
  return m;
}

// A limit on the size of any file this process writes: writes beyond it fail with EFBIG, as on
// a full disk. Lifted again when the value goes.
class Groessengrenze {
 public:
  explicit Groessengrenze(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &alt_);
    rlimit neu = alt_;
    neu.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &neu);
  }
  ~Groessengrenze() { setrlimit(RLIMIT_FSIZE, &alt_); }

 private:
  rlimit alt_{};
};

}  // namespace

class DokumentTest : public QObject {
  Q_OBJECT

 private slots:
  void beispielPasstBereichUndZieleAn_data() {
    QTest::addColumn<QString>("fr");
    QTest::addColumn<double>("von");
    QTest::addColumn<double>("bis");
    QTest::addColumn<double>("zielMhz");
    QTest::newRow("14.15 MHz") << "14.15" << 13.58 << 14.72 << 14.15;
    QTest::newRow("2 m") << "145" << 139.2 << 150.8 << 145.0;
    QTest::newRow("868 MHz") << "868" << 833.28 << 902.72 << 868.0;
    QTest::newRow("ohne FR") << "" << 13.44 << 14.56 << 14.0;
    QTest::newRow("Formel") << "2*7" << 13.44 << 14.56 << 14.0;
  }
  void beispielPasstBereichUndZieleAn() {
    QFETCH(QString, fr);
    QFETCH(double, von);
    QFETCH(double, bis);
    QFETCH(double, zielMhz);
    AppModell app;
    app.setDatei(QStringLiteral("/irgendwo/alt.nec"));
    app.setGang({punkt(14.0)});
    const std::vector<Ziel> vorher = app.ziele();
    app.beispiel(mitFrequenz(fr.toStdString()));
    QCOMPARE(app.gangVon(), von);
    QCOMPARE(app.gangBis(), bis);
    QCOMPARE(app.ziele().size(), vorher.size());
    for (std::size_t i = 0; i < vorher.size(); ++i) {
      Ziel erwartet = vorher[i];
      erwartet.mhz = zielMhz;
      QVERIFY(app.ziele()[i] == erwartet);  // kind, value, weight and identity kept
    }
    QVERIFY(!app.datei());
    QVERIFY(app.gang().empty());
    QVERIFY(app.rechnetGerade());  // the example is computed at once
  }

  void beispielMitFormelfehlerLaesstBereichUndZiele() {
    AppModell app;
    app.setGangVon(3.5);
    app.setGangBis(3.8);
    app.setGang({punkt(3.6)});
    const std::vector<Ziel> vorher = app.ziele();
    app.beispiel(mitFrequenz("unbekannt*2"));
    QCOMPARE(app.gangVon(), 3.5);
    QCOMPARE(app.gangBis(), 3.8);
    QVERIFY(app.ziele() == vorher);
    QVERIFY(app.gang().empty());
  }

  void beispielGleichDemModellLeertTrotzdem() {
    AppModell app;
    app.setDatei(QStringLiteral("/irgendwo/alt.nec"));
    app.setGang({punkt(14.0)});
    app.beispiel(app.modell());
    QVERIFY(!app.datei());
    QVERIFY(app.gang().empty());
  }

  void oeffnenBenenntNachDatei_data() {
    QTest::addColumn<QString>("dateiname");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("name");
    const QByteArray ohneKommentar = "GW 1 21 0 0 0 0 0 10 0.001\nGE 0\nEN\n";
    QTest::newRow("mehrere Punkte")
        << "antenne.v2.final.nec" << ohneKommentar << "antenne.v2.final";
    QTest::newRow("ohne Punkt") << "antenne" << ohneKommentar << "antenne";
    QTest::newRow("Kommentar") << "x.nec" << QByteArray("CM Mein Dipol\nCE\n") + ohneKommentar
                               << "Mein Dipol";
    QTest::newRow("Umlaute") << "Quad für 10 m.nec" << QByteArray("CM Würfel ß\nCE\nEN\n")
                             << "Würfel ß";
  }
  void oeffnenBenenntNachDatei() {
    QFETCH(QString, dateiname);
    QFETCH(QByteArray, text);
    QFETCH(QString, name);
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(dateiname);
    schreiben(pfad, text);
    AppModell app;
    auto dialog = test::testDialog(app);
    dialog->oeffnenAntwort = pfad;
    app.oeffnen();
    QCOMPARE(QString::fromStdString(app.modell().name), name);
    QCOMPARE(app.datei(), std::optional<QString>(pfad));
    QVERIFY(!app.fehler());
    QVERIFY(app.rechnetGerade());  // the opened document is computed at once
  }

  void oeffnenAbgebrochenAendertNichts() {
    AppModell app;
    auto dialog = test::testDialog(app);
    const Modell vorher = app.modell();
    QSignalSpy modell(&app, &AppModell::modellGeaendert);
    app.oeffnen();
    QCOMPARE(dialog->oeffnenGefragt, 1);
    QCOMPARE(modell.count(), 0);
    QVERIFY(app.modell() == vorher);
    QVERIFY(!app.datei());
    QVERIFY(!app.rechnetGerade());
  }

  // A file that cannot be read as UTF-8 changes nothing and says why, naming the file.
  void oeffnenScheitertMitMeldung_data() {
    QTest::addColumn<QString>("dateiname");
    QTest::addColumn<QByteArray>("bytes");  // empty: no file at all
    QTest::addColumn<QString>("grund");
    QTest::newRow("fehlt") << "fehlt.nec" << QByteArray() << qt_error_string(ENOENT);
    QTest::newRow("Latin-1") << "alt.nec"
                             << QByteArray(
                                    "CM Gr\xF6\xDF"
                                    "e\nGW 1 1 0 0 0 0 0 1 1\nEN\n")
                             << "kein UTF-8";
    QTest::newRow("Ordner") << "ordner.nec" << QByteArray("ORDNER") << "";
  }
  void oeffnenScheitertMitMeldung() {
    QFETCH(QString, dateiname);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, grund);
    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(dateiname);
    if (bytes == "ORDNER")
      QVERIFY(QDir().mkpath(pfad));
    else if (!bytes.isEmpty())
      schreiben(pfad, bytes);
    AppModell app;
    app.setDatei(QStringLiteral("/frueher/geoeffnet.nec"));
    auto dialog = test::testDialog(app);
    dialog->oeffnenAntwort = pfad;
    const Modell vorher = app.modell();
    app.oeffnen();
    QVERIFY(app.modell() == vorher);
    QCOMPARE(app.datei(), std::optional<QString>(QStringLiteral("/frueher/geoeffnet.nec")));
    QVERIFY(app.fehler());
    QVERIFY2(app.fehler()->contains(pfad), qPrintable(*app.fehler()));
    QVERIFY2(app.fehler()->contains(grund), qPrintable(*app.fehler()));
    QVERIFY2(app.fehler()->size() > pfad.size() + 30, qPrintable(*app.fehler()));
  }

  void speichernSchreibtDenDecktext() {
    QTemporaryDir ordner;
    AppModell app;
    auto dialog = test::testDialog(app);
    const QString ziel = ordner.filePath(QStringLiteral("yagi.nec"));
    dialog->sichernAntwort = ziel;
    app.speichern(false);  // no file yet: the panel proposes the document's name
    QCOMPARE(dialog->sichernVorschlaege,
             std::vector<QString>{QString::fromStdString(app.modell().name) + ".nec"});
    QCOMPARE(inhalt(ziel), QByteArray::fromStdString(app.modell().schreiben()));
    QCOMPARE(app.datei(), std::optional<QString>(ziel));
    QVERIFY(!app.rechnetGerade());  // saving computes nothing

    // "Sichern" goes to the file without a panel; "Sichern unter …" always asks.
    Modell anders = app.modell();
    anders.name = "Geändert";
    anders.kommentar = {"Geändert"};
    app.setAutomatisch(false);
    app.setModell(anders);
    dialog->sichernAntwort = ordner.filePath(QStringLiteral("anderswo.nec"));
    app.speichern(false);
    QCOMPARE(dialog->sichernVorschlaege.size(), std::size_t{1});
    QCOMPARE(inhalt(ziel), QByteArray::fromStdString(anders.schreiben()));
    app.speichern(true);
    QCOMPARE(dialog->sichernVorschlaege.size(), std::size_t{2});
    QCOMPARE(dialog->sichernVorschlaege.back(), QStringLiteral("Geändert.nec"));
    QCOMPARE(app.datei(), dialog->sichernAntwort);
    QVERIFY(QFile::exists(*dialog->sichernAntwort));
  }

  void speichernAbgebrochenSchreibtNichts() {
    QTemporaryDir ordner;
    AppModell app;
    auto dialog = test::testDialog(app);
    QSignalSpy datei(&app, &AppModell::dateiGeaendert);
    app.speichern(true);
    QCOMPARE(dialog->sichernVorschlaege.size(), std::size_t{1});
    QCOMPARE(datei.count(), 0);
    QVERIFY(QDir(ordner.path()).isEmpty());
  }

  // The disk fills up in the middle of a save: the old file stays whole, `datei` stays where it
  // was, the message names the file and the reason, and no temporary file is left behind.
  void speichernUeberlebtFehlschlagendesSchreiben() {
    QTemporaryDir ordner;
    const QString ziel = ordner.filePath(QStringLiteral("antenne.nec"));
    AppModell app;
    app.setAutomatisch(false);
    auto dialog = test::testDialog(app);
    dialog->sichernAntwort = ziel;
    app.speichern(false);
    const QByteArray alt = inhalt(ziel);
    QVERIFY(!alt.isEmpty());
    app.setDatei(std::nullopt);

    Modell gross = app.modell();
    gross.kommentar.assign(2000, std::string(60, 'x'));
    app.setModell(gross);
    {
      const Groessengrenze grenze(static_cast<rlim_t>(alt.size() + 4096));
      app.speichern(false);
    }
    QCOMPARE(inhalt(ziel), alt);
    QVERIFY(!app.datei());
    QVERIFY(app.fehler());
    QVERIFY2(app.fehler()->contains(ziel), qPrintable(*app.fehler()));
    QVERIFY2(app.fehler()->contains(qt_error_string(EFBIG)), qPrintable(*app.fehler()));
    QCOMPARE(QDir(ordner.path()).entryList(QDir::Files), QStringList{"antenne.nec"});

    // Once the write goes through, the message about it is gone.
    app.speichern(false);
    QCOMPARE(inhalt(ziel), QByteArray::fromStdString(gross.schreiben()));
    QCOMPARE(app.datei(), std::optional<QString>(ziel));
    QVERIFY(!app.fehler());
  }

  void speichernInFehlendenOrdnerMeldetGrund() {
    QTemporaryDir ordner;
    const QString ziel = ordner.filePath(QStringLiteral("gibt/es/nicht.nec"));
    AppModell app;
    auto dialog = test::testDialog(app);
    dialog->sichernAntwort = ziel;
    app.speichern(false);
    QVERIFY(!app.datei());
    QVERIFY(app.fehler());
    QVERIFY2(app.fehler()->contains(ziel), qPrintable(*app.fehler()));
    QVERIFY2(app.fehler()->contains(qt_error_string(ENOENT)), qPrintable(*app.fehler()));
  }
};

QTEST_GUILESS_MAIN(DokumentTest)
#include "dokument_test.moc"
