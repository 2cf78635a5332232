// Derived values of the result records, computed the same way for every consumer.
#include "kern/ausgabe/ergebnis.hpp"

#include <cmath>
#include <limits>
#include <numbers>

namespace ferolith {

namespace {

// Degrees to radians, multiplying first so that 90° gives exactly the value of π/2 in doubles.
double bogenmass(double grad) { return grad * std::numbers::pi / 180; }

// |Z + r0| is never taken smaller than this: Z = −r0 (or a value that is not a number) would
// otherwise divide by zero.
constexpr double kleinsterNenner = 1e-12;

// Directions up to this zenith angle count as above ground; the margin absorbs the rounding of
// printed angles such as 90.00.
constexpr double horizontGrad = 90.0001;

// Directions of one conical cut share theta up to rounding.
constexpr double gleicherWinkel = 1e-6;

// nec2c's mark for "no value" is −999.99; the margin keeps other kernels' marks (−999, −1000)
// out as well.
constexpr double keinGewinn = -900;

}  // namespace

double Komplex::betrag() const { return std::hypot(re, im); }

Komplex reflexion(const Komplex& z, double z0) {
  // (a + jb) / (c + jd) with a = R − Z0, b = X, c = R + Z0, d = X.
  const double a = z.re - z0;
  const double c = z.re + z0;
  const double nenner = c * c + z.im * z.im;
  return {(a * c + z.im * z.im) / nenner, (z.im * c - a * z.im) / nenner};
}

double Komplex::phaseGrad() const { return std::atan2(im, re) * 180 / std::numbers::pi; }

std::pair<Punkt3, Punkt3> Segment::enden() const {
  const double a = bogenmass(alpha);
  const double b = bogenmass(beta);
  const Punkt3 achse{std::cos(a) * std::cos(b), std::cos(a) * std::sin(b), std::sin(a)};
  const double h = laenge * 0.5;
  return {Punkt3{x - h * achse[0], y - h * achse[1], z - h * achse[2]},
          Punkt3{x + h * achse[0], y + h * achse[1], z + h * achse[2]}};
}

bool Richtung::hatWert() const { return gesamt > keinGewinn; }

Richtung Richtung::normiert() const {
  if (theta >= 0 && theta <= 180) return *this;
  // fmod and the steps by 360 are exact, so a theta of −12.5 becomes 12.5 to the last bit and
  // directions of one cut keep sharing their theta.
  double t = std::fmod(theta, 360.0);
  if (t > 180) t -= 360;
  if (t < -180) t += 360;
  Richtung r = *this;
  if (t < 0) {
    r.theta = -t;
    r.phi = std::fmod(phi + 180, 360.0);
  } else {
    r.theta = t;  // a theta that is not a number stays one
  }
  return r;
}

double Richtung::erhebung() const { return 90 - normiert().theta; }

double Nahfeldpunkt::gesamt() const {
  double summe = 0;
  for (const double b : betrag) summe += b * b;
  return std::sqrt(summe);
}

double Nahfeldpunkt::effektiv() const { return gesamt() / std::numbers::sqrt2; }

std::optional<Quelle> FrequenzErgebnis::speisung() const {
  if (quellen.empty()) return std::nullopt;
  return quellen.front();
}

std::optional<int> FrequenzErgebnis::speiseSegment() const {
  if (speiseSegmentGeometrie) return speiseSegmentGeometrie;
  if (quellen.empty()) return std::nullopt;
  return quellen.front().segment;
}

double swr(const Komplex& impedanz, double r0) {
  const double zaehler = std::hypot(impedanz.re - r0, impedanz.im);
  double nenner = std::hypot(impedanz.re + r0, impedanz.im);
  if (!(nenner >= kleinsterNenner)) nenner = kleinsterNenner;
  const double gamma = zaehler / nenner;
  if (gamma >= 1) return std::numeric_limits<double>::infinity();
  return (1 + gamma) / (1 - gamma);
}

std::optional<double> FrequenzErgebnis::swr(double r0) const {
  if (!impedanz) return std::nullopt;
  return ferolith::swr(*impedanz, r0);
}

std::optional<Richtung> FrequenzErgebnis::maxGewinn() const {
  std::optional<Richtung> bester;
  for (const Richtung& roh : diagramm) {
    if (!roh.hatWert()) continue;
    const Richtung r = roh.normiert();
    // Over ground the lower half-space is the ground itself; a theta that is not a number
    // fails the comparison and drops out too.
    if (mitBoden && !(r.theta <= horizontGrad)) continue;
    if (!bester || r.gesamt > bester->gesamt) bester = r;
  }
  return bester;
}

std::optional<double> FrequenzErgebnis::vorRueck() const {
  const std::optional<Richtung> vorn = maxGewinn();
  if (!vorn) return std::nullopt;
  // fmod keeps the sign of the dividend: a maximum at phi = −270 looks back towards −90.
  const double rueckPhi = std::fmod(vorn->phi + 180, 360);
  std::optional<Richtung> hinten;
  double hintenAbstand = 0;
  for (const Richtung& roh : diagramm) {
    // The back direction lies in the maximum's own conical cut (same theta); a direction
    // without a value there is a gap, and the nearest one with a value stands in for it.
    if (!roh.hatWert()) continue;
    const Richtung r = roh.normiert();
    if (!(std::fabs(r.theta - vorn->theta) < gleicherWinkel)) continue;
    double d = std::fmod(r.phi - rueckPhi, 360);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    const double abstand = std::fabs(d);
    if (!hinten || abstand < hintenAbstand) {
      hinten = r;
      hintenAbstand = abstand;
    }
  }
  if (!hinten) return std::nullopt;
  return vorn->gesamt - hinten->gesamt;
}

}  // namespace ferolith
