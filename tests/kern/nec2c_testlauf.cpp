/*
 * Runs the nec2c program named by FEROLITH_NEC2C through the shell in a throwaway folder and turns
 * its printed output into segment rows, feed impedances and pattern rows. The comparison helpers
 * then check such results to within nec2c's printed precision. rechnen writes the deck, waits for
 * nec2c, keeps the whole output text and hands its lines to tabelle three times, once per table
 * heading. The comparison helpers and mittlererGewinn work only on the vectors that rechnen fills.
 */
#include "nec2c_testlauf.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "kern/text.hpp"
#include "kern/uuid.hpp"

namespace ferolith::testlauf {
namespace {

namespace fs = std::filesystem;

// Splits at any run of white space, so leading blanks and several spaces between columns give no
// empty words.
std::vector<std::string> woerter(const std::string& zeile) {
  std::istringstream strom(zeile);
  std::vector<std::string> teile;
  for (std::string wort; strom >> wort;) teile.push_back(wort);
  return teile;
}

// The first `anzahl` words of a line as numbers; none when one of them is not a number.
std::optional<std::vector<double>> zahlenAmAnfang(const std::string& zeile, std::size_t anzahl) {
  // Only the first anzahl words must be numbers; anything after them, such as a trailing text
  // column, is ignored.
  const auto teile = woerter(zeile);
  if (teile.size() < anzahl) return std::nullopt;
  std::vector<double> werte;
  for (std::size_t i = 0; i < anzahl; ++i) {
    const auto wert = zahlLesen(teile[i]);
    if (!wert) return std::nullopt;
    werte.push_back(*wert);
  }
  return werte;
}

// getline drops each newline; a last line without a newline is still kept.
std::vector<std::string> zeilenVon(const std::string& text) {
  std::vector<std::string> zeilen;
  std::istringstream strom(text);
  for (std::string zeile; std::getline(strom, zeile);) zeilen.push_back(zeile);
  return zeilen;
}

// The rows of a table: the lines after the first line containing `kopf` and then `unterkopf`,
// as long as they start with `anzahl` numbers.
std::vector<std::vector<double>> tabelle(const std::vector<std::string>& zeilen,
                                         const std::string& kopf, const std::string& unterkopf,
                                         std::size_t anzahl) {
  // The second search starts at the heading line itself, so a heading that also contains unterkopf
  // ends both searches there. When either text is missing, i ends at zeilen.size() and the loop
  // below adds nothing, so the table is empty.
  std::size_t i = 0;
  while (i < zeilen.size() && zeilen[i].find(kopf) == std::string::npos) ++i;
  while (i < zeilen.size() && zeilen[i].find(unterkopf) == std::string::npos) ++i;
  std::vector<std::vector<double>> zeilenwerte;
  // The first line that does not start with anzahl numbers ends the table, so only the first block
  // after the heading is read and any later repeat of the same table is never reached.
  for (++i; i < zeilen.size(); ++i) {
    auto werte = zahlenAmAnfang(zeilen[i], anzahl);
    if (!werte) break;
    zeilenwerte.push_back(std::move(*werte));
  }
  return zeilenwerte;
}

// alpha is used as the elevation above the x-y plane and beta as the azimuth, giving a unit
// vector; for example alpha 90 gives (0, 0, 1) whatever beta is.
std::array<double, 3> richtung(const Segmentzeile& s) {
  constexpr double grad = 3.141592653589793 / 180;
  return {std::cos(s.alpha * grad) * std::cos(s.beta * grad),
          std::cos(s.alpha * grad) * std::sin(s.beta * grad), std::sin(s.alpha * grad)};
}

}  // namespace

Nec2cLauf rechnen(const std::string& deck) {
  // A fresh UUID in the name keeps parallel test processes apart; the path is set in single quotes
  // in the shell command below.
  const fs::path ordner = fs::temp_directory_path() / ("ferolith-test-" + Uuid().text());
  fs::create_directories(ordner);
  std::ofstream(ordner / "a.nec") << deck;
  // nec2c loops forever on some broken geometries (a helix without turn spacing).
  const std::string befehl = "cd '" + ordner.string() + "' && timeout 300 '" + FEROLITH_NEC2C +
                             "' -i a.nec -o a.out >/dev/null 2>&1";
  Nec2cLauf lauf;
  // std::system runs the command through /bin/sh and discards nec2c's stdout and stderr. When
  // timeout ends nec2c after 300 s it exits with 124, and a shell ended by a signal gives status
  // -1.
  const int roh = std::system(befehl.c_str());
  lauf.status = WIFEXITED(roh) ? WEXITSTATUS(roh) : -1;
  // When nec2c wrote no a.out, nothing is read and ausgabe stays empty. The folder is removed
  // before parsing, which works only on the kept text.
  std::ifstream ein(ordner / "a.out");
  std::ostringstream text;
  text << ein.rdbuf();
  lauf.ausgabe = text.str();
  fs::remove_all(ordner);
  const auto zeilen = zeilenVon(lauf.ausgabe);
  // Of twelve leading numbers, the first (the segment number) is skipped. The next seven are
  // centre, length, alpha, beta and radius, and the twelfth is the tag.
  for (const auto& v : tabelle(zeilen, "SEGMENTATION DATA", "No:", 12))
    lauf.segmente.push_back(
        {v[1], v[2], v[3], v[4], v[5], v[6], v[7], static_cast<long long>(v[11])});
  // Of eight leading numbers, the seventh and eighth become the real and imaginary part of each
  // feed's impedance.
  for (const auto& v : tabelle(zeilen, "ANTENNA INPUT PARAMETERS", "No:", 8))
    lauf.impedanzen.emplace_back(v[6], v[7]);
  // Rows need five leading numbers; the first two are theta and phi and the fifth is the total
  // gain.
  for (const auto& v : tabelle(zeilen, "RADIATION PATTERNS", "DEGREES", 5))
    lauf.diagramm.push_back({v[0], v[1], v[4]});
  return lauf;
}

::testing::AssertionResult gleicheSegmente(const std::vector<Segmentzeile>& soll,
                                           const std::vector<Segmentzeile>& ist, bool mitTags) {
  // A difference in count fails at once, before any row is compared.
  if (soll.size() != ist.size())
    return ::testing::AssertionFailure()
           << soll.size() << " Segmente erwartet, " << ist.size() << " erhalten";
  // Four printed decimals on either side, each rounded by up to half a unit.
  constexpr double stelle = 1.01e-4;
  for (std::size_t i = 0; i < soll.size(); ++i) {
    const auto& a = soll[i];
    const auto& b = ist[i];
    const auto ra = richtung(a), rb = richtung(b);
    // Example: two values both printed as 0.1234 can each lie up to 0.5e-4 from it, so up to 1e-4
    // apart; the extra 1e-6 covers binary rounding.
    bool gleich = std::abs(a.x - b.x) <= stelle && std::abs(a.y - b.y) <= stelle &&
                  std::abs(a.z - b.z) <= stelle && std::abs(a.laenge - b.laenge) <= stelle &&
                  std::abs(a.radius - b.radius) <= stelle && (!mitTags || a.tag == b.tag);
    // Directions get their own, tighter bound on the unit-vector components, so rows whose printed
    // angles differ but point the same way still match.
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

::testing::AssertionResult gleicheImpedanzen(const std::vector<std::complex<double>>& soll,
                                             const std::vector<std::complex<double>>& ist) {
  if (soll.size() != ist.size())
    return ::testing::AssertionFailure()
           << soll.size() << " Speisepunkte erwartet, " << ist.size() << " erhalten";
  // The bound is relative plus a small absolute part: for 50 ohm it is 0.005 + 1e-6 ohm, and near
  // zero only the 1e-6 remains.
  for (std::size_t i = 0; i < soll.size(); ++i)
    if (std::abs(soll[i] - ist[i]) > 1e-4 * std::abs(soll[i]) + 1e-6)
      return ::testing::AssertionFailure()
             << "Speisepunkt " << i + 1 << ": erwartet " << soll[i] << ", erhalten " << ist[i];
  return ::testing::AssertionSuccess();
}

// Integrates linear gain over theta and phi, taking each spacing from the span divided by the
// number of distinct values less one. For example, theta from 0 to 180 with 37 distinct values
// gives a spacing of 5 degrees.
double mittlererGewinn(const std::vector<Richtungszeile>& diagramm) {
  if (diagramm.empty()) return 0;
  double tmin = diagramm[0].theta, tmax = tmin, pmin = diagramm[0].phi, pmax = pmin;
  std::vector<double> thetas, phis;
  for (const auto& r : diagramm) {
    tmin = std::min(tmin, r.theta), tmax = std::max(tmax, r.theta);
    pmin = std::min(pmin, r.phi), pmax = std::max(pmax, r.phi);
    // Distinct angles are found by exact equality, so grid values must repeat exactly from row to
    // row.
    if (std::find(thetas.begin(), thetas.end(), r.theta) == thetas.end()) thetas.push_back(r.theta);
    if (std::find(phis.begin(), phis.end(), r.phi) == phis.end()) phis.push_back(r.phi);
  }
  constexpr double grad = 3.141592653589793 / 180;
  const double dtheta = (tmax - tmin) / static_cast<double>(thetas.size() - 1) * grad;
  const double dphi = (pmax - pmin) / static_cast<double>(phis.size() - 1) * grad;
  double summe = 0;
  for (const auto& r : diagramm) {
    // Trapezoid rule in theta: rows on the first and last theta count half.
    const double w = (r.theta == tmin || r.theta == tmax) ? 0.5 : 1;
    // Gains of -900 dB or below, such as the -999.99 printed for none, count as zero power; any
    // other dBi value becomes a power ratio.
    const double g = r.gesamt > -900 ? std::pow(10, r.gesamt / 10) : 0;
    summe += dphi * dtheta * std::sin(r.theta * grad) * w * g;
  }
  return summe / (4 * 3.141592653589793);
}

}  // namespace ferolith::testlauf
