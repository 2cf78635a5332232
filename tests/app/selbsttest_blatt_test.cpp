// The self-test sheet: its rows, status symbols and verdicts, the title naming the kernel that
// was tested, and how it opens and closes with AppModell::zeigeSelbsttest.
#include "ansichten/selbsttest_blatt.hpp"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>

#include "ansicht_hilfen.hpp"
#include "ansichten/hauptfenster.hpp"
#include "ansichten/stil.hpp"
#include "kern/lauf/nec2c_kern.hpp"
#include "testkerne.hpp"

using namespace ferolith;
using test::kind;

namespace {

Selbsttest::Zeile zeile(const std::string& pruefung, std::optional<bool> bestanden) {
  return {pruefung, "73.1 ± 2", bestanden ? "73.0" : "–", "Theorie", bestanden};
}

}  // namespace

class SelbsttestBlattTest : public QObject {
  Q_OBJECT

 private slots:
  void urteile_data() {
    QTest::addColumn<std::vector<std::optional<bool>>>("bestanden");
    QTest::addColumn<int>("ergebnis");
    QTest::addColumn<QString>("text");
    QTest::newRow("alle bestanden")
        << std::vector<std::optional<bool>>{true, true, true}
        << static_cast<int>(SelbsttestErgebnis::bestanden) << "Alle prüfbaren Fälle bestanden.";
    QTest::newRow("einer ohne Wert")
        << std::vector<std::optional<bool>>{true, std::nullopt}
        << static_cast<int>(SelbsttestErgebnis::bestanden) << "Alle prüfbaren Fälle bestanden.";
    QTest::newRow("zwei nicht bestanden")
        << std::vector<std::optional<bool>>{false, std::nullopt, true, false}
        << static_cast<int>(SelbsttestErgebnis::nichtBestanden)
        << "2 Fall/Fälle nicht bestanden – Ergebnisse dieses Kerns nicht verwenden.";
    QTest::newRow("nichts prüfbar")
        << std::vector<std::optional<bool>>{std::nullopt, std::nullopt}
        << static_cast<int>(SelbsttestErgebnis::nichtPruefbar)
        << "Kein Fall prüfbar – der Kern hat keine verwertbaren Werte geliefert.";
  }
  void urteile() {
    QFETCH(std::vector<std::optional<bool>>, bestanden);
    QFETCH(int, ergebnis);
    QFETCH(QString, text);
    std::vector<Selbsttest::Zeile> zeilen;
    for (size_t i = 0; i < bestanden.size(); ++i) {
      zeilen.push_back(zeile("Fall " + std::to_string(i), bestanden[i]));
    }
    const auto urteil = selbsttestUrteil(zeilen, false);
    QCOMPARE(static_cast<int>(urteil->ergebnis), ergebnis);
    QCOMPARE(urteil->text, text);
    QVERIFY(!selbsttestUrteil(zeilen, true));
  }

  void ohneZeilenKeinUrteil() { QVERIFY(!selbsttestUrteil({}, false)); }

  void zeilenMitSymbolen() {
    AppModell app;
    SelbsttestAnsicht blatt(app);
    app.setSelbsttest(
        {zeile("Halbwellendipol", true), zeile("Monopol", false), zeile("Nahfeld", std::nullopt)});
    QCOMPARE(test::text(&blatt, "selbsttest.zeile.1.pruefung"), "Halbwellendipol");
    QCOMPARE(test::text(&blatt, "selbsttest.zeile.3.ist"), "–");
    QCOMPARE(test::text(&blatt, "selbsttest.zeile.2.quelle"), "Theorie");
    QCOMPARE(kind(&blatt, "selbsttest.zeile.1.status")->property("symbol"),
             "checkmark.circle.fill");
    QCOMPARE(kind(&blatt, "selbsttest.zeile.1.status")->property("farbe"),
             farbe(Farbe::gruen).name());
    QCOMPARE(kind(&blatt, "selbsttest.zeile.2.status")->property("symbol"), "xmark.octagon.fill");
    QCOMPARE(kind(&blatt, "selbsttest.zeile.2.status")->property("farbe"),
             farbe(Farbe::rot).name());
    QCOMPARE(kind(&blatt, "selbsttest.zeile.3.status")->property("symbol"), "minus.circle");
    QCOMPARE(kind(&blatt, "selbsttest.zeile.3.status")->property("farbe"),
             farbe(Farbe::sekundaer).name());
    QCOMPARE(test::text(&blatt, "selbsttest.urteil"),
             "1 Fall/Fälle nicht bestanden – Ergebnisse dieses Kerns nicht verwenden.");
    QCOMPARE(test::textFarbe(kind(&blatt, "selbsttest.urteil")), farbe(Farbe::rot));
  }

  void waehrendDesLaufsNurKopfUndAnzeige() {
    AppModell app;
    SelbsttestAnsicht blatt(app);
    blatt.show();
    app.setSelbsttestLaeuft(true);
    QVERIFY(kind(&blatt, "selbsttest.laeuft")->isVisible());
    QVERIFY(!kind(&blatt, "selbsttest.zeile.1.pruefung"));
    QVERIFY(!kind(&blatt, "selbsttest.urteil")->isVisible());

    app.setSelbsttest({zeile("Halbwellendipol", true)});
    app.setSelbsttestLaeuft(false);
    QVERIFY(!kind(&blatt, "selbsttest.laeuft")->isVisible());
    QVERIFY(kind(&blatt, "selbsttest.urteil")->isVisible());
    QCOMPARE(test::text(&blatt, "selbsttest.urteil"), "Alle prüfbaren Fälle bestanden.");
    QCOMPARE(test::textFarbe(kind(&blatt, "selbsttest.urteil")), farbe(Farbe::gruen));
  }

  // A kernel that delivered nothing passed nothing: no green verdict.
  void nichtsPruefbarIstNichtGruen() {
    AppModell app;
    SelbsttestAnsicht blatt(app);
    app.setSelbsttest({zeile("Halbwellendipol", std::nullopt), zeile("Monopol", std::nullopt)});
    QCOMPARE(test::text(&blatt, "selbsttest.urteil"),
             "Kein Fall prüfbar – der Kern hat keine verwertbaren Werte geliefert.");
    QVERIFY(test::textFarbe(kind(&blatt, "selbsttest.urteil")) != farbe(Farbe::gruen));
  }

  // Rows whose runs were refused or came back cut: under the table, in orange, how many and the
  // reason of the first; the verdict counts the failed row only. Without such rows no line.
  void nichtGerechneteFaelleMitGrund() {
    AppModell app;
    SelbsttestAnsicht blatt(app);
    blatt.show();
    auto ohneWert = [](const char* name, const char* grund) {
      Selbsttest::Zeile z = zeile(name, std::nullopt);
      z.grund = grund;
      return z;
    };
    const char* platz =
        "Kein Platz im temporären Ordner „/tmp/k“: der Lauf braucht dort "
        "geschätzt mindestens 272 KiB, frei sind 64 KiB.";
    app.setSelbsttest({zeile("Kurzer Dipol", true), ohneWert("Halbwellendipol", platz),
                       zeile("Monopol", false),
                       ohneWert("Nahfeld",
                                "kelvane: Ausgabe "
                                "unvollständig: …")});
    QVERIFY(kind(&blatt, "selbsttest.nichtGerechnet")->isVisible());
    QCOMPARE(test::text(&blatt, "selbsttest.nichtGerechnet").remove(QChar(0x200B)),
             QStringLiteral("2 Fälle nicht gerechnet: ") + platz);
    QCOMPARE(test::textFarbe(kind(&blatt, "selbsttest.nichtGerechnet")), farbe(Farbe::orange));
    QCOMPARE(test::text(&blatt, "selbsttest.urteil"),
             "1 Fall/Fälle nicht bestanden – Ergebnisse dieses Kerns nicht verwenden.");

    app.setSelbsttest({zeile("Kurzer Dipol", true), ohneWert("Nahfeld", "nec2c: kaputt")});
    QCOMPARE(test::text(&blatt, "selbsttest.nichtGerechnet").remove(QChar(0x200B)),
             QStringLiteral("1 Fall nicht gerechnet: nec2c: kaputt"));
    QCOMPARE(test::text(&blatt, "selbsttest.urteil"), "Alle prüfbaren Fälle bestanden.");

    // Nothing has a value: the reason, and still the verdict that nothing could be checked.
    app.setSelbsttest({ohneWert("Kurzer Dipol", platz), ohneWert("Monopol", platz)});
    QCOMPARE(test::text(&blatt, "selbsttest.urteil"),
             "Kein Fall prüfbar – der Kern hat keine verwertbaren Werte geliefert.");
    QVERIFY(kind(&blatt, "selbsttest.nichtGerechnet")->isVisible());

    // Rows without a value but with whole runs (no near field delivered) have no reason.
    app.setSelbsttest({zeile("Kurzer Dipol", true), zeile("Nahfeld", std::nullopt)});
    QVERIFY(!kind(&blatt, "selbsttest.nichtGerechnet")->isVisible());
  }

  // The sheet names the kernel that was tested, also after another one was chosen.
  void titelNenntDenGeprueftenKern() {
    AppModell app;
    SelbsttestAnsicht blatt(app);
    QCOMPARE(test::text(&blatt, "selbsttest.titel"), "Selbsttest – NEC-2 (nec2c)");
    app.setSelbsttestKern("kelvane B-Spline (NEC-2-Format)");
    QCOMPARE(test::text(&blatt, "selbsttest.titel"),
             "Selbsttest – kelvane B-Spline (NEC-2-Format)");
    app.setKernKennung("arcanum");
    QCOMPARE(test::text(&blatt, "selbsttest.titel"),
             "Selbsttest – kelvane B-Spline (NEC-2-Format)");
  }

  void ohneGetestetenKernDerGewaehlteOderNec2c() {
    AppModell app;
    const auto nec2c = std::make_shared<const Nec2cKern>(FEROLITH_NEC2C);
    const auto fehlt = std::make_shared<const Nec2cKern>("/gibt/es/nicht/nec2c");
    app.setKerne({fehlt, nec2c});
    QCOMPARE(selbsttestKernName(app), "NEC-2 (nec2c)");
    app.setKerne({fehlt});
    app.setKernKennung("kelvane");
    QCOMPARE(selbsttestKernName(app), "NEC-2 (nec2c)");
  }

  // The main window shows the view in its sheet; Return and "Schliessen" close it, and
  // closing it clears AppModell::zeigeSelbsttest.
  void oeffnetUndSchliesstImFenster() {
    AppModell app;
    Hauptfenster fenster(app, false);
    fenster.show();
    auto* blatt = kind<QDialog>(&fenster, "selbsttest-blatt");
    QVERIFY(!blatt->isVisible());
    app.setZeigeSelbsttest(true);
    QVERIFY(blatt->isVisible());
    QVERIFY(kind<SelbsttestAnsicht>(blatt, "selbsttest"));
    QTest::keyClick(blatt, Qt::Key_Return);
    QVERIFY(!blatt->isVisible());
    QVERIFY(!app.zeigeSelbsttest());

    app.setZeigeSelbsttest(true);
    QTest::mouseClick(kind<QWidget>(blatt, "selbsttest.schliessen"), Qt::LeftButton);
    QVERIFY(!blatt->isVisible());
    QVERIFY(!app.zeigeSelbsttest());
  }

  // A second start for the kernel under test starts nothing: it brings back the sheet of the
  // running test, whose kernel and rows stay. A start for another kernel empties the rows and
  // tests that kernel; the rows of the test it replaced never arrive.
  void zweiterStartWaehrendEinesLaufs() {
    AppModell app;
    test::Tor tor;
    const auto kern = std::make_shared<test::SteuerKern>([&tor](int, const std::string& deck) {
      tor.warten();
      NECErgebnis leer;  // every row of this kernel's test comes without a value
      leer.warnungen = {deck};
      return leer;
    });
    test::mitKern(app, kern);
    app.selbsttestStarten();
    QVERIFY(tor.erreicht(1));
    QCOMPARE(app.selbsttestKern(), "Testkern");
    app.setZeigeSelbsttest(false);
    app.selbsttestStarten();
    QVERIFY(app.zeigeSelbsttest());
    QCOMPARE(app.selbsttestKern(), "Testkern");

    app.setZeigeSelbsttest(false);
    app.setSelbsttest({Selbsttest::Zeile{"alt", "", "", "", std::nullopt}});
    app.setKernKennung("nec2c");
    app.selbsttestStarten();
    QVERIFY(app.zeigeSelbsttest());
    QVERIFY(app.selbsttest().empty());
    QCOMPARE(app.selbsttestKern(), "NEC-2 (nec2c)");
    QSignalSpy zeilen(&app, &AppModell::selbsttestGeaendert);
    tor.oeffnen();  // this kernel runs in the test's process: its test goes on to its end
    QTRY_VERIFY_WITH_TIMEOUT(!app.selbsttestLaeuft(), 60000);
    QCOMPARE(kern->decks().size(), size_t(4));  // the four reference decks, once
    QCOMPARE(zeilen.count(), 1);                // nec2c's rows only
    QCOMPARE(app.selbsttest().size(), size_t(8));
    for (const auto& zeile : app.selbsttest())
      QVERIFY2(zeile.bestanden.value_or(false), zeile.pruefung.c_str());
  }
};

QTEST_MAIN(SelbsttestBlattTest)
#include "selbsttest_blatt_test.moc"
