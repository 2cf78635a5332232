// The field-strength map as a CSV file (RFC 4180, UTF-8, a full stop in every number whatever
// the locale): one row per grid point with the figures the map shows, and the power and
// frequency it was computed for on every row, so that the file stands alone.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace ferolith {

// One grid point of a field-strength map as the map judges it. The fields are RMS values at the
// transmitter power; a share is the field over the reference level at the map's frequency
// (1 = at the level). Not-a-number where the kernel's figure was none.
struct Feldkartenpunkt {
  double x = 0;  // metres
  double y = 0;
  double z = 0;
  double e = 0;                   // V/m
  std::optional<double> h;        // A/m; none without a magnetic point here
  std::optional<double> eAnteil;  // none without a reference level
  std::optional<double> hAnteil;  // none without a reference level or a magnetic point
  friend bool operator==(const Feldkartenpunkt&, const Feldkartenpunkt&) = default;
};

struct Feldkarte {
  double mhz = 0;                       // the frequency of the near-field run
  double leistung = 0;                  // the transmitter power, watts
  std::vector<Feldkartenpunkt> punkte;  // in the kernel's order
  friend bool operator==(const Feldkarte&, const Feldkarte&) = default;
};

namespace FeldkarteCsv {

// The header row; each column's name carries its unit.
inline constexpr const char* kopf =
    "x_m,y_m,z_m,e_eff_v_m,h_eff_a_m,e_anteil_icnirp,h_anteil_icnirp,leistung_w,frequenz_mhz";

// The file handed to `stueck`: `kopf`, then one row per point of `karte` in its order; a figure
// that is none or not a number is an empty field.
void schreiben(const Feldkarte& karte, const std::function<void(std::string_view)>& stueck);

}  // namespace FeldkarteCsv

}  // namespace ferolith
