// The loss-free test deck and the average gain of a pattern.
#include "kern/analysen/guetetest.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace ferolith::Guetetest {

namespace {

// Where the antenna stands: on a ground it touches (A: perfect ground, upper hemisphere), above
// a ground it does not touch (B: computed in free space), or in free space (C).
enum class Fall { aufBoden, ueberBoden, freierRaum };

// Card fields are compared as their formula text, never evaluated.
bool erstesGanzesIst(const Karte& karte, const char* text) {
  return !karte.ganz.empty() && karte.ganz.front() == text;
}

bool hatBoden(const std::vector<Karte>& karten) {
  return std::any_of(karten.begin(), karten.end(), [](const Karte& karte) {
    if (karte.typ == "GN") return !erstesGanzesIst(karte, "-1");
    // A GE card without fields means "0": no ground.
    if (karte.typ == "GE") return !karte.ganz.empty() && karte.ganz.front() != "0";
    return false;
  });
}

bool beruehrtBoden(const Segment& s) {
  const auto [anfang, ende] = s.enden();
  const double schwelle = 0.01 * s.laenge >= 1e-6 ? 0.01 * s.laenge : 1e-6;
  return std::min(anfang[2], ende[2]) < schwelle;
}

bool beruehrt(const std::vector<Karte>& karten,
              const std::optional<std::vector<Segment>>& segmente) {
  if (segmente) return std::any_of(segmente->begin(), segmente->end(), beruehrtBoden);
  return std::any_of(karten.begin(), karten.end(), [](const Karte& karte) {
    return karte.typ == "GE" && !karte.ganz.empty() && karte.ganz.front() != "0";
  });
}

Fall fallVon(const std::vector<Karte>& karten,
             const std::optional<std::vector<Segment>>& segmente) {
  if (!hatBoden(karten)) return Fall::freierRaum;
  return beruehrt(karten, segmente) ? Fall::aufBoden : Fall::ueberBoden;
}

void entferne(std::vector<Karte>& karten, std::initializer_list<std::string_view> typen) {
  std::erase_if(karten, [&](const Karte& karte) {
    return std::find(typen.begin(), typen.end(), karte.typ) != typen.end();
  });
}

// No wire conductivity (LD 5) and no load resistance: the copy must not lose power.
void verlustfrei(std::vector<Karte>& karten) {
  std::erase_if(
      karten, [](const Karte& karte) { return karte.typ == "LD" && erstesGanzesIst(karte, "5"); });
  for (Karte& karte : karten) {
    if (karte.typ != "LD") continue;
    if (karte.reell.empty())
      karte.reell = {"0"};
    else
      karte.reell.front() = std::string("0");
  }
}

void perfekterBoden(std::vector<Karte>& karten) {
  entferne(karten, {"GN"});
  const auto ge = std::find_if(karten.begin(), karten.end(),
                               [](const Karte& karte) { return karte.typ == "GE"; });
  const auto stelle = ge != karten.end() ? ge + 1 : karten.begin() + (karten.empty() ? 0 : 1);
  karten.insert(stelle, Karte("GN", {"1", "0", "0", "0"}, {}, ""));
}

void freierRaum(std::vector<Karte>& karten) {
  entferne(karten, {"GN"});
  for (Karte& karte : karten)
    if (karte.typ == "GE") karte.ganz = {"0"};
}

}  // namespace

Modell modell(const Modell& vorlage, double mhz,
              const std::optional<std::vector<Segment>>& segmente) {
  const Fall fall = fallVon(vorlage.karten, segmente);
  std::vector<Karte> karten = vorlage.karten;
  if (fall == Fall::ueberBoden) freierRaum(karten);
  entferne(karten, {"RP", "NE", "NH", "XQ", "FR", "EN"});
  verlustfrei(karten);
  if (fall == Fall::aufBoden) perfekterBoden(karten);
  // Theta in 5° steps to the horizon over ground, to the nadir otherwise; phi 0° to 355°.
  const std::string thetas = fall == Fall::aufBoden ? "19" : "37";
  karten.push_back(Karte("FR", {"0", "1", "0", "0"}, {Modell::zahl(mhz), "0"}, ""));
  karten.push_back(Karte("RP", {"0", thetas, "72", "1000"}, {"0", "0", "5", "5"}, ""));
  karten.push_back(Karte("EN", {}, {}, ""));
  Modell kopie = vorlage;
  kopie.karten = std::move(karten);
  return kopie;
}

std::string deck(const Modell& vorlage, double mhz,
                 const std::optional<std::vector<Segment>>& segmente) {
  return modell(vorlage, mhz, segmente).deck({}, std::nullopt, false);
}

std::optional<double> mittlererGewinn(const std::vector<Richtung>& diagramm) {
  std::set<double> thetas, phis;
  for (const Richtung& r : diagramm) {
    // An angle that is not a number belongs to no grid (and would break the ordering).
    if (std::isnan(r.theta) || std::isnan(r.phi)) return std::nullopt;
    thetas.insert(r.theta);
    phis.insert(r.phi);
  }
  if (thetas.size() < 3 || phis.size() < 3) return std::nullopt;
  const double phiSchritt = (*phis.rbegin() - *phis.begin()) / static_cast<double>(phis.size() - 1);
  // The phi circle must close; a grid that repeats 0° as 360° counts that direction twice.
  if (!(std::abs(*phis.rbegin() + phiSchritt - *phis.begin() - 360) < 1e-6)) return std::nullopt;
  const double thetaErster = *thetas.begin(), thetaLetzter = *thetas.rbegin();
  const double thetaSchritt = (thetaLetzter - thetaErster) / static_cast<double>(thetas.size() - 1);
  const double dPhi = phiSchritt * M_PI / 180, dTheta = thetaSchritt * M_PI / 180;
  double summe = 0;
  for (const Richtung& r : diagramm) {
    // The first and last theta rows cover half a step each (trapezoidal rule).
    const double gewicht = r.theta == thetaErster || r.theta == thetaLetzter ? 0.5 : 1;
    const double gewinn = r.hatWert() ? std::pow(10.0, r.gesamt / 10) : 0;
    summe += dPhi * (dTheta * (std::sin(r.theta * M_PI / 180) * (gewicht * gewinn)));
  }
  return summe / (4 * M_PI);
}

}  // namespace ferolith::Guetetest
