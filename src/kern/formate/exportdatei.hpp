// The three files a result leaves Ferolith as, one text for the window's "Exportieren" and the
// run without a window alike: the sweep as CSV, the feed as Touchstone, the pattern as CSV.
#pragma once

#include <vector>

#include "kern/ausgabe/ergebnis.hpp"
#include "kern/formate/touchstone.hpp"
#include "kern/grund/datei.hpp"

namespace ferolith::Exportdatei {

enum class Art { frequenzgang, touchstone, diagramm };

// The file of `art` for the frequencies of a result, as `Datei::atomarSchreiben` takes it: the
// sweep file and the Touchstone file against `z0`, the latter with `kopf` in its comments; the
// pattern file in pieces. The source refers to `frequenzen`, which must outlive it; it throws
// Touchstone::SchreibFehler when the result makes no Touchstone file.
Datei::Textquelle quelle(Art art, const std::vector<FrequenzErgebnis>& frequenzen, double z0,
                         const Touchstone::Kopf& kopf);

}  // namespace ferolith::Exportdatei
