// Flattening of NEC-2 geometry cards into straight wires, and renumbering of wire tags.
//
// The flattened deck exists so that a kernel without arcs, helices and transformations computes
// the same antenna that nec2c computes from the original cards. Where nec2c builds a geometry
// differently from the NEC-2 card descriptions (left-handed helices, the start tag of GM, odd
// GX codes, LD ranges), the rewrite follows nec2c, since it is the reference every other
// kernel is checked against.
#include "kern/geometrie.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <utility>

#include "kern/modell.hpp"
#include "kern/text.hpp"

namespace ferolith::Geometrie {
namespace {

using Punkt = std::array<double, 3>;  // x, y, z in metres

// The taper of a GW of radius 0, from the GC card that NEC-2 reads directly behind it: ratio of
// successive segment lengths, radius of the first and of the last segment (metres).
struct Verjuengung {
  double verhaeltnis = 0;
  double radius1 = 0;
  double radius2 = 0;
};

// One straight wire while the deck is rewritten. Tag 0 means "no tag" and stays 0 in copies.
struct Draht {
  long long tag = 0;
  long long segmente = 0;
  Punkt a{};
  Punkt b{};
  double radius = 0;
  std::optional<Verjuengung> verjuengung;  // copies keep it, scaling scales its radii
};

// No kernel can solve even a fraction of this many wires; a card that would grow the wire list
// beyond it (a typing slip such as a million helix turns) is left for the kernel to refuse,
// instead of exhausting memory here.
constexpr std::size_t hoechstDrahtzahl = 100000;

// Work of the flattening, counted in wires read or written. Cards that move or scale all wires
// cost the whole list each; a deck of a few thousand of them over a long list would hold up the
// run for minutes. Beyond this, such a card is left for the kernel to refuse, as past the cap.
constexpr std::size_t hoechstArbeit = 10'000'000;

// Bytes of LD lines that splitting loads over the wires of their tags may write in all: a load
// over a tag of many wires is written once per wire, and a short deck of such loads would
// otherwise grow into gigabytes.
constexpr std::size_t hoechstLastBytes = std::size_t{8} << 20;

// What one split LD line may grow by: its tag and segment fields become numbers of at most 20
// characters each.
constexpr std::size_t lastzeilenZuwachs = 60;

// What is left of a bound on work or output.
class Vorrat {
 public:
  explicit Vorrat(std::size_t menge) : rest_(menge) {}
  // Takes `menge` when that much is left; false (and nothing taken) otherwise.
  bool nehmen(std::size_t menge) {
    if (menge > rest_) return false;
    rest_ -= menge;
    return true;
  }

 private:
  std::size_t rest_;
};

constexpr double pi = 3.141592653589793;

double bogenmass(double grad) { return grad * pi / 180; }

std::vector<std::string_view> zeilenVon(std::string_view text) {
  std::vector<std::string_view> zeilen;
  std::size_t anfang = 0;
  while (true) {
    const std::size_t ende = text.find('\n', anfang);
    if (ende == std::string_view::npos) {
      zeilen.push_back(text.substr(anfang));
      return zeilen;
    }
    zeilen.push_back(text.substr(anfang, ende - anfang));
    anfang = ende + 1;
  }
}

std::string verbunden(const std::vector<std::string>& teile, char trenner) {
  std::string text;
  for (std::size_t i = 0; i < teile.size(); ++i) {
    if (i > 0) text += trenner;
    text += teile[i];
  }
  return text;
}

// Fields of a card line: split at blanks only, runs of blanks count as one.
std::vector<std::string> felderVon(std::string_view zeile) {
  std::vector<std::string> felder;
  std::size_t i = 0;
  while (i < zeile.size()) {
    if (zeile[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t ende = std::min(zeile.find(' ', i), zeile.size());
    felder.emplace_back(zeile.substr(i, ende - i));
    i = ende;
  }
  return felder;
}

// A field reads as an integer only when it is an optional sign followed by decimal digits.
std::optional<long long> ganzzahl(const std::string& feld) {
  if (feld.find_first_of(" \t\r\n\v\f") != std::string::npos) return std::nullopt;
  return ganzzahlLesen(feld);
}

// A card line as the geometry rewrite sees it: the mnemonic, the integer fields among the next
// two fields, and the numbers among the fields from the fourth on.
struct Karteninhalt {
  std::string typ;
  std::vector<long long> ganz;
  std::vector<double> reell;
};

Karteninhalt gelesen(const std::vector<std::string>& felder) {
  Karteninhalt karte;
  if (felder.empty()) return karte;
  karte.typ = felder[0];
  for (std::size_t i = 1; i < std::min<std::size_t>(felder.size(), 3); ++i)
    if (const auto wert = ganzzahl(felder[i])) karte.ganz.push_back(*wert);
  if (felder.size() > 3) karte.reell = zahlen({felder.begin() + 3, felder.end()});
  return karte;
}

// Tag of the k-th copy: tags other than 0 move on by k increments; nothing on overflow.
std::optional<long long> kopieTag(long long tag, long long k, long long zuwachs) {
  if (tag == 0) return 0;
  long long schritt = 0;
  long long neu = 0;
  if (__builtin_mul_overflow(k, zuwachs, &schritt) || __builtin_add_overflow(tag, schritt, &neu))
    return std::nullopt;
  return neu;
}

// Room for `anzahl` more wires of `je` each under the cap.
bool platzFuer(const std::vector<Draht>& liste, long long anzahl, std::size_t je = 1) {
  if (anzahl < 0) return false;
  const std::size_t frei = hoechstDrahtzahl - std::min(liste.size(), hoechstDrahtzahl);
  if (je == 0) return true;
  return static_cast<unsigned long long>(anzahl) <= frei / je;
}

// Pieces of a curve given as a point function of the fraction 0 ... 1 of its length: n wires
// of one segment each, all with the same tag. NEC-2 builds arcs and helices this way, so the
// segments come out alike.
template <typename Kurve>
bool kurveAnhaengen(std::vector<Draht>& liste, long long tag, long long n, double radius,
                    Kurve punkt) {
  if (!platzFuer(liste, n)) return false;
  for (long long i = 0; i < n; ++i)
    liste.push_back({tag, 1, punkt(i, n), punkt(i + 1, n), radius, {}});
  return true;
}

bool bogen(std::vector<Draht>& liste, const Karteninhalt& k) {
  const double r = k.reell[0];
  const double anfang = bogenmass(k.reell[1]);
  const double weite = bogenmass(k.reell[2]) - anfang;
  // In the x-z plane around the origin, the angle counted from +x towards +z.
  return kurveAnhaengen(liste, k.ganz[0], k.ganz[1], k.reell[3], [&](long long i, long long n) {
    const double t = anfang + (weite * static_cast<double>(i)) / static_cast<double>(n);
    return Punkt{r * std::cos(t), 0, r * std::sin(t)};
  });
}

bool wendel(std::vector<Draht>& liste, const Karteninhalt& k) {
  const double steigung = k.reell[0];
  const double laenge = k.reell[1];
  const double a1 = k.reell[2], b1 = k.reell[3], a2 = k.reell[4], b2 = k.reell[5];
  return kurveAnhaengen(liste, k.ganz[0], k.ganz[1], k.reell[6], [&](long long i, long long n) {
    const double f = static_cast<double>(i) / static_cast<double>(n);
    const double z = std::abs(laenge) * f;
    const double phi = steigung == 0 ? 0 : (z * 6.283185307179586) / steigung;
    const double a = a1 + (a2 - a1) * f;
    const double b = b1 + (b2 - b1) * f;
    // A negative length winds the other way. nec2c then starts the helix on the y axis with
    // the x radius along y: the mirror image of the right-handed helix, turned by 90 degrees.
    if (laenge < 0) return Punkt{b * std::sin(phi), a * std::cos(phi), z};
    return Punkt{a * std::cos(phi), b * std::sin(phi), z};
  });
}

void skalieren(std::vector<Draht>& liste, double faktor) {
  for (Draht& d : liste) {
    for (double& w : d.a) w *= faktor;
    for (double& w : d.b) w *= faktor;
    d.radius *= faktor;
    if (d.verjuengung) {
      d.verjuengung->radius1 *= faktor;
      d.verjuengung->radius2 *= faktor;
    }
  }
}

// Rotations about x, then y, then z (right-handed, angles in degrees), then a translation.
struct Bewegung {
  double cx, sx, cy, sy, cz, sz;
  Punkt verschiebung;

  Bewegung(double rx, double ry, double rz, Punkt v)
      : cx(std::cos(bogenmass(rx))),
        sx(std::sin(bogenmass(rx))),
        cy(std::cos(bogenmass(ry))),
        sy(std::sin(bogenmass(ry))),
        cz(std::cos(bogenmass(rz))),
        sz(std::sin(bogenmass(rz))),
        verschiebung(v) {}

  Punkt operator()(Punkt p) const {
    auto [x, y, z] = p;
    const double y1 = y * cx - z * sx, z1 = y * sx + z * cx;
    const double x2 = x * cy + z1 * sy, z2 = -x * sy + z1 * cy;
    const double x3 = x2 * cz - y1 * sz, y3 = x2 * sz + y1 * cz;
    return {x3 + verschiebung[0], y3 + verschiebung[1], z2 + verschiebung[2]};
  }
};

// A copy of a wire with both ends moved and the tag advanced; nothing on tag overflow.
template <typename Abbildung>
std::optional<Draht> kopie(const Draht& d, long long k, long long zuwachs, const Abbildung& f) {
  const auto tag = kopieTag(d.tag, k, zuwachs);
  if (!tag) return std::nullopt;
  return Draht{*tag, d.segmente, f(d.a), f(d.b), d.radius, d.verjuengung};
}

void anhaengen(std::vector<Draht>& liste, std::vector<Draht> neu) {
  liste.insert(liste.end(), std::make_move_iterator(neu.begin()),
               std::make_move_iterator(neu.end()));
}

// nec2c takes the start tag as the field's nearest whole number and moves everything from the
// first wire that carries it to the end of the list, wires of other tags (0 included) too; a
// start tag of 0 or below means the whole structure. Without such a wire nec2c refuses the
// card, so the card is left for the kernel to report.
std::optional<std::size_t> ersterBewegterDraht(const std::vector<Draht>& liste,
                                               const Karteninhalt& k) {
  if (k.reell.size() < 7) return 0;
  const double feld = std::round(k.reell[6]);
  if (!(std::abs(feld) < 9e18)) return std::nullopt;
  const auto starttag = static_cast<long long>(feld);
  if (starttag <= 0) return 0;
  const auto it =
      std::find_if(liste.begin(), liste.end(), [&](const Draht& d) { return d.tag == starttag; });
  if (it == liste.end()) return std::nullopt;
  return static_cast<std::size_t>(it - liste.begin());
}

bool bewegen(std::vector<Draht>& liste, const Karteninhalt& k) {
  const long long zuwachs = k.ganz[0];
  const long long wiederholungen = k.ganz[1];
  if (wiederholungen < 0) return false;
  const auto erster = ersterBewegterDraht(liste, k);
  if (!erster) return false;
  const Bewegung trafo(k.reell[0], k.reell[1], k.reell[2], {k.reell[3], k.reell[4], k.reell[5]});
  const auto anfang = liste.begin() + static_cast<std::ptrdiff_t>(*erster);
  if (wiederholungen == 0) {
    // Moved in place, once every new tag is known to fit: no copy of a long list per card.
    if (!std::all_of(anfang, liste.end(),
                     [zuwachs](const Draht& d) { return kopieTag(d.tag, 1, zuwachs); }))
      return false;
    for (auto d = anfang; d != liste.end(); ++d) *d = *kopie(*d, 1, zuwachs, trafo);
    return true;
  }
  const std::vector<Draht> auswahl(anfang, liste.end());
  if (auswahl.empty()) return true;
  if (!platzFuer(liste, wiederholungen, auswahl.size())) return false;
  std::vector<Draht> neu;
  std::vector<Draht> gruppe = auswahl;
  for (long long r = 0; r < wiederholungen; ++r) {
    for (Draht& d : gruppe) {
      const auto b = kopie(d, 1, zuwachs, trafo);
      if (!b) return false;
      d = *b;
    }
    neu.insert(neu.end(), gruppe.begin(), gruppe.end());
  }
  anhaengen(liste, std::move(neu));
  return true;
}

bool drehkopien(std::vector<Draht>& liste, const Karteninhalt& k) {
  const long long zuwachs = k.ganz[0];
  const long long anzahl = k.ganz[1];
  if (anzahl < 2 || liste.empty()) return true;
  if (!platzFuer(liste, anzahl - 1, liste.size())) return false;
  std::vector<Draht> neu;
  for (long long i = 1; i < anzahl; ++i) {
    const double winkel = (static_cast<double>(i) * 360) / static_cast<double>(anzahl);
    const Bewegung drehung(0, 0, winkel, {0, 0, 0});
    for (const Draht& d : liste) {
      const auto b = kopie(d, i, zuwachs, drehung);
      if (!b) return false;
      neu.push_back(*b);
    }
  }
  anhaengen(liste, std::move(neu));
  return true;
}

bool spiegeln(std::vector<Draht>& liste, const Karteninhalt& k) {
  // nec2c reads the code as three decimal places X, Y, Z (hundreds, tens, units, with C's
  // truncating division) and reflects for every place that is not zero, Z first.
  const long long code = k.ganz[1];
  const long long x = code / 100, y = (code - 100 * x) / 10, z = code - 100 * x - 10 * y;
  std::vector<int> achsen;
  for (const auto& [stelle, achse] : {std::pair{z, 2}, {y, 1}, {x, 0}})
    if (stelle != 0) achsen.push_back(achse);
  if (!liste.empty() && !platzFuer(liste, (1LL << achsen.size()) - 1, liste.size())) return false;
  std::vector<Draht> ergebnis = liste;
  long long zuwachs = k.ganz[0];
  for (std::size_t n = 0; n < achsen.size(); ++n) {
    // Each reflection after the first doubles the increment.
    if (n > 0 && __builtin_mul_overflow(zuwachs, 2, &zuwachs)) return false;
    const int achse = achsen[n];
    const auto spiegel = [achse](Punkt p) {
      p[achse] = -p[achse];
      return p;
    };
    const std::size_t vorher = ergebnis.size();
    for (std::size_t i = 0; i < vorher; ++i) {
      const auto b = kopie(ergebnis[i], 1, zuwachs, spiegel);
      if (!b) return false;
      ergebnis.push_back(*b);
    }
  }
  liste = std::move(ergebnis);
  return true;
}

// The wires a card reads or writes at most: the whole list for each copy or move it makes, and
// the list once more for the search of a start tag.
std::size_t arbeitVon(const std::vector<Draht>& liste, const Karteninhalt& k) {
  const std::size_t n = liste.size();
  const auto mal = [n](long long anzahl) {
    const auto a = static_cast<std::size_t>(std::clamp(anzahl, 1LL, 1LL << 40));
    return n > SIZE_MAX / (a + 1) ? SIZE_MAX : n * (a + 1);
  };
  if (k.typ == "GS") return n;
  if (k.ganz.size() < 2) return 0;
  if (k.typ == "GM" || k.typ == "GR") return mal(k.ganz[1]);
  if (k.typ == "GX") return mal(8);
  // Wires, arcs and helices only add wires, which the cap on their number bounds.
  return 0;
}

// Applies a geometry card to the wire list. False when the card is not one, lacks fields, or
// cannot be applied; the list is then unchanged and the line passes through.
bool anwenden(std::vector<Draht>& liste, const Karteninhalt& k) {
  const std::size_t ganz = k.ganz.size(), reell = k.reell.size();
  if (k.typ == "GS") {
    if (reell < 1) return false;
    skalieren(liste, k.reell[0]);
    return true;
  }
  if (ganz < 2) return false;
  if (k.typ == "GW") {
    if (reell < 7 || !platzFuer(liste, 1)) return false;
    const auto& f = k.reell;
    liste.push_back({k.ganz[0], k.ganz[1], {f[0], f[1], f[2]}, {f[3], f[4], f[5]}, f[6], {}});
    return true;
  }
  if (k.typ == "GA") return reell >= 4 && bogen(liste, k);
  if (k.typ == "GH") return reell >= 7 && wendel(liste, k);
  if (k.typ == "GM") return reell >= 6 && bewegen(liste, k);
  if (k.typ == "GR") return drehkopien(liste, k);
  if (k.typ == "GX") return spiegeln(liste, k);
  return false;
}

// The GW line of a wire, followed by its GC line when it is tapered: nec2c takes the taper only
// from the card directly behind the GW card.
std::string drahtZeile(const Draht& d) {
  std::string zeile = formatiert("GW %lld %lld", d.tag, d.segmente);
  for (const Punkt& p : {d.a, d.b})
    for (const double w : p) zeile += ' ' + Modell::zahl(w);
  zeile += ' ' + Modell::zahl(d.radius);
  if (!d.verjuengung) return zeile;
  const Verjuengung& v = *d.verjuengung;
  return zeile + "\nGC 0 0 " + Modell::zahl(v.verhaeltnis) + ' ' + Modell::zahl(v.radius1) + ' ' +
         Modell::zahl(v.radius2);
}

// The taper fields of a GC card; missing numbers count as 0, as NEC-2 reads blank fields.
Verjuengung verjuengungVon(const Karteninhalt& k) {
  std::vector<double> f = k.reell;
  f.resize(3, 0);
  return {f[0], f[1], f[2]};
}

// The wires of one old tag in deck order: the new tag, the segment count, and the number of
// the wire's last segment counted through the old tag (so a segment is found by binary search,
// not by walking a tag of many wires for every reference to it).
struct Stueck {
  long long neu;
  long long segmente;
  long long ende;
};

class Tagkarte {
 public:
  void neuerDraht(long long alt, long long segmente) {
    const long long neu = static_cast<long long>(neueSegmente_.size()) + 1;
    auto& liste = stuecke_[alt];
    const long long n = std::max(segmente, 0LL);
    long long ende = 0;
    if (__builtin_add_overflow(liste.empty() ? 0 : liste.back().ende, n, &ende)) ende = LLONG_MAX;
    liste.push_back({neu, n, ende});
    neueSegmente_.push_back(n);
  }

  long long naechsterTag() const { return static_cast<long long>(neueSegmente_.size()) + 1; }

  const std::vector<Stueck>* stuecke(long long alt) const {
    const auto it = stuecke_.find(alt);
    return it == stuecke_.end() ? nullptr : &it->second;
  }

  // A tag/segment pair of the old deck under the new numbering. Tag 0 counts segments from
  // the start of the structure, which the renumbering keeps. A pair that names no segment
  // stays one that names none: unchanged, unless the new numbering would give it a meaning,
  // then on the first tag no wire carries.
  std::pair<long long, long long> abbilden(long long tag, long long segment) const {
    if (tag == 0) return {tag, segment};
    if (const auto* liste = stuecke(tag); liste != nullptr && segment >= 1) {
      const auto s = ersterBis(*liste, segment);
      if (s != liste->end()) return {s->neu, segment - (s->ende - s->segmente)};
    }
    return {neuGueltig(tag, segment) ? naechsterTag() : tag, segment};
  }

  // The first wire of a tag whose last segment is `segment` or later; the end when none is.
  static std::vector<Stueck>::const_iterator ersterBis(const std::vector<Stueck>& liste,
                                                       long long segment) {
    return std::lower_bound(liste.begin(), liste.end(), segment,
                            [](const Stueck& s, long long n) { return s.ende < n; });
  }

  // Whether a tag/segment pair names a segment in the renumbered deck.
  bool neuGueltig(long long tag, long long segment) const {
    return tag >= 1 && tag < naechsterTag() && segment >= 1 &&
           segment <= neueSegmente_[static_cast<std::size_t>(tag - 1)];
  }

 private:
  std::map<long long, std::vector<Stueck>> stuecke_;
  std::vector<long long> neueSegmente_;  // by new tag - 1
};

std::string text(long long wert) { return formatiert("%lld", wert); }

// Renumbers one GW line in place; other lines stay.
void neuNummerieren(std::string& zeile, Tagkarte& karte) {
  std::vector<std::string> felder = felderVon(zeile);
  if (felder.size() < 3 || felder[0] != "GW") return;
  const auto alt = ganzzahl(felder[1]);
  const auto segmente = ganzzahl(felder[2]);
  if (!alt || !segmente) return;
  felder[1] = text(karte.naechsterTag());
  karte.neuerDraht(*alt, *segmente);
  zeile = verbunden(felder, ' ');
}

// Rewrites the tag/segment pair in fields i and i + 1, when both are integers.
void paarAbbilden(std::vector<std::string>& felder, std::size_t i, const Tagkarte& karte) {
  const auto tag = ganzzahl(felder[i]);
  const auto segment = ganzzahl(felder[i + 1]);
  if (!tag || !segment) return;
  const auto [neuTag, neuSegment] = karte.abbilden(*tag, *segment);
  felder[i] = text(neuTag);
  felder[i + 1] = text(neuSegment);
}

// LD over a tag, with nec2c's reading of the range: a first segment of 0 loads the whole tag,
// a last segment of 0 means the first one alone, a first segment beyond the last is an error,
// and segments outside the tag are passed over. One LD line per wire the range touches.
// An LD card that cannot be split stays as it is written, unless its tag would then name
// another wire of the renumbered deck: it gets a tag no wire carries, so the kernel reports it.
std::vector<std::string> lastUnveraendert(const std::string& zeile, std::vector<std::string> felder,
                                          long long tag, const Tagkarte& karte) {
  if (!karte.neuGueltig(tag, 1)) return {zeile};
  felder[2] = text(karte.naechsterTag());
  return {verbunden(felder, ' ')};
}

// LD over a tag, with nec2c's reading of the range: a first segment of 0 loads the whole tag,
// a last segment of 0 means the first one alone, a first segment beyond the last is an error,
// and segments outside the tag are passed over. One LD line per wire the range touches, while
// `bytesVorrat` lasts; a card that would write more stays one card.
std::vector<std::string> lastAufteilen(const std::string& zeile, std::vector<std::string> felder,
                                       const Tagkarte& karte, Vorrat& bytesVorrat) {
  const auto tag = ganzzahl(felder[2]);
  const auto erstes = ganzzahl(felder[3]);
  const auto letztesFeld = ganzzahl(felder[4]);
  if (!tag || *tag == 0 || !erstes || !letztesFeld) return {zeile};
  const long long letztes = *letztesFeld == 0 ? *erstes : *letztesFeld;
  const auto* liste = karte.stuecke(*tag);
  if (liste == nullptr) return lastUnveraendert(zeile, std::move(felder), *tag, karte);
  if (*erstes > letztes) return {zeile};
  const long long von = *erstes == 0 ? 1 : std::max(*erstes, 1LL);
  const long long bis = *erstes == 0 ? LLONG_MAX : letztes;
  const auto erster = Tagkarte::ersterBis(*liste, von);
  const auto hinter = bis == LLONG_MAX ? liste->end() : Tagkarte::ersterBis(*liste, bis);
  const auto letzter = hinter == liste->end() ? liste->end() : std::next(hinter);
  std::vector<std::string> zeilen;
  const auto anzahl = static_cast<std::size_t>(std::max<std::ptrdiff_t>(letzter - erster, 0));
  if (!bytesVorrat.nehmen(anzahl * (zeile.size() + lastzeilenZuwachs)))
    return lastUnveraendert(zeile, std::move(felder), *tag, karte);
  for (auto s = erster; s < letzter; ++s) {
    if (s->segmente == 0) continue;
    const long long anfang = s->ende - s->segmente + 1;
    felder[2] = text(s->neu);
    felder[3] = text(std::max(anfang, von) - anfang + 1);
    felder[4] = text(std::min(s->ende, bis) - anfang + 1);
    zeilen.push_back(verbunden(felder, ' '));
  }
  return zeilen;
}

std::vector<std::string> verweiseAbbilden(const std::string& zeile, const Tagkarte& karte,
                                          Vorrat& lastzeilen) {
  std::vector<std::string> felder = felderVon(zeile);
  if (felder.size() < 5) return {zeile};
  const std::string& typ = felder[0];
  if (typ == "EX") {
    // Only the voltage sources (types 0 and 5) name a segment; the plane waves and the
    // current source carry angles and counts in these fields.
    const auto art = ganzzahl(felder[1]);
    if (art && (*art == 0 || *art == 5)) paarAbbilden(felder, 2, karte);
    return {verbunden(felder, ' ')};
  }
  if (typ == "TL" || typ == "NT") {
    if (ganzzahl(felder[1]) && ganzzahl(felder[2]) && ganzzahl(felder[3]) && ganzzahl(felder[4])) {
      paarAbbilden(felder, 1, karte);
      paarAbbilden(felder, 3, karte);
    }
    return {verbunden(felder, ' ')};
  }
  if (typ == "LD") return lastAufteilen(zeile, std::move(felder), karte, lastzeilen);
  return {zeile};
}

}  // namespace

std::vector<double> zahlen(const std::vector<std::string>& felder) {
  std::vector<double> werte;
  for (const std::string& feld : felder) {
    if (feld.find_first_of(" \t\r\n\v\f") != std::string::npos) continue;
    if (const auto wert = zahlLesen(feld)) werte.push_back(*wert);
  }
  return werte;
}

std::string abflachen(std::string_view deck) {
  std::vector<Draht> liste;
  std::vector<std::string> ausgabe;
  Vorrat arbeit(hoechstArbeit);
  bool geometrie = true;
  bool ohneRadius = false;  // the line before made a wire of radius 0, which a GC line tapers
  for (const std::string_view zeile : zeilenVon(deck)) {
    const std::vector<std::string> felder = felderVon(zeile);
    const bool nachDrahtOhneRadius = std::exchange(ohneRadius, false);
    if (felder.empty() || !geometrie || felder[0] == "CM" || felder[0] == "CE") {
      ausgabe.emplace_back(zeile);
      continue;
    }
    if (felder[0] == "GC" && nachDrahtOhneRadius) {
      liste.back().verjuengung = verjuengungVon(gelesen(felder));
      continue;
    }
    if (felder[0] == "GE") {
      for (const Draht& d : liste) ausgabe.push_back(drahtZeile(d));
      ausgabe.emplace_back(zeile);
      geometrie = false;
      continue;
    }
    const Karteninhalt karte = gelesen(felder);
    if (!arbeit.nehmen(arbeitVon(liste, karte)) || !anwenden(liste, karte)) {
      ausgabe.emplace_back(zeile);
      continue;
    }
    ohneRadius = karte.typ == "GW" && liste.back().radius == 0;
  }
  return verbunden(ausgabe, '\n');
}

std::string eindeutigeTags(std::string_view deck) {
  const std::string flach = abflachen(deck);
  std::vector<std::string> zeilen;
  for (const std::string_view z : zeilenVon(flach)) zeilen.emplace_back(z);
  Tagkarte karte;
  for (std::string& zeile : zeilen) neuNummerieren(zeile, karte);
  std::vector<std::string> ausgabe;
  Vorrat lastzeilen(hoechstLastBytes);
  for (const std::string& zeile : zeilen)
    for (std::string& neu : verweiseAbbilden(zeile, karte, lastzeilen))
      ausgabe.push_back(std::move(neu));
  return verbunden(ausgabe, '\n');
}

}  // namespace ferolith::Geometrie
