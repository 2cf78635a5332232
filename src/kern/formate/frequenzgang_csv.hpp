// The sweep as a CSV file (RFC 4180, UTF-8, a full stop in every number whatever the locale): one
// row per frequency, for spreadsheets and plotting programs.
#pragma once

#include <string>
#include <vector>

#include "kern/ausgabe/ergebnis.hpp"

namespace ferolith::FrequenzgangCsv {

// The header row; each column's name carries its unit.
inline constexpr const char* kopf =
    "frequenz_mhz,r_ohm,x_ohm,swr,s11_db,gewinn_dbi,theta_grad,phi_grad,vor_rueck_db";

// The whole file: `kopf`, then one row per frequency in the order given. R and X as read from
// the kernel, the SWR and the reflection coefficient in dB against the reference impedance `z0`
// (ohms), the largest total gain with the θ and φ of its direction, the front-to-back ratio.
// A figure that does not exist at a frequency (no feed, no pattern) or has no finite value is an
// empty field: the SWR of a total reflection (a purely reactive feed), the reflection in dB of a
// perfect match.
std::string text(const std::vector<FrequenzErgebnis>& frequenzen, double z0);

}  // namespace ferolith::FrequenzgangCsv
