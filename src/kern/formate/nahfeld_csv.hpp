// The near fields as a CSV file (RFC 4180, UTF-8, a full stop in every number whatever the
// locale): one row per point and frequency of the kernel's near-field tables, to check a safety
// distance.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "kern/ausgabe/ergebnis.hpp"

namespace ferolith::NahfeldCsv {

// The header row. `feld` is "E" or "H"; the magnitudes are peak values as the kernel prints
// them, V/m for E and A/m for H; `effektiv` is the RMS value of the three components together,
// in the same unit.
inline constexpr const char* kopf =
    "frequenz_mhz,feld,x_m,y_m,z_m,x_betrag,x_phase_grad,y_betrag,y_phase_grad,z_betrag,"
    "z_phase_grad,effektiv";

// The file in pieces of about a mebibyte, handed to `stueck` in order: `kopf`, then for each
// frequency in the order given its electric points, then its magnetic points, each in the order
// of the kernel's tables, the point in metres. A frequency without near fields has no row.
void schreiben(const std::vector<FrequenzErgebnis>& frequenzen,
               const std::function<void(std::string_view)>& stueck);

}  // namespace ferolith::NahfeldCsv
