#include "szene/szene.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ferolith {

namespace {

constexpr double kleinsterStrom = 1e-30;    // below this every current counts as zero
constexpr double kleinsteAusdehnung = 0.1;  // metres: a point-like model still gets a frame
constexpr double grau = 0.75;               // wires without currents
constexpr double hoeheGrenze = 89.5 * std::numbers::pi / 180;
// The camera looks from the first quadrant and from above: model direction (3, 4, 2)/√29.
const double startAzimut = std::atan2(4.0, 3.0);
const double startHoehe = std::asin(2 / std::sqrt(29.0));
// The user may come this close to the target or move this far away, as a share of the distance
// that frames the scene; the far plane lies at ten times that distance.
constexpr double naechsterAbstand = 0.02;
constexpr double weitesterAbstand = 5;

struct Rahmen {
  Punkt3 zentrum{};  // model coordinates
  double ausdehnung = kleinsteAusdehnung;
};

Rahmen rahmen(const std::vector<Segment>& segmente) {
  Punkt3 min{HUGE_VAL, HUGE_VAL, HUGE_VAL};
  Punkt3 max{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const Segment& segment : segmente) {
    const auto [a, b] = segment.enden();
    for (std::size_t k = 0; k < 3; ++k) {
      min[k] = std::min({min[k], a[k], b[k]});
      max[k] = std::max({max[k], a[k], b[k]});
    }
  }
  Rahmen r;
  double quadrat = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    r.zentrum[k] = (min[k] + max[k]) / 2;
    quadrat += (max[k] - min[k]) * (max[k] - min[k]);
  }
  r.ausdehnung = std::max(std::sqrt(quadrat), kleinsteAusdehnung);
  return r;
}

double groessterStrom(const std::vector<Segment>& segmente) {
  double imax = 0;
  for (const Segment& segment : segmente) imax = std::max(imax, segment.strom.betrag());
  return imax > kleinsterStrom ? imax : kleinsterStrom;
}

Farbwert mitAlpha(Farbwert farbe, double alpha) {
  farbe.a = alpha;
  return farbe;
}

std::optional<Zylinder> draht(const Segment& segment, double imax, double d, bool stromFarben,
                              bool animiert) {
  const auto [a, b] = segment.enden();
  const Vektor3 von = inSzene(a);
  const Vektor3 bis = inSzene(b);
  const Vektor3 strecke = bis - von;
  if (!(strecke.punkt(strecke) > 0)) return std::nullopt;
  const double s = segment.strom.betrag() / imax;
  Zylinder z;
  z.mitte = (von + bis) * 0.5;
  z.achse = strecke.einheit();
  z.laenge = strecke.laenge();
  z.radius = std::max(3 * segment.radius, 0.004 * d);
  z.farbe = stromFarben ? stromFarbe(s) : Farbwert{grau, grau, grau, 1};
  z.leuchten = mitAlpha(z.farbe, 0.4);
  if (animiert) z.animation = Stromschwingung{s, std::atan2(segment.strom.im, segment.strom.re)};
  return z;
}

std::optional<Kugel> speisepunkt(const FrequenzErgebnis& ergebnis, double d) {
  const std::optional<int> nummer = ergebnis.speiseSegment();
  if (!nummer) return std::nullopt;
  const auto gefunden = std::find_if(ergebnis.segmente.begin(), ergebnis.segmente.end(),
                                     [&](const Segment& s) { return s.nummer == *nummer; });
  if (gefunden == ergebnis.segmente.end()) return std::nullopt;
  return Kugel{inSzene({gefunden->x, gefunden->y, gefunden->z}), 0.015 * d, Systemfarbe::rot};
}

std::vector<Zylinder> achsen(const Vektor3& c, double d) {
  const double l = 0.3 * d;
  const std::pair<Punkt3, Farbwert> richtungen[] = {{{1, 0, 0}, Systemfarbe::rot},
                                                    {{0, 1, 0}, Systemfarbe::gruen},
                                                    {{0, 0, 1}, Systemfarbe::blau}};
  std::vector<Zylinder> ergebnis;
  for (const auto& [richtung, farbe] : richtungen) {
    Zylinder z;
    z.achse = inSzene(richtung);
    z.mitte = c + z.achse * (l / 2);
    z.laenge = l;
    z.radius = 0.003 * d;
    z.farbe = farbe;
    ergebnis.push_back(z);
  }
  return ergebnis;
}

Kamera startKamera(const Vektor3& c, double abstand) {
  Kamera k;
  k.ziel = c;
  k.abstand = abstand;
  k.azimut = startAzimut;
  k.hoehe = startHoehe;
  k.fern = 10 * abstand;
  k.nah = std::max(0.001 * abstand, 0.0001);
  return k;
}

}  // namespace

double Vektor3::laenge() const { return std::sqrt(punkt(*this)); }

Vektor3 Vektor3::einheit() const {
  const double l = laenge();
  return l > 0 ? *this * (1 / l) : *this;
}

Vektor3 inSzene(const Punkt3& p) { return {p[0], p[2], -p[1]}; }

Farbwert ausHsb(double farbton, double saettigung, double helligkeit, double alpha) {
  const double h = (farbton - std::floor(farbton)) * 6;
  const int sektor = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  const double v = helligkeit;
  const double p = v * (1 - saettigung);
  const double q = v * (1 - f * saettigung);
  const double t = v * (1 - (1 - f) * saettigung);
  switch (sektor) {
    case 0:
      return {v, t, p, alpha};
    case 1:
      return {q, v, p, alpha};
    case 2:
      return {p, v, t, alpha};
    case 3:
      return {p, q, v, alpha};
    case 4:
      return {t, p, v, alpha};
    default:
      return {v, p, q, alpha};
  }
}

Farbwert stromFarbe(double s) { return ausHsb(0.66 * (1 - s), 0.9, 1); }

Farbwert Stromschwingung::farbe(double t) const {
  const double v = s * std::cos(2 * std::numbers::pi * t + phase);
  if (v >= 0) return {1, 1 - v, 1 - v, 1};
  return {1 + v, 1 + v, 1, 1};
}

Vektor3 Kamera::position() const {
  const Vektor3 richtung{std::cos(hoehe) * std::cos(azimut), std::sin(hoehe),
                         -std::cos(hoehe) * std::sin(azimut)};
  return ziel + richtung * abstand;
}

Vektor3 Kamera::vorn() const { return (ziel - position()).einheit(); }

Vektor3 Kamera::rechts() const { return vorn().kreuz({0, 1, 0}).einheit(); }

Vektor3 Kamera::oben() const { return rechts().kreuz(vorn()); }

void Kamera::drehen(double dAzimut, double dHoehe) {
  azimut = std::remainder(azimut + dAzimut, 2 * std::numbers::pi);
  hoehe = std::clamp(hoehe + dHoehe, -hoeheGrenze, hoeheGrenze);
}

void Kamera::verschieben(double dxPixel, double dyPixel, double hoehePixel) {
  if (!(hoehePixel > 0)) return;
  const double proPixel =
      2 * abstand * std::tan(sichtwinkel / 2 * std::numbers::pi / 180) / hoehePixel;
  ziel = ziel - rechts() * (dxPixel * proPixel) + oben() * (dyPixel * proPixel);
}

void Kamera::zoomen(double faktor, double minimal, double maximal) {
  if (!(faktor > 0)) return;
  abstand = std::clamp(abstand * faktor, minimal, maximal);
}

double kameraAbstand(double r, Groesse groesse) {
  double t = 0.4142135623730951;
  if (groesse.hoehe > 0) t *= std::min(groesse.breite / groesse.hoehe, 1.0);
  return 1.1 * r / std::sin(std::atan(t));
}

Szene szeneBauen(const FrequenzErgebnis* ergebnis, const Schalter& schalter, Groesse groesse) {
  Szene szene;
  if (!ergebnis || ergebnis->segmente.empty()) return szene;
  const Rahmen r = rahmen(ergebnis->segmente);
  const double d = r.ausdehnung;
  const Vektor3 c = inSzene(r.zentrum);
  szene.zentrum = c;
  szene.ausdehnung = d;

  const bool stromFarben = schalter.zeigeStrom && ergebnis->stroemeGeliefert;
  szene.animiert = stromFarben && schalter.animieren;
  const double imax = groessterStrom(ergebnis->segmente);
  for (const Segment& segment : ergebnis->segmente) {
    if (auto z = draht(segment, imax, d, stromFarben, szene.animiert)) {
      szene.draehte.push_back(*z);
    }
  }
  szene.speisung = speisepunkt(*ergebnis, d);
  if (schalter.mitBoden) {
    szene.boden = Bodenflaeche{inSzene({r.zentrum[0], r.zentrum[1], 0}), 2.5 * d,
                               Farbwert{0.15, 0.25, 0.15, 0.6}};
  }
  if (schalter.zeigeDiagramm) {
    szene.diagramm = diagrammKnoten(*ergebnis, 0.8 * d);
    if (szene.diagramm) szene.diagramm->verschiebung = c;
  }
  szene.achsen = achsen(c, d);

  double rahmenRadius = szene.diagramm ? 0.8 * d : 0.5 * d;
  if (schalter.mitBoden) rahmenRadius = std::max(rahmenRadius, 0.9 * d);
  szene.kamera = startKamera(c, kameraAbstand(rahmenRadius, groesse));
  return szene;
}

bool Szenenkoordinator::aktualisieren(const FrequenzErgebnis* ergebnis, const Schalter& schalter,
                                      Groesse groesse, double jetzt,
                                      std::optional<Ergebnismarke> marke) {
  const auto gleichesErgebnis = [&] {
    if (marke && letzter_->marke) return *marke == *letzter_->marke;
    return ergebnis ? letzter_->ergebnis && *letzter_->ergebnis == *ergebnis : !letzter_->ergebnis;
  };
  if (letzter_ && letzter_->schalter == schalter && letzter_->groesse == groesse &&
      gleichesErgebnis()) {
    return false;
  }
  // The inputs may point into the last state: copied first, then built from the copy.
  letzter_ = Stand{ergebnis ? std::optional(*ergebnis) : std::nullopt, schalter, groesse, marke};
  szene_ = szeneBauen(letzter_->ergebnis ? &*letzter_->ergebnis : nullptr, letzter_->schalter,
                      letzter_->groesse);
  blick_ = szene_.kamera;
  animationsStart_ = jetzt;
  return true;
}

void Szenenkoordinator::drehen(double dAzimut, double dHoehe) {
  if (blick_) blick_->drehen(dAzimut, dHoehe);
}

void Szenenkoordinator::verschieben(double dxPixel, double dyPixel) {
  if (blick_ && letzter_) blick_->verschieben(dxPixel, dyPixel, letzter_->groesse.hoehe);
}

void Szenenkoordinator::zoomen(double faktor) {
  if (!blick_ || !szene_.kamera) return;
  const double start = szene_.kamera->abstand;
  blick_->zoomen(faktor, naechsterAbstand * start, weitesterAbstand * start);
}

double Szenenkoordinator::animationsZeit(double jetzt) const {
  const double t = jetzt - animationsStart_;
  return t - std::floor(t);
}

}  // namespace ferolith
