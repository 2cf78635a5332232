#include "nec2c_testlauf.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include "kern/ausgabe/nec2_ausgabe.hpp"
#include "kern/ausgabe/nec2_zahlen.hpp"
#include "nec2c_lauf.hpp"
#include "textzeilen.hpp"

namespace ferolith::testlauf {
namespace {

std::array<double, 3> richtung(const Segment& s) {
  constexpr double grad = 3.141592653589793 / 180;
  return {std::cos(s.alpha * grad) * std::cos(s.beta * grad),
          std::cos(s.alpha * grad) * std::sin(s.beta * grad), std::sin(s.alpha * grad)};
}

std::complex<double> komplex(const Komplex& z) { return {z.re, z.im}; }

// The rows of numbers under the first heading of the output that contains `kopf`, up to the
// first line of another width after them.
std::vector<std::vector<double>> tabelle(const std::string& ausgabe, const std::string& kopf,
                                         std::size_t breite) {
  std::vector<std::vector<double>> zeilen;
  const auto alle = test::zeilen(ausgabe);
  auto zeile = std::find_if(alle.begin(), alle.end(), [&](const std::string& z) {
    return z.find(kopf) != std::string::npos;
  });
  for (; zeile != alle.end(); ++zeile) {
    const auto zahlen = NEC2Ausgabe::zahlen(*zeile);
    if (zahlen.size() == breite)
      zeilen.push_back(zahlen);
    else if (!zeilen.empty())
      break;
  }
  return zeilen;
}

}  // namespace

std::vector<Segment> segmenttabelle(const std::string& ausgabe) {
  std::vector<Segment> segmente;
  for (const auto& z : tabelle(ausgabe, "SEGMENTATION DATA", 12)) {
    Segment s;
    s.nummer = static_cast<int>(z[0]);
    s.tag = static_cast<int>(z[11]);
    s.x = z[1];
    s.y = z[2];
    s.z = z[3];
    s.laenge = z[4];
    s.alpha = z[5];
    s.beta = z[6];
    s.radius = z[7];
    segmente.push_back(s);
  }
  return segmente;
}

::testing::AssertionResult gleicheFlaechen(const std::string& soll, const std::string& ist) {
  const auto a = tabelle(soll, "SURFACE PATCH DATA", 14);
  const auto b = tabelle(ist, "SURFACE PATCH DATA", 14);
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << a.size() << " Flaechen erwartet, " << b.size();
  for (std::size_t i = 0; i < a.size(); ++i) {
    bool gleich = true;
    for (std::size_t k = 1; k < 11; ++k) gleich = gleich && std::abs(a[i][k] - b[i][k]) <= 1.1e-4;
    for (std::size_t k = 11; k < 14; ++k)
      gleich = gleich && std::abs(std::abs(a[i][k]) - std::abs(b[i][k])) <= 1.1e-4;
    if (!gleich) return ::testing::AssertionFailure() << "Flaeche " << i + 1 << " weicht ab";
  }
  return ::testing::AssertionSuccess();
}

Nec2cRechnung rechnen(const std::string& deck) {
  auto lauf = test::nec2cRechnen(deck);
  Nec2cRechnung rechnung;
  rechnung.status = lauf.status;
  rechnung.ausgabe = std::move(lauf.text);
  NECErgebnis ergebnis = NEC2Ausgabe::lesen(rechnung.ausgabe);
  if (!ergebnis.frequenzen.empty()) rechnung.erste = std::move(ergebnis.frequenzen.front());
  return rechnung;
}

::testing::AssertionResult gleicheSegmente(const std::vector<Segment>& soll,
                                           const std::vector<Segment>& ist, bool mitTags) {
  if (soll.size() != ist.size())
    return ::testing::AssertionFailure()
           << soll.size() << " Segmente erwartet, " << ist.size() << " erhalten";
  // Four printed decimals on either side, each rounded by up to half a unit.
  constexpr double stelle = 1.01e-4;
  for (std::size_t i = 0; i < soll.size(); ++i) {
    const auto& a = soll[i];
    const auto& b = ist[i];
    const auto ra = richtung(a), rb = richtung(b);
    bool gleich = std::abs(a.x - b.x) <= stelle && std::abs(a.y - b.y) <= stelle &&
                  std::abs(a.z - b.z) <= stelle && std::abs(a.laenge - b.laenge) <= stelle &&
                  std::abs(a.radius - b.radius) <= stelle && (!mitTags || a.tag == b.tag);
    for (int k = 0; k < 3; ++k) gleich = gleich && std::abs(ra[k] - rb[k]) <= 2e-5;
    if (!gleich)
      return ::testing::AssertionFailure()
             << "Segment " << i + 1 << ": erwartet (" << a.x << ", " << a.y << ", " << a.z << ") L "
             << a.laenge << " alpha " << a.alpha << " beta " << a.beta << " r " << a.radius
             << " tag " << a.tag << ", erhalten (" << b.x << ", " << b.y << ", " << b.z << ") L "
             << b.laenge << " alpha " << b.alpha << " beta " << b.beta << " r " << b.radius
             << " tag " << b.tag;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult gleicheImpedanzen(const std::vector<Quelle>& soll,
                                             const std::vector<Quelle>& ist) {
  if (soll.size() != ist.size())
    return ::testing::AssertionFailure()
           << soll.size() << " Speisepunkte erwartet, " << ist.size() << " erhalten";
  for (std::size_t i = 0; i < soll.size(); ++i) {
    const auto a = komplex(soll[i].impedanz), b = komplex(ist[i].impedanz);
    if (std::abs(a - b) > 1e-4 * std::abs(a) + 1e-6)
      return ::testing::AssertionFailure()
             << "Speisepunkt " << i + 1 << ": erwartet " << a << ", erhalten " << b;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace ferolith::testlauf
