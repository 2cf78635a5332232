// Near-field deck, effective values and the ICNIRP 1998 reference levels.
#include "kern/analysen/feldstaerke.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kern/grund/text.hpp"

namespace ferolith::Feldstaerke {

namespace {

bool istAnfrage(const Karte& karte) {
  static const std::vector<std::string> anfragen{"RP", "NE", "NH", "XQ", "FR", "EN"};
  return std::find(anfragen.begin(), anfragen.end(), karte.typ) != anfragen.end();
}

// NE and NH share their grid: rectangular coordinates, n points along x and y, one along z.
Karte nahfeldKarte(const std::string& typ, double x0, double y0, double z, double schritt, int n) {
  const std::string anzahl = formatiert("%d", n);
  return Karte(typ, {"0", anzahl, anzahl, "1"},
               {Modell::zahl(x0), Modell::zahl(y0), Modell::zahl(z), Modell::zahl(schritt),
                Modell::zahl(schritt), "0"},
               "");
}

}  // namespace

Modell modell(const Modell& vorlage, double mhz, double z, double mx, double my, double halb,
              int n) {
  Modell kopie = vorlage;
  std::erase_if(kopie.karten, istAnfrage);
  const double schritt = 2 * halb / std::max(n - 1, 1);
  kopie.karten.push_back(Karte("FR", {"0", "1", "0", "0"}, {Modell::zahl(mhz), "0"}, ""));
  kopie.karten.push_back(nahfeldKarte("NE", mx - halb, my - halb, z, schritt, n));
  kopie.karten.push_back(nahfeldKarte("NH", mx - halb, my - halb, z, schritt, n));
  kopie.karten.push_back(Karte("EN", {}, {}, ""));
  return kopie;
}

std::string deck(const Modell& vorlage, double mhz, double z, double mx, double my, double halb,
                 int n) {
  return modell(vorlage, mhz, z, mx, my, halb, n).deck({}, std::nullopt, false);
}

double effektiv(double e, double pNEC, double pSende) {
  if (!(pNEC > 0)) return std::numeric_limits<double>::quiet_NaN();
  return e / std::sqrt(2.0) * std::sqrt(pSende / pNEC);
}

std::optional<Referenzwerte> icnirp(double f) {
  if (!(f >= 0.15 && f <= 300000)) return std::nullopt;
  if (f < 1) return Referenzwerte{87, 0.73 / f};
  if (f < 10) return Referenzwerte{87 / std::sqrt(f), 0.73 / f};
  if (f < 400) return Referenzwerte{28, 0.073};
  if (f < 2000) return Referenzwerte{1.375 * std::sqrt(f), 0.0037 * std::sqrt(f)};
  return Referenzwerte{61, 0.16};
}

Feldkarte karte(const std::vector<Nahfeldpunkt>& e, const std::vector<Nahfeldpunkt>& h, double mhz,
                double pNEC, double pSende) {
  Feldkarte k{mhz, pSende, {}};
  const std::optional<Referenzwerte> referenz = icnirp(mhz);
  k.punkte.reserve(e.size());
  for (std::size_t i = 0; i < e.size(); ++i) {
    Feldkartenpunkt p{e[i].x, e[i].y, e[i].z, effektiv(e[i].gesamt(), pNEC, pSende), {}, {}, {}};
    if (i < h.size()) p.h = effektiv(h[i].gesamt(), pNEC, pSende);
    if (referenz) {
      p.eAnteil = p.e / referenz->e;
      if (p.h) p.hAnteil = *p.h / referenz->h;
    }
    k.punkte.push_back(p);
  }
  return k;
}

}  // namespace ferolith::Feldstaerke
