// Field values of new cards.
#include "kern/modell/kartenvorgaben.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "kern/grund/text.hpp"

namespace ferolith::Modellpruefung {

namespace {

constexpr std::int64_t groesste = std::numeric_limits<std::int64_t>::max();

// A plain decimal integer: an optional sign and digits, nothing else (no blanks, no decimal
// point), within the 64-bit range. Formulas and names are not numeric.
std::optional<std::int64_t> schlichteGanzzahl(std::string_view text) {
  if (ohneRaender(text, " \t\r\n").size() != text.size()) return std::nullopt;
  return ganzzahlLesen(text);
}

std::optional<std::int64_t> ganzesFeld(const Karte& karte, std::size_t index) {
  if (index >= karte.ganz.size()) return std::nullopt;
  return schlichteGanzzahl(karte.ganz[index]);
}

std::string dezimal(std::int64_t zahl) { return formatiert("%lld", static_cast<long long>(zahl)); }

bool istDraht(const Karte& karte) {
  return karte.typ == "GW" || karte.typ == "GA" || karte.typ == "GH";
}

std::vector<std::int64_t> numerischeTags(const Modell& modell) {
  std::vector<std::int64_t> tags;
  for (const Karte& karte : modell.karten)
    if (istDraht(karte))
      if (const auto tag = schlichteGanzzahl(karte.ganz.empty() ? "" : karte.ganz.front()))
        tags.push_back(*tag);
  return tags;
}

// One above the largest numeric tag. Past the largest 64-bit tag there is no next integer; the
// smallest positive tag not in use is then just as free.
std::int64_t neuerTag(const std::vector<std::int64_t>& tags) {
  if (tags.empty()) return 1;
  const std::int64_t hoechster = *std::max_element(tags.begin(), tags.end());
  if (hoechster < groesste) return hoechster + 1;
  const std::set<std::int64_t> belegt(tags.begin(), tags.end());
  std::int64_t tag = 1;
  while (belegt.count(tag)) ++tag;
  return tag;
}

// The middle segment of n, the lower middle for an even n: (n + 1) / 2 truncated toward zero,
// without the overflow of n + 1 at the largest count.
std::int64_t mittleresSegment(std::int64_t n) { return n == groesste ? n / 2 + 1 : (n + 1) / 2; }

struct Speisepunkt {
  std::string tag;
  std::string segment;
};

// A new source goes to the middle of the first GW wire (arcs and helices do not count), with the
// tag text as written there, formula or not.
Speisepunkt speisepunkt(const Modell& modell) {
  const auto draht = std::find_if(modell.karten.begin(), modell.karten.end(),
                                  [](const Karte& karte) { return karte.typ == "GW"; });
  if (draht == modell.karten.end()) return {"1", dezimal(mittleresSegment(1))};
  const std::string tag = draht->ganz.empty() ? "1" : draht->ganz.front();
  return {tag, dezimal(mittleresSegment(ganzesFeld(*draht, 1).value_or(1)))};
}

std::vector<std::string> nullen(int anzahl) {
  return std::vector<std::string>(static_cast<std::size_t>(std::max(anzahl, 0)), "0");
}

}  // namespace

Karte neueKarte(const std::string& typ, const Modell& modell) {
  using Felder = std::vector<std::string>;
  // The tags are read once: a wire grid holds thousands of wires.
  const auto drahtFelder = [](const std::vector<std::int64_t>& tags, std::string segmente) {
    return Felder{dezimal(neuerTag(tags)), std::move(segmente)};
  };
  if (typ == "GW") {
    const std::vector<std::int64_t> tags = numerischeTags(modell);
    const std::string x = Modell::zahl(static_cast<double>(tags.size() + 1));
    return Karte(typ, drahtFelder(tags, "11"), Felder{x, "-0.5", "1", x, "0.5", "1", "1mm"}, "");
  }
  if (typ == "GA")
    return Karte(typ, drahtFelder(numerischeTags(modell), "12"), Felder{"0.5", "0", "180", "1mm"},
                 "");
  if (typ == "GH")
    return Karte(typ, drahtFelder(numerischeTags(modell), "40"),
                 Felder{"0.05", "0.5", "0.05", "0.05", "0.05", "0.05", "1mm", "0"}, "");
  if (typ == "GS") return Karte(typ, Felder{"0", "0"}, Felder{"1"}, "");
  if (typ == "GR") return Karte(typ, Felder{"0", "1"}, Felder{}, "");
  if (typ == "GE") return Karte(typ, Felder{"0"}, Felder{}, "");
  if (typ == "GN") return Karte(typ, Felder{"2", "0", "0", "0"}, Felder{"13", "0.005"}, "");
  if (typ == "EX") {
    const Speisepunkt speisung = speisepunkt(modell);
    return Karte(typ, Felder{"0", speisung.tag, speisung.segment, "0"}, Felder{"1", "0"}, "");
  }
  if (typ == "LD") return Karte(typ, Felder{"5", "0", "0", "0"}, Felder{"5.8e7"}, "");
  if (typ == "FR") return Karte(typ, Felder{"0", "1", "0", "0"}, Felder{"14.2", "0"}, "");
  if (typ == "RP")
    return Karte(typ, Felder{"0", "19", "73", "1000"}, Felder{"0", "0", "5", "5"}, "");
  const auto [ganz, reell] = Karte::felder(typ);
  return Karte(typ, nullen(ganz), nullen(reell), "");
}

}  // namespace ferolith::Modellpruefung
