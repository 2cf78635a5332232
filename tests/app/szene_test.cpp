// The 3D scene as data: what a result and the view's switches put into it, the pattern mesh,
// the camera that frames it, and when the scene is rebuilt.
#include "szene/szene.hpp"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "kern/lauf/nec2c_kern.hpp"
#include "nec2c_yagi.hpp"

using namespace ferolith;

namespace {

constexpr double pi = std::numbers::pi;

// A segment from a to b (model coordinates) with its current.
Segment segment(int nummer, Punkt3 a, Punkt3 b, Komplex strom = {}, double radius = 0.001) {
  Segment s;
  s.nummer = nummer;
  s.x = (a[0] + b[0]) / 2;
  s.y = (a[1] + b[1]) / 2;
  s.z = (a[2] + b[2]) / 2;
  const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
  s.laenge = std::sqrt(dx * dx + dy * dy + dz * dz);
  s.alpha = std::atan2(dz, std::hypot(dx, dy)) * 180 / pi;
  s.beta = std::atan2(dy, dx) * 180 / pi;
  s.radius = radius;
  s.strom = strom;
  return s;
}

// A horizontal dipole of three segments along y at height 5 m, fed in the middle.
FrequenzErgebnis dipol(bool mitStroemen = true) {
  FrequenzErgebnis e;
  e.segmente = {segment(1, {0, -1.5, 5}, {0, -0.5, 5}, {0.002, 0.001}),
                segment(2, {0, -0.5, 5}, {0, 0.5, 5}, {0.008, -0.006}),
                segment(3, {0, 0.5, 5}, {0, 1.5, 5}, {0.001, 0.002})};
  e.stroemeGeliefert = mitStroemen;
  if (!mitStroemen) {
    for (Segment& s : e.segmente) s.strom = {};
  }
  Quelle q;
  q.segment = 2;
  e.quellen = {q};
  return e;
}

// A full grid of directions, gain g(θ, φ) in dBi.
std::vector<Richtung> raster(const std::vector<double>& thetas, const std::vector<double>& phis,
                             double (*g)(double, double)) {
  std::vector<Richtung> r;
  for (double t : thetas) {
    for (double p : phis) r.push_back({t, p, 0, 0, g(t, p)});
  }
  return r;
}

std::vector<double> schritte(double von, double bis, double schritt) {
  std::vector<double> w;
  for (double x = von; x <= bis + 1e-9; x += schritt) w.push_back(x);
  return w;
}

double eben(double, double) { return 2.0; }
double keule(double t, double p) { return 5 - 0.1 * std::abs(t - 90) - 0.05 * std::abs(p - 180); }

Vektor3 ecke(const Diagrammnetz& n, std::size_t e) {
  return {n.positionen[3 * e], n.positionen[3 * e + 1], n.positionen[3 * e + 2]};
}
Farbwert eckenFarbe(const Diagrammnetz& n, std::size_t e) {
  return {n.farben[4 * e], n.farben[4 * e + 1], n.farben[4 * e + 2], n.farben[4 * e + 3]};
}

bool nahe(const Farbwert& a, const Farbwert& b, double tol = 1e-6) {
  return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol &&
         std::abs(a.a - b.a) < tol;
}
bool nahe(const Vektor3& a, const Vektor3& b, double tol = 1e-9) { return (a - b).laenge() < tol; }

}  // namespace

class SzeneTest : public QObject {
  Q_OBJECT

 private slots:
  void netzGroesse_data() {
    QTest::addColumn<std::vector<Richtung>>("diagramm");
    QTest::addColumn<int>("ecken");  // −1: no mesh
    QTest::addColumn<int>("indizes");

    const auto halbkugel = raster(schritte(0, 90, 5), schritte(0, 360, 5), eben);
    QTest::newRow("Halbkugel 19 x 73") << halbkugel << 1387 << 7776;
    QTest::newRow("phi bis 355 bleibt offen")
        << raster(schritte(0, 90, 5), schritte(0, 355, 5), eben) << 19 * 72 << 6 * 18 * 71;
    QTest::newRow("ein theta-Schnitt") << raster({90}, schritte(0, 360, 5), eben) << -1 << 0;
    QTest::newRow("zwei phi-Werte") << raster(schritte(0, 90, 5), {0, 90}, eben) << -1 << 0;

    // 4 × 4 = 16 valid directions are too few, a 17th valid one makes a mesh.
    auto sechzehn = raster({0, 30, 60, 90}, {0, 90, 180, 270}, eben);
    sechzehn.push_back({45, 45, 0, 0, -999.99});
    QTest::newRow("16 gueltige") << sechzehn << -1 << 0;
    auto siebzehn = sechzehn;
    siebzehn.back().gesamt = 1.0;
    QTest::newRow("17 gueltige") << siebzehn << 5 * 5 << 6 * 4 * 4;
  }

  void netzGroesse() {
    QFETCH(std::vector<Richtung>, diagramm);
    QFETCH(int, ecken);
    QFETCH(int, indizes);
    FrequenzErgebnis e;
    e.diagramm = diagramm;
    const auto netz = diagrammKnoten(e, 2.0);
    QCOMPARE(netz.has_value(), ecken >= 0);
    if (!netz) return;
    QCOMPARE(int(netz->eckenzahl()), ecken);
    QCOMPARE(int(netz->farben.size()), 4 * ecken);
    QCOMPARE(int(netz->indizes.size()), indizes);
    for (const auto i : netz->indizes) QVERIFY(i >= 0 && i < ecken);
  }

  // The Yagi as nec2c computes it: its pattern over the upper half space is a 19 × 73 grid.
  void netzDesYagi() {
    const auto netz = diagrammKnoten(nec2cYagi(), 1.0);
    QVERIFY(netz);
    QCOMPARE(int(netz->eckenzahl()), 1387);
    QCOMPARE(int(netz->indizes.size()), 7776);
  }

  void maximumUndSkala() {
    FrequenzErgebnis e;
    e.diagramm = raster(schritte(0, 180, 10), schritte(0, 350, 10), keule);
    // The maximum (θ 90, φ 180, 5 dBi) lies at the full radius and is red.
    const double radius = 3.0;
    auto netz = diagrammKnoten(e, radius);
    QVERIFY(netz);
    const std::size_t nPhi = 36;
    const std::size_t maxEcke = 9 * nPhi + 18;
    QVERIFY(nahe(ecke(*netz, maxEcke), {-radius, 0, 0}, 1e-5));
    QVERIFY(nahe(eckenFarbe(*netz, maxEcke), {1, 0.15, 0.15, 0.55}));
    // θ 0 lies 9 dB below the maximum at φ 180: 21/30 of the radius, straight up.
    QVERIFY(nahe(ecke(*netz, 18), {0, radius * 0.7, 0}, 1e-5));

    // A direction given once more exactly 30 dB below the maximum: the later value decides, and
    // its vertex collapses to the centre with hue 0.66.
    e.diagramm.push_back({90, 0, 0, 0, 5 - 30});
    netz = diagrammKnoten(e, radius);
    QVERIFY(nahe(ecke(*netz, 9 * nPhi), {0, 0, 0}, 1e-6));
    QVERIFY(nahe(eckenFarbe(*netz, 9 * nPhi), ausHsb(0.66, 0.85, 1, 0.55), 1e-6));
    QCOMPARE(netz->deckkraft, 0.55);

    // The maximum given once more 3 dB lower moves its vertex in to 27/30 of the radius, while
    // the scale still counts from the largest value of all: θ 0 stays where it was.
    e.diagramm.push_back({90, 180, 0, 0, 2});
    netz = diagrammKnoten(e, radius);
    QVERIFY(nahe(ecke(*netz, maxEcke), {-radius * 0.9, 0, 0}, 1e-5));
    QVERIFY(nahe(ecke(*netz, 18), {0, radius * 0.7, 0}, 1e-5));
  }

  // A pattern that nec2c computes from theta −90° to 90° all round: the surface reaches out
  // farthest in the direction that the figures and the polar titles name as the maximum
  // (θ 20°, φ 180°, listed by nec2c as θ −20°, φ 0°), in the scene's axes (x, z, −y).
  void netzZeigtZumGenanntenMaximum() {
    const FrequenzErgebnis e = Nec2cKern(FEROLITH_NEC2C)
                                   .rechnen(zweiDipole("14.2", "RP 0 37 24 1000 -90 0 5 15").deck())
                                   .frequenzen.at(0);
    const auto maximum = e.maxGewinn();
    QVERIFY(maximum);
    QCOMPARE(maximum->theta, 20.0);
    QCOMPARE(maximum->phi, 180.0);
    const auto netz = diagrammKnoten(e, 1.0);
    QVERIFY(netz);
    std::size_t weiteste = 0;
    for (std::size_t i = 0; i < netz->eckenzahl(); ++i) {
      if (ecke(*netz, i).laenge() > ecke(*netz, weiteste).laenge()) weiteste = i;
    }
    const double t = maximum->theta * pi / 180, p = maximum->phi * pi / 180;
    const Vektor3 richtung{std::sin(t) * std::cos(p), std::cos(t), -std::sin(t) * std::sin(p)};
    QVERIFY(nahe(ecke(*netz, weiteste), richtung, 1e-5));
  }

  // Directions without a value (−999.99) stay in the grid at the centre, so the triangles keep
  // their places; the grid's axes come from the valid directions only.
  void ohneWertZurMitte() {
    FrequenzErgebnis e;
    e.diagramm = raster(schritte(0, 180, 10), schritte(0, 360, 10), eben);
    for (Richtung& r : e.diagramm) {
      if (r.theta > 90 && r.phi != 0) r.gesamt = -999.99;
    }
    auto netz = diagrammKnoten(e, 1.0);
    QVERIFY(netz);
    QCOMPARE(int(netz->eckenzahl()), 19 * 37);
    QCOMPARE(int(netz->indizes.size()), 6 * 18 * 36);
    for (std::size_t i = 10; i < 19; ++i) {
      QVERIFY(!nahe(ecke(*netz, i * 37), {0, 0, 0}));
      for (std::size_t j = 1; j < 37; ++j) QVERIFY(nahe(ecke(*netz, i * 37 + j), {0, 0, 0}));
    }
    QVERIFY(nahe(ecke(*netz, 0), {0, 1, 0}, 1e-6));  // straight up at the full radius

    for (Richtung& r : e.diagramm) {
      if (r.theta > 90) r.gesamt = -999.99;
    }
    netz = diagrammKnoten(e, 1.0);
    QCOMPARE(int(netz->eckenzahl()), 10 * 37);
  }

  // Real nec2c output over real ground: on the horizon every direction is −999.99. With only
  // that row there is nothing to draw; above it the valid rows make the grid.
  void netzOhneRichtungenOhneWert() {
    QVERIFY(!diagrammKnoten(nec2cMonopolAufErde(90), 1.0));
    const FrequenzErgebnis gemischt = nec2cMonopolAufErde(75);
    QCOMPARE(int(gemischt.diagramm.size()), 32);
    const auto netz = diagrammKnoten(gemischt, 2.0);
    QVERIFY(netz);
    QCOMPARE(int(netz->eckenzahl()), 3 * 8);  // theta 75, 80, 85 at eight azimuths
    // The maximum among the valid directions reaches the full radius.
    double weitester = 0;
    for (std::size_t i = 0; i < netz->eckenzahl(); ++i) {
      const Vektor3 p = ecke(*netz, i);
      weitester = std::max(weitester, std::hypot(p.x, p.y, p.z));
    }
    QVERIFY(std::fabs(weitester - 2.0) < 1e-5);
  }

  void farbrampe() {
    QVERIFY(nahe(stromFarbe(1), {1, 0.1, 0.1, 1}));
    QVERIFY(nahe(stromFarbe(0), ausHsb(0.66, 0.9, 1)));
    QVERIFY(nahe(ausHsb(0.66, 1, 1), {0, 0.04, 1, 1}, 1e-9));
    QVERIFY(nahe(ausHsb(1.0 / 3, 1, 1), {0, 1, 0, 1}, 1e-9));
  }

  void kameraAbstandDerAnsicht_data() {
    QTest::addColumn<double>("breite");
    QTest::addColumn<double>("hoehe");
    QTest::addColumn<double>("halbwinkelTangens");
    const double t = std::tan(22.5 * pi / 180);
    QTest::newRow("1000 x 500") << 1000.0 << 500.0 << t;
    QTest::newRow("500 x 1000") << 500.0 << 1000.0 << t / 2;
    QTest::newRow("vor dem ersten Layout") << 0.0 << 0.0 << t;
  }

  void kameraAbstandDerAnsicht() {
    QFETCH(double, breite);
    QFETCH(double, hoehe);
    QFETCH(double, halbwinkelTangens);
    const double r = 2.5;
    const double erwartet =
        1.1 * r * std::sqrt(1 + halbwinkelTangens * halbwinkelTangens) / halbwinkelTangens;
    QVERIFY(std::abs(kameraAbstand(r, {breite, hoehe}) - erwartet) < 1e-9 * erwartet);
  }

  // The camera frames the dipole from +x, +y and above; its extent is the box diagonal, 3 m.
  void kameraDerSzene() {
    const FrequenzErgebnis e = dipol();
    const Szene ohne = szeneBauen(&e, {}, {1000, 500});
    QCOMPARE(ohne.ausdehnung, 3.0);
    QVERIFY(nahe(ohne.zentrum, {0, 5, 0}));
    QVERIFY(ohne.kamera);
    const Kamera& k = *ohne.kamera;
    const double d = kameraAbstand(0.5 * 3, {1000, 500});
    QVERIFY(std::abs(k.abstand - d) < 1e-12);
    const double w = std::sqrt(29.0);
    QVERIFY(nahe(k.position(), Vektor3{0, 5, 0} + inSzene({3 / w, 4 / w, 2 / w}) * d, 1e-9));
    QVERIFY(nahe(k.vorn(), inSzene({-3 / w, -4 / w, -2 / w}), 1e-12));
    QCOMPARE(k.fern, 10 * d);
    QCOMPARE(k.nah, 0.001 * d);
    QCOMPARE(k.sichtwinkel, 45.0);

    // A ground widens the frame to 0.9 of the extent, a pattern to 0.8.
    const Szene boden = szeneBauen(&e, {.mitBoden = true}, {1000, 500});
    QVERIFY(std::abs(boden.kamera->abstand - kameraAbstand(0.9 * 3, {1000, 500})) < 1e-12);
    FrequenzErgebnis mitDiagramm = e;
    mitDiagramm.diagramm = raster(schritte(0, 180, 10), schritte(0, 360, 10), keule);
    const Szene diagramm = szeneBauen(&mitDiagramm, {.zeigeDiagramm = true}, {1000, 500});
    QVERIFY(diagramm.diagramm);
    QVERIFY(nahe(diagramm.diagramm->verschiebung, {0, 5, 0}));
    QVERIFY(std::abs(diagramm.kamera->abstand - kameraAbstand(0.8 * 3, {1000, 500})) < 1e-12);

    // A pattern too sparse for a mesh frames the scene as without one.
    mitDiagramm.diagramm.resize(16);
    const Szene duenn = szeneBauen(&mitDiagramm, {.zeigeDiagramm = true}, {1000, 500});
    QVERIFY(!duenn.diagramm);
    QCOMPARE(duenn.kamera->abstand, ohne.kamera->abstand);
  }

  void draehteMitStroemen() {
    const FrequenzErgebnis e = dipol();
    const Szene szene = szeneBauen(&e, {.zeigeStrom = true, .animieren = true}, {800, 600});
    QCOMPARE(int(szene.draehte.size()), 3);
    const Zylinder& mitte = szene.draehte[1];
    QVERIFY(nahe(mitte.mitte, {0, 5, 0}));
    QVERIFY(nahe(mitte.achse, {0, 0, -1}));  // model +y is scene −z
    QVERIFY(std::abs(mitte.laenge - 1) < 1e-12);
    QCOMPARE(mitte.radius, 0.004 * 3);  // 3 × 1 mm is thinner than 0.4 % of the extent
    QVERIFY(nahe(mitte.farbe, stromFarbe(1)));
    QVERIFY(nahe(mitte.leuchten, {1, 0.1, 0.1, 0.4}));
    const double s = std::hypot(0.002, 0.001) / 0.01;
    QVERIFY(nahe(szene.draehte[0].farbe, stromFarbe(s)));
    QVERIFY(szene.animiert);
    QVERIFY(mitte.animation);
    QCOMPARE(mitte.animation->s, 1.0);
    QCOMPARE(mitte.animation->phase, std::atan2(-0.006, 0.008));

    QVERIFY(szene.speisung);
    QVERIFY(nahe(szene.speisung->mitte, {0, 5, 0}));
    QCOMPARE(szene.speisung->radius, 0.015 * 3);
    QCOMPARE(szene.speisung->farbe, Systemfarbe::rot);

    QCOMPARE(int(szene.achsen.size()), 3);
    const Vektor3 richtungen[] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    const Farbwert farben[] = {Systemfarbe::rot, Systemfarbe::gruen, Systemfarbe::blau};
    for (int i = 0; i < 3; ++i) {
      const Zylinder& achse = szene.achsen[i];
      QVERIFY(nahe(achse.achse, richtungen[i]));
      QVERIFY(nahe(achse.mitte, Vektor3{0, 5, 0} + richtungen[i] * 0.45));
      QCOMPARE(achse.laenge, 0.9);
      QCOMPARE(achse.radius, 0.009);
      QCOMPARE(achse.farbe, farben[i]);
    }
    QVERIFY(!szene.boden);
    QVERIFY(!szene.diagramm);
  }

  // Without currents from the kernel, or with the switch off, the wires are grey and nothing
  // swings, whatever the animation switch says.
  void grauOhneStroeme_data() {
    QTest::addColumn<bool>("geliefert");
    QTest::addColumn<bool>("zeigeStrom");
    QTest::newRow("Kern ohne Stroeme") << false << true;
    QTest::newRow("Schalter aus") << true << false;
  }

  void grauOhneStroeme() {
    QFETCH(bool, geliefert);
    QFETCH(bool, zeigeStrom);
    const FrequenzErgebnis e = dipol(geliefert);
    const Szene szene = szeneBauen(&e, {.zeigeStrom = zeigeStrom, .animieren = true}, {800, 600});
    QVERIFY(!szene.animiert);
    for (const Zylinder& z : szene.draehte) {
      QCOMPARE(z.farbe, (Farbwert{0.75, 0.75, 0.75, 1}));
      QVERIFY(!z.animation);
    }
  }

  void alleStroemeNull() {
    FrequenzErgebnis e = dipol();
    for (Segment& s : e.segmente) s.strom = {};
    const Szene szene = szeneBauen(&e, {.zeigeStrom = true, .animieren = true}, {800, 600});
    for (const Zylinder& z : szene.draehte) {
      QVERIFY(nahe(z.farbe, stromFarbe(0)));
      for (double t : {0.0, 0.3, 0.7}) QCOMPARE(z.animation->farbe(t), (Farbwert{1, 1, 1, 1}));
    }
  }

  // The instantaneous current Re(I·e^{jωt}): red at the positive peak, blue at the negative
  // one, white in between, each segment at its own phase.
  void animationsFarbe() {
    const Stromschwingung voll{1, 0};
    QVERIFY(nahe(voll.farbe(0), {1, 0, 0, 1}));
    QVERIFY(nahe(voll.farbe(0.5), {0, 0, 1, 1}));
    QVERIFY(nahe(voll.farbe(0.25), {1, 1, 1, 1}));
    const Stromschwingung spaeter{0.5, -pi / 2};
    QVERIFY(nahe(spaeter.farbe(0), {1, 1, 1, 1}));
    QVERIFY(nahe(spaeter.farbe(0.25), {1, 0.5, 0.5, 1}));
  }

  void punktfoermigesModell() {
    FrequenzErgebnis e;
    e.segmente = {segment(7, {1, 2, 3}, {1, 2, 3}, {1, 0})};
    e.quellen = {Quelle{0, 7, {}, {}, {}}};
    e.stroemeGeliefert = true;
    const Szene szene = szeneBauen(&e, {.zeigeStrom = true}, {800, 600});
    QCOMPARE(szene.ausdehnung, 0.1);
    QVERIFY(szene.draehte.empty());
    QCOMPARE(int(szene.achsen.size()), 3);
    QVERIFY(szene.kamera);
    QVERIFY(szene.speisung);
    QVERIFY(nahe(szene.speisung->mitte, {1, 3, -2}));

    e.quellen.clear();
    QVERIFY(!szeneBauen(&e, {}, {800, 600}).speisung);
    e.quellen = {Quelle{0, 8, {}, {}, {}}};  // a number no segment carries
    QVERIFY(!szeneBauen(&e, {}, {800, 600}).speisung);
  }

  void senkrechterDrahtOhneRadius() {
    FrequenzErgebnis e;
    e.segmente = {segment(1, {0, 0, 0}, {0, 0, 2}, {}, 0)};
    const Szene szene = szeneBauen(&e, {}, {800, 600});
    QCOMPARE(int(szene.draehte.size()), 1);
    QVERIFY(nahe(szene.draehte[0].achse, {0, 1, 0}));
    QCOMPARE(szene.draehte[0].radius, 0.004 * 2);
  }

  void bodenflaeche() {
    FrequenzErgebnis e;
    e.segmente = {segment(1, {2, 4, 1}, {4, 4, 1})};
    const Szene szene = szeneBauen(&e, {.mitBoden = true}, {800, 600});
    QVERIFY(szene.boden);
    QVERIFY(nahe(szene.boden->mitte, {3, 0, -4}));
    QCOMPARE(szene.boden->seite, 2.5 * 2);
    QCOMPARE(szene.boden->farbe, (Farbwert{0.15, 0.25, 0.15, 0.6}));
  }

  void leereSzene() {
    FrequenzErgebnis ohneSegmente;
    ohneSegmente.diagramm = raster(schritte(0, 90, 5), schritte(0, 360, 5), eben);
    for (const FrequenzErgebnis* e : {static_cast<const FrequenzErgebnis*>(nullptr),
                                      static_cast<const FrequenzErgebnis*>(&ohneSegmente)}) {
      const Szene szene = szeneBauen(e, {true, true, true, true}, {800, 600});
      QCOMPARE(szene, Szene{});
      QVERIFY(!szene.kamera);
    }
  }

  // An equal update keeps everything, the user's camera and the animation's clock included; a
  // changed input or size rebuilds and puts the camera back.
  void neubauNurBeiAenderung() {
    const FrequenzErgebnis e = dipol();
    const Schalter schalter{.zeigeStrom = true, .animieren = true};
    Szenenkoordinator k;
    QVERIFY(k.aktualisieren(&e, schalter, {800, 600}, 10.0));
    const Kamera start = *k.blick();
    k.drehen(0.3, 0.2);
    k.zoomen(0.5);
    k.verschieben(40, -25);
    const Kamera bewegt = *k.blick();
    QVERIFY(!(bewegt == start));
    const Szene vorher = k.szene();
    const double phase = k.animationsZeit(12.25);

    const FrequenzErgebnis kopie = e;
    QVERIFY(!k.aktualisieren(&kopie, schalter, {800, 600}, 12.0));
    QCOMPARE(k.szene(), vorher);
    QCOMPARE(*k.blick(), bewegt);
    QCOMPARE(k.animationsZeit(12.25), phase);
    QCOMPARE(phase, 0.25);

    QVERIFY(k.aktualisieren(&kopie, schalter, {801, 600}, 13.5));
    QCOMPARE(*k.blick(), *k.szene().kamera);
    QVERIFY(std::abs(k.blick()->abstand - kameraAbstand(1.5, {801, 600})) < 1e-12);
    QCOMPARE(k.animationsZeit(13.75), 0.25);

    FrequenzErgebnis anders = e;
    anders.segmente[0].strom.re += 1e-9;
    QVERIFY(k.aktualisieren(&anders, schalter, {801, 600}, 14.0));
    QVERIFY(k.aktualisieren(&anders, {.zeigeStrom = true}, {801, 600}, 14.0));
    QVERIFY(!k.szene().animiert);
    QVERIFY(k.aktualisieren(nullptr, {.zeigeStrom = true}, {801, 600}, 14.0));
    QVERIFY(!k.blick());
    QVERIFY(!k.aktualisieren(nullptr, {.zeigeStrom = true}, {801, 600}, 15.0));
  }

  // With marks, equal marks keep the scene even for a result that never equals itself (a NaN
  // current), and a new mark or frequency rebuilds; without a mark on both sides the results
  // are compared as before.
  void markeStattErgebnis() {
    FrequenzErgebnis e = dipol();
    e.segmente[0].strom.re = std::nan("");
    QVERIFY(!(e == e));
    const Schalter schalter{.zeigeStrom = true};
    Szenenkoordinator k;
    QVERIFY(k.aktualisieren(&e, schalter, {800, 600}, 0, Ergebnismarke{7, 0}));
    k.drehen(0.3, 0.2);
    const Kamera bewegt = *k.blick();
    QVERIFY(!k.aktualisieren(&e, schalter, {800, 600}, 1, Ergebnismarke{7, 0}));
    QCOMPARE(*k.blick(), bewegt);
    QVERIFY(k.aktualisieren(&e, schalter, {800, 600}, 2, Ergebnismarke{8, 0}));
    QVERIFY(k.aktualisieren(&e, schalter, {800, 600}, 3, Ergebnismarke{8, 1}));
    QVERIFY(k.aktualisieren(&e, schalter, {800, 600}, 4));
  }

  // The first update builds even an empty scene, a 0 × 0 view before the first layout included.
  void ersteAktualisierungBaut() {
    Szenenkoordinator k;
    QVERIFY(!k.letzter());
    QVERIFY(k.aktualisieren(nullptr, {}, {0, 0}, 0));
    QVERIFY(k.letzter());
    QVERIFY(!k.blick());
  }

  void kameraBewegen() {
    Kamera k;
    k.ziel = {1, 2, 3};
    k.abstand = 10;
    k.azimut = 0.5;
    k.hoehe = 0.3;
    // Orbiting keeps target and distance; the elevation stops short of the pole.
    k.drehen(0.4, 5);
    QVERIFY(nahe(k.ziel, {1, 2, 3}));
    QVERIFY(std::abs((k.position() - k.ziel).laenge() - 10) < 1e-9);
    QVERIFY(k.hoehe < pi / 2 && k.hoehe > 1.55);
    QVERIFY(std::abs(k.rechts().laenge() - 1) < 1e-9);

    // Panning by the view's height moves the target by the height seen at its distance.
    Kamera p;
    p.abstand = 4;
    const Vektor3 oben = p.oben();
    p.verschieben(0, -500, 500);
    const double sicht = 2 * 4 * std::tan(22.5 * pi / 180);
    QVERIFY(nahe(p.ziel, oben * -sicht, 1e-9));

    Kamera z;
    z.abstand = 4;
    z.zoomen(0.5, 1, 20);
    QCOMPARE(z.abstand, 2.0);
    z.zoomen(0.1, 1, 20);
    QCOMPARE(z.abstand, 1.0);
  }
};

QTEST_MAIN(SzeneTest)
#include "szene_test.moc"
