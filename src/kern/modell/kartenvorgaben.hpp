// The values a card carries when the user adds it in the card editor: a computable card at once
// (a 1 m wire with its own tag beside the others, a feed in the middle of the first wire, copper
// conductivity, 14.2 MHz, a pattern over the upper half space, ...).
#pragma once

#include <string>

#include "kern/modell/modell.hpp"

namespace ferolith::Modellpruefung {

// A fresh card of the type (matched exactly against the upper-case mnemonics; any other text
// gets "0" in every field the card table gives it). The model is read only to choose a free
// wire tag, to place a new wire beside the existing ones and to aim a new source at the first
// GW wire. Never fails.
Karte neueKarte(const std::string& typ, const Modell& modell);

}  // namespace ferolith::Modellpruefung
