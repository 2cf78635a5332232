// Models and results of real nec2c runs for the views to show: the Yagi example (computed once
// per test program), other examples, a monopole on real ground and a dipole in free space.
#pragma once

#include <string>
#include <vector>

#include "kern/analysen/analyse.hpp"
#include "kern/ausgabe/ergebnis.hpp"
#include "kern/modell/modell.hpp"

namespace ferolith {

// The Yagi's one frequency (14.15 MHz) with its pattern over ground.
const FrequenzErgebnis& nec2cYagi();

// The first frequency of the built-in example of that name (Beispiele::alle()); throws for an
// unknown name or a run without frequencies.
FrequenzErgebnis nec2cBeispiel(const std::string& name);

// A quarter-wave monopole for 14.2 MHz on real ground, its pattern from theta `thetaVon` in
// 5° steps down to 120° at eight azimuths. Direct and reflected wave cancel on the horizon, where
// nec2c prints −999.99, and it prints nothing below: from 90° on no direction has a value.
FrequenzErgebnis nec2cMonopolAufErde(int thetaVon);

// A 5 m dipole in free space at `mhz` (formula text), with its pattern. At "10^308" nec2c
// computes beyond the range of doubles and prints NAN for its impedance and gains.
Modell freierDipol(const std::string& mhz);

// Two horizontal dipoles, the second 5.3 m above and 2 m behind (towards −x) the first, fed a
// quarter period apart, at `mhz` (formula text), with the pattern card `rp`. At 14.2 MHz the beam
// points 20° from the zenith towards −x, which a cut from theta −90° to 90° lists at theta −20°,
// phi 0°. At "1e30" nec2c computes an impedance of some 10^32 Ω.
Modell zweiDipole(const std::string& mhz, const std::string& rp = "RP 0 37 2 1000 -90 0 5 90");

// The Yagi swept from 13.8 to 14.6 MHz in 41 points, without patterns.
const std::vector<Frequenzpunkt>& nec2cYagiGang();

}  // namespace ferolith
