// The field-strength estimate: the electric and magnetic near field of the antenna on a
// horizontal square, scaled to the real transmitter power and compared with the ICNIRP 1998
// reference levels for the general public.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kern/ausgabe/ergebnis.hpp"
#include "kern/formate/feldkarte_csv.hpp"
#include "kern/modell/modell.hpp"

namespace ferolith::Feldstaerke {

// Reference levels as root-mean-square values: e in V/m, h in A/m.
struct Referenzwerte {
  double e = 0;
  double h = 0;
  friend bool operator==(const Referenzwerte&, const Referenzwerte&) = default;
};

// The model as it computes one frequency (MHz) with the near electric and magnetic field on
// n × n points of the square of half side `halb` around (mx, my) at height z (metres). The
// model's own frequency, pattern and near-field requests are replaced; its sources, loads,
// ground and lines stay. What the pre-check judges before the field map's run.
Modell modell(const Modell& modell, double mhz, double z, double mx, double my, double halb, int n);

// That model as a kernel deck. Throws whatever the deck writer throws.
std::string deck(const Modell& modell, double mhz, double z, double mx, double my, double halb,
                 int n);

// A field magnitude as the kernel prints it (a peak value at the kernel's input power pNEC, in
// watts) as the root-mean-square value at the transmitter power pSende. Not a number when pNEC is
// not above 0.
double effektiv(double e, double pNEC, double pSende);

// The reference levels at a frequency in MHz, from 0.15 MHz up to and including 300 GHz; no
// value outside that range or for not-a-number.
std::optional<Referenzwerte> icnirp(double f);

// The map of a near-field run at `mhz` with the kernel's input power `pNEC` (watts), as it shows
// at the transmitter power `pSende`: each electric point with its RMS field, the magnetic point
// of the same place in the grid (the same index) beside it, and both as shares of the reference
// levels at that frequency.
Feldkarte karte(const std::vector<Nahfeldpunkt>& e, const std::vector<Nahfeldpunkt>& h, double mhz,
                double pNEC, double pSende);

}  // namespace ferolith::Feldstaerke
