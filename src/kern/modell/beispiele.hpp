// The fourteen built-in example antennas. Each builder makes a fresh document with new
// identifiers: variables as named formulas, cards whose fields are formula texts, comment lines
// with the example's notes and a reference impedance. Nothing is read from disk.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kern/modell/modell.hpp"

namespace ferolith::Beispiele {

struct Eintrag {
  std::string name;                // equals the document's name
  std::function<Modell()> modell;  // builds the document
};

// All examples in menu order.
const std::vector<Eintrag>& alle();

// Note lines by example name (the examples without notes have no entry).
const std::map<std::string, std::vector<std::string>>& hinweise();

// The pattern request over the upper half space in 5 degree steps, and the real ground
// (permittivity 13, conductivity 0.005 S/m). Every example gets a copy of the same card,
// identifier included.
const Karte& rp();
const Karte& boden();

// A document with the name as its first comment line, followed by the example's notes, one
// variable per (name, formula) pair, the cards and the reference impedance.
Modell m(const std::string& name, const std::vector<std::pair<std::string, std::string>>& variablen,
         std::vector<Karte> karten, double z0);

// A voltage source of 1 + j0 V on a segment of a tag.
Karte ex(long long tag, const std::string& segment);

// One frequency, given as a formula in MHz.
Karte fr(const std::string& frequenz);

// Families of examples.
Modell vertikalDipol(const std::string& name, const std::string& f, const std::string& rad);
Modell yagi5(const std::string& name, const std::string& f,
             const std::array<std::string, 5>& laengen, const std::array<std::string, 4>& abstaende,
             const std::string& rad, int segmente);

// A 25 x 50 mm circuit board as a grid of 162 one-segment wires in the x-z plane, tags 10 to 171.
std::vector<Karte> platine();

Modell dipol();
Modell invertedV();
Modell yagi();
Modell groundplane();
Modell quad();
Modell helix();
Modell dipol2m();
Modell dipol70cm();
Modell yagi2m();
Modell yagi70cm();
Modell kollinear70cm();
Modell handfunk2m();
Modell loraStab();
Modell loraFeder();

}  // namespace ferolith::Beispiele
