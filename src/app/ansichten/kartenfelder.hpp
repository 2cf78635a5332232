// What the editor knows about the fields of a card: the labels of each card type's fields, how
// one field is read from and written into a card, and the text a field shows. The card row and
// the editor both use it; it uses neither.
#pragma once

#include <QString>
#include <map>
#include <string>
#include <vector>

#include "kern/modell/modell.hpp"

namespace ferolith {

// Field labels by card type, integer fields first; "–" labels a field the type does not use.
// Types without an entry are labelled by feldName().
const std::map<std::string, std::vector<QString>>& kartenFeldNamen();

// The label of cell `i` of a card of type `typ`: from kartenFeldNamen(), else "I1", "I2" … for
// the integer fields and "F1", "F2" … for the real ones.
QString feldName(const std::string& typ, int i);

// Reading one field: the text at `index` of the integer or real list, or "" beyond its end.
std::string feldLesen(const Karte& karte, bool ganzzahl, int index);
// Writing one field: the list is first padded with "0" up to `index`, then the text is set.
void feldSchreiben(Karte& karte, bool ganzzahl, int index, const std::string& text);

// A stored text as a field shows it: control characters (a NUL byte read from a broken deck)
// become their visible symbols from the Control Pictures block ("␀"), everything else stays.
QString feldAnzeige(const std::string& text);
// The text a field shows read back for storing: the symbols of feldAnzeige() become the control
// characters again, so editing elsewhere in the field keeps what was stored.
std::string feldEingabe(const QString& text);

}  // namespace ferolith
