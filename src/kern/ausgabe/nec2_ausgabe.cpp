// Reads NEC-2 text output into result records. nec2c prints fixed headings ("ANTENNA INPUT
// PARAMETERS", "RADIATION PATTERNS", ...) followed by column titles and rows of numbers; other
// kernels imitate that layout, so the reader relies on keywords and on counting numbers only.
#include "kern/ausgabe/nec2_ausgabe.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>

#include "kern/ausgabe/nec2_ablauf.hpp"
#include "kern/ausgabe/nec2_zahlen.hpp"
#include "kern/grund/text.hpp"

namespace ferolith::NEC2Ausgabe {

namespace {

// Speed of light in megametres per second: the wavelength in metres is c0 / f with f in MHz.
constexpr double c0 = 299.792458;

// The widest row any table needs: the segmentation table's twelve numbers, and the twelfth
// number that tells the two layouts of the input-parameter table apart.
constexpr std::size_t maxSpalten = 12;

// Numbers of one table row, read no further than the table needs.
struct Zeilenzahlen {
  std::array<double, maxSpalten> wert{};
  std::size_t anzahl = 0;
};

bool enthaelt(std::string_view zeile, std::string_view wort) {
  return zeile.find(wort) != std::string_view::npos;
}

Zeilenzahlen zahlenBis(std::string_view zeile, std::size_t grenze) {
  Zeilenzahlen z;
  zahlenDurchgehen(zeile, grenze,
                   [&z](double wert, std::string_view) { z.wert[z.anzahl++] = wert; });
  return z;
}

// An integer column: the printed value truncated toward zero. Garbage that is no finite
// integer of sensible size (a kernel printing "nan" or "1e300" as a segment number) makes the
// row unusable.
std::optional<int> ganzzahl(double wert) {
  if (!std::isfinite(wert)) return std::nullopt;
  const double t = std::trunc(wert);
  if (t < -2147483648.0 || t > 2147483647.0) return std::nullopt;
  return static_cast<int>(t);
}

// A region of the text that echoes the deck's comment cards: nec2c prints them under its
// "COMMENTS" heading, one per line, up to the first empty line. A comment may say anything
// ("FREQUENCY : 7", "WARNING"), so none of it is result text.
struct Bereich {
  std::size_t anfang = 0;
  std::size_t ende = 0;
};

std::vector<Bereich> kommentarBereiche(std::string_view text) {
  constexpr std::string_view kopf = "- COMMENTS -";
  std::vector<Bereich> bereiche;
  std::size_t suche = 0;
  while (true) {
    const std::size_t treffer = text.find(kopf, suche);
    if (treffer == std::string_view::npos) break;
    const std::size_t zeilenanfang = text.rfind('\n', treffer);
    const std::size_t anfang = zeilenanfang == std::string_view::npos ? 0 : zeilenanfang + 1;
    const std::size_t leer = text.find("\n\n", treffer);
    const std::size_t ende = leer == std::string_view::npos ? text.size() : leer + 1;
    bereiche.push_back({anfang, ende});
    suche = ende;
  }
  return bereiche;
}

// The region that holds the byte at `pos`, or none. The regions are sorted and disjoint, so a
// binary search finds it: a text of many comment echoes must not cost their number per line.
const Bereich* bereichBei(const std::vector<Bereich>& bereiche, std::size_t pos) {
  const auto danach =
      std::upper_bound(bereiche.begin(), bereiche.end(), pos,
                       [](std::size_t p, const Bereich& b) { return p < b.anfang; });
  if (danach == bereiche.begin()) return nullptr;
  const Bereich& b = *std::prev(danach);
  return pos < b.ende ? &b : nullptr;
}

bool enthaeltAusserhalb(std::string_view text, std::string_view wort,
                        const std::vector<Bereich>& bereiche) {
  std::size_t suche = 0;
  while (true) {
    const std::size_t treffer = text.find(wort, suche);
    if (treffer == std::string_view::npos) return false;
    const Bereich* b = bereichBei(bereiche, treffer);
    if (b == nullptr) return true;
    suche = b->ende;
  }
}

// nec2c's banner, and its closing line, which it prints last of all ("TOTAL RUN TIME: 40 msec").
constexpr std::string_view nec2cKopf = "NUMERICAL ELECTROMAGNETICS CODE (nec2c)";
constexpr std::string_view nec2cSchluss = "TOTAL RUN TIME";

// Line feeds only: CR LF and lone CR become LF.
std::string zeilenendenVereinheitlicht(std::string_view text) {
  std::string ergebnis;
  ergebnis.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      ergebnis.push_back(text[i]);
      continue;
    }
    ergebnis.push_back('\n');
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return ergebnis;
}

// The last non-empty piece of the line split at any of `trenner`; empty when there is none.
std::string_view letzterTeil(std::string_view zeile, std::string_view trenner) {
  std::size_t ende = zeile.size();
  while (ende > 0) {
    const std::size_t t = zeile.find_last_of(trenner, ende - 1);
    const std::size_t anfang = t == std::string_view::npos ? 0 : t + 1;
    if (anfang < ende) return zeile.substr(anfang, ende - anfang);
    if (t == std::string_view::npos) break;
    ende = t;
  }
  return {};
}

std::optional<double> ersteZahl(std::string_view text) {
  const Zeilenzahlen z = zahlenBis(text, 1);
  if (z.anzahl == 0) return std::nullopt;
  return z.wert[0];
}

// The value after the last "=" of a power or efficiency line ("INPUT POWER   =  4.4436E-03
// Watts"), or the first number of a line without "=".
std::optional<double> wertDerZeile(std::string_view zeile) {
  return ersteZahl(letzterTeil(zeile, "="));
}

// A printed number and how precisely it was printed: half a unit of its last digit.
struct GedruckteZahl {
  double wert = 0;
  double halbeStelle = 0;  // 0 when the form tells no precision; then only equal values agree
};

// Half a unit of the last digit of a plain decimal piece ("8.6952E+02" gives 0.005, "14.2"
// gives 0.05); 0 for other forms (hexadecimal, infinity).
double halbeLetzteStelle(std::string_view stueck) {
  if (!stueck.empty() && (stueck.front() == '-' || stueck.front() == '+')) stueck.remove_prefix(1);
  const std::size_t e = stueck.find_first_of("eE");
  const std::string_view mantisse = stueck.substr(0, e);
  if (mantisse.empty() || mantisse.find_first_not_of("0123456789.") != std::string_view::npos)
    return 0;
  long long exponent = 0;
  if (e != std::string_view::npos) {
    const auto gelesen = ganzzahlLesen(stueck.substr(e + 1));
    if (!gelesen || std::llabs(*gelesen) > 300) return 0;
    exponent = *gelesen;
  }
  const std::size_t punkt = mantisse.find('.');
  const auto nachkomma =
      static_cast<long long>(punkt == std::string_view::npos ? 0 : mantisse.size() - punkt - 1);
  if (nachkomma > 300) return 0;
  return 0.5 * std::pow(10.0, static_cast<double>(exponent - nachkomma));
}

// The frequency in MHz after the last ":" or "=" of a frequency line; 0 without a number.
GedruckteZahl frequenzDerZeile(std::string_view zeile) {
  std::optional<GedruckteZahl> erste;
  zahlenDurchgehen(letzterTeil(zeile, ":="), 1, [&erste](double wert, std::string_view stueck) {
    erste = GedruckteZahl{wert, halbeLetzteStelle(stueck)};
  });
  return erste.value_or(GedruckteZahl{});
}

// Pairs printed frequencies with requested ones. A kernel prints its frequencies in the order
// they were asked for, so the one after the last match is tried first; otherwise the agreeing
// request that comes first from there on (else the first of all) wins, which keeps steps finer
// than the printed digits apart.
class Frequenzzuordnung {
 public:
  explicit Frequenzzuordnung(const std::vector<double>& angefordert) {
    for (const double f : angefordert)
      if (!std::isnan(f)) angefordert_.push_back(f);
    sortiert_.resize(angefordert_.size());
    for (std::size_t i = 0; i < sortiert_.size(); ++i) sortiert_[i] = i;
    std::stable_sort(sortiert_.begin(), sortiert_.end(), [this](std::size_t a, std::size_t b) {
      return angefordert_[a] < angefordert_[b];
    });
  }

  double zu(GedruckteZahl gedruckt) {
    // Binary rounding of the two decimal texts must not push an exact half digit out.
    const double toleranz = gedruckt.halbeStelle * (1 + 1e-9);
    const auto stimmt = [&](double f) { return std::fabs(f - gedruckt.wert) <= toleranz; };
    if (naechste_ < angefordert_.size() && stimmt(angefordert_[naechste_]))
      return nehmen(naechste_);
    auto it =
        std::lower_bound(sortiert_.begin(), sortiert_.end(), gedruckt.wert - toleranz,
                         [this](std::size_t i, double wert) { return angefordert_[i] < wert; });
    std::optional<std::size_t> danach, davor;
    for (; it != sortiert_.end() && stimmt(angefordert_[*it]); ++it) {
      auto& wahl = *it >= naechste_ ? danach : davor;
      if (!wahl || *it < *wahl) wahl = *it;
    }
    if (danach) return nehmen(*danach);
    if (davor) return nehmen(*davor);
    return gedruckt.wert;
  }

 private:
  double nehmen(std::size_t i) {
    naechste_ = i + 1;
    return angefordert_[i];
  }

  std::vector<double> angefordert_;    // in the order the deck asks for them
  std::vector<std::size_t> sortiert_;  // their indices by ascending value
  std::size_t naechste_ = 0;
};

bool istFrequenzzeile(std::string_view zeile) {
  return enthaelt(zeile, "FREQUENCY :") || enthaelt(zeile, "FREQUENCY:") ||
         enthaelt(zeile, "FREQUENCY=");
}

// nec2c's section headings: one title framed by runs of dashes ("---- POWER BUDGET ----"),
// unlike the column titles of a table, which hold several such runs.
bool istGestrichelterTitel(std::string_view zeile) {
  const std::string_view rumpf = ohneRaender(zeile, " \t");
  if (rumpf.size() < 5 || rumpf.substr(0, 2) != "--" || rumpf.substr(rumpf.size() - 2) != "--")
    return false;
  const std::string_view titel = ohneRaender(rumpf, "- ");
  return !titel.empty() && titel.find("--") == std::string_view::npos;
}

// Whether a line opens a section of its own, so that a table whose first row has not come
// yet has none: a kernel prints a table's heading even when it selects no row (nec2c's current
// table under a PT card that names no segment).
bool istAbschnittsbeginn(std::string_view zeile) {
  static constexpr std::string_view woerter[] = {"SEGMENTATION DATA",
                                                 "ANTENNA INPUT PARAMETERS",
                                                 "CURRENTS AND LOCATION",
                                                 "NEAR ELECTRIC FIELDS",
                                                 "NEAR MAGNETIC FIELDS",
                                                 "RADIATION PATTERNS",
                                                 "ANTENNA ENVIRONMENT",
                                                 "INPUT POWER",
                                                 "RADIATED POWER",
                                                 "EFFICIENCY",
                                                 "DATA CARD"};
  for (const std::string_view wort : woerter)
    if (enthaelt(zeile, wort)) return true;
  return istFrequenzzeile(zeile) || istGestrichelterTitel(zeile);
}

// The kinds of table a reader counts, in the order of its count by kind.
enum class Tabellenart { segmente, quellen, stroeme, nahfeld, diagramm };

// The table begun last: which of its kind it is (from 0), the rows taken, the frequency it
// belongs to, and whether the text ends with it.
struct Tabellenstand {
  Tabellenart art = Tabellenart::segmente;
  std::size_t nummer = 0;
  std::size_t zeilen = 0;
  std::optional<double> mhz;
  bool bisZumEnde = false;
};

class Leser {
 public:
  Leser(std::string_view text, const std::vector<double>& angefordert)
      : text_(text), kommentare_(kommentarBereiche(text)), zuordnung_(angefordert) {
    // nec2c reports the environment it really computed in ("FREE SPACE", "PERFECT GROUND",
    // "FINITE GROUND - ...") for every frequency, and that report decides (see umgebungLesen).
    // Before it, or for kernels that print none, the mention of a ground anywhere is the best
    // evidence.
    boden_ = enthaeltAusserhalb(text, "GROUND PLANE SPECIFIED", kommentare_) ||
             enthaeltAusserhalb(text, "FINITE GROUND", kommentare_) ||
             enthaeltAusserhalb(text, "PERFECT GROUND", kommentare_);
    nec2c_ = enthaeltAusserhalb(text, nec2cKopf, kommentare_);
  }

  NECErgebnis lesen() {
    std::size_t pos = 0;
    while (pos < text_.size()) pos = zeileLesen(pos);
    if (offen_) ergebnis_.frequenzen.push_back(std::move(*offen_));
    offen_.reset();
    return std::move(ergebnis_);
  }

  // What the read result lacks of what the deck asks (`soll`), because the text ends too early;
  // none for a whole output, and none for one without any frequency, which is no result at all
  // and taken as such by every caller. Only the end of a text can be missing: the table begun
  // last counts when nothing but its cut line follows it, the feed of the last frequency, the
  // number of frequencies, and last nec2c's closing line.
  // The table it ends with is marked cut at the last frequency (the only one still open when
  // the text ended): when it holds fewer rows than asked, or when nec2c's closing line is what
  // tells the cut and the deck does not say how many rows the table needs.
  std::optional<std::string> fehlendes(const Nec2Ablauf::Ablauf& soll,
                                       NECErgebnis& ergebnis) const {
    if (ergebnis.frequenzen.empty()) return std::nullopt;
    std::vector<std::string> teile;
    const auto tabelle = tabelleFehlt(soll);
    if (tabelle) teile.push_back(tabelle->text);
    const auto& frequenzen = ergebnis.frequenzen;
    if (soll.spannungsquelle && frequenzen.back().quellen.empty())
      teile.push_back(bei(frequenzen.back().mhz) + " fehlen die Werte der Speisung (EX)");
    const auto geliefert = static_cast<double>(frequenzen.size());
    if (geliefert < soll.frequenzen) {
      teile.push_back(formatiert("es fehlen %.0f der %.0f Frequenzen (FR)",
                                 soll.frequenzen - geliefert, soll.frequenzen));
    }
    if (teile.empty() && nec2c_ && !schlussGelesen_) {
      teile.push_back("das Ende der Ausgabe von nec2c fehlt (sie bricht " +
                      bei(frequenzen.back().mhz) + " ab)");
      if (letzteTabelle_ && letzteTabelle_->bisZumEnde && !sollZeilen(soll)) {
        abgeschnittenMarkieren(letzteTabelle_->art, ergebnis.frequenzen.back());
      }
    }
    if (tabelle) abgeschnittenMarkieren(tabelle->art, ergebnis.frequenzen.back());
    if (teile.empty()) return std::nullopt;
    std::string text = teile.front();
    for (std::size_t i = 1; i < teile.size(); ++i) text += "; " + teile[i];
    return text;
  }

 private:
  static std::string bei(double mhz) { return formatiert("bei %.6g MHz", mhz); }

  static void abgeschnittenMarkieren(Tabellenart art, FrequenzErgebnis& f) {
    if (art == Tabellenart::diagramm) f.diagrammAbgeschnitten = true;
    if (art == Tabellenart::stroeme) f.stroemeAbgeschnitten = true;
    if (art == Tabellenart::nahfeld) f.nahfeldAbgeschnitten = true;
  }

  // The rows the deck asks of the table begun last: a row per segment of the segmentation
  // table in a current table (unless a PT card chooses them), a row per direction or point of
  // its card in a pattern or near-field table; none where the deck does not tell.
  std::optional<double> sollZeilen(const Nec2Ablauf::Ablauf& soll) const {
    const Tabellenstand& t = *letzteTabelle_;
    switch (t.art) {
      case Tabellenart::stroeme:
        if (soll.stromAuswahl || segmenttabelle_.empty()) return std::nullopt;
        return static_cast<double>(segmenttabelle_.size());
      case Tabellenart::diagramm:
        return Nec2Ablauf::zeilenDerTabelle(soll.diagramme, t.nummer);
      case Tabellenart::nahfeld:
        return Nec2Ablauf::zeilenDerTabelle(soll.nahfelder, t.nummer);
      case Tabellenart::segmente:
      case Tabellenart::quellen:
        break;
    }
    return std::nullopt;
  }

  struct Tabellenluecke {
    Tabellenart art;
    std::string text;
  };

  // A table that the text ends with, holding fewer rows than the deck asks of it.
  std::optional<Tabellenluecke> tabelleFehlt(const Nec2Ablauf::Ablauf& soll) const {
    if (!letzteTabelle_ || !letzteTabelle_->bisZumEnde) return std::nullopt;
    const Tabellenstand& t = *letzteTabelle_;
    const std::optional<double> zeilen = sollZeilen(soll);
    const auto gelesen = static_cast<double>(t.zeilen);
    if (!zeilen || gelesen >= *zeilen) return std::nullopt;
    const char* format =
        t.art == Tabellenart::stroeme    ? "%s fehlen die Ströme von %.0f der %.0f Segmente"
        : t.art == Tabellenart::diagramm ? "%s fehlen %.0f der %.0f Richtungen des Diagramms (RP)"
                                         : "%s fehlen %.0f der %.0f Nahfeldpunkte (NE/NH)";
    const std::string wo = t.mhz ? bei(*t.mhz) : std::string("zuletzt");
    return Tabellenluecke{t.art, formatiert(format, wo.c_str(), *zeilen - gelesen, *zeilen)};
  }

  // Whether the text holds no more than the line at `pos` (a line cut short) and blank lines.
  bool nurNochEineZeile(std::size_t pos) const {
    const std::size_t umbruch = text_.find('\n', pos);
    return umbruch == std::string_view::npos ||
           text_.find_first_not_of(" \t\n", umbruch) == std::string_view::npos;
  }

  std::string_view zeileAb(std::size_t pos) const {
    const std::size_t ende = text_.find('\n', pos);
    return text_.substr(pos, ende == std::string_view::npos ? std::string_view::npos : ende - pos);
  }

  // The line after `zeile`, which starts at `pos`.
  std::size_t naechsteZeile(std::size_t pos, std::string_view zeile) const {
    return std::min(text_.size(), pos + zeile.size() + 1);
  }
  std::size_t naechsteZeile(std::size_t pos) const { return naechsteZeile(pos, zeileAb(pos)); }

  // The end of the comment echo that starts at `pos`, or `pos` itself outside one.
  std::size_t kommentarEnde(std::size_t pos) const {
    const Bereich* b = bereichBei(kommentare_, pos);
    return b == nullptr ? pos : b->ende;
  }

  // Examines the line at `pos` and gives the position of the next line to examine.
  std::size_t zeileLesen(std::size_t pos) {
    if (const std::size_t ende = kommentarEnde(pos); ende != pos) return ende;
    const std::string_view zeile = zeileAb(pos);
    if (enthaelt(zeile, "SEGMENTATION DATA")) {
      return tabelleLesen(Tabellenart::segmente, pos, 12, 12,
                          [this](const Zeilenzahlen& z) { segmentationszeile(z); });
    }
    if (istFrequenzzeile(zeile)) frequenzOeffnen(zuordnung_.zu(frequenzDerZeile(zeile)));
    if (enthaelt(zeile, "ANTENNA INPUT PARAMETERS")) {
      laufteil(Laufteil::quellen);
      return tabelleLesen(Tabellenart::quellen, pos, 9, 12,
                          [this](const Zeilenzahlen& z) { quellenzeile(z); });
    }
    if (enthaelt(zeile, "CURRENTS AND LOCATION")) {
      laufteil(Laufteil::stroeme);
      return tabelleLesen(Tabellenart::stroeme, pos, 10, 10,
                          [this](const Zeilenzahlen& z) { stromzeile(z); });
    }
    if (enthaelt(zeile, "NEAR ELECTRIC FIELDS") || enthaelt(zeile, "NEAR MAGNETIC FIELDS")) {
      const bool elektrisch = enthaelt(zeile, "ELECTRIC");
      return tabelleLesen(
          Tabellenart::nahfeld, pos, 9, 9,
          [this, elektrisch](const Zeilenzahlen& z) { nahfeldzeile(z, elektrisch); });
    }
    if (enthaelt(zeile, "ANTENNA ENVIRONMENT")) {
      umgebungLesen(naechsteZeile(pos, zeile));
      return naechsteZeile(pos, zeile);
    }
    if (offen_) {
      if (enthaelt(zeile, "INPUT POWER")) {
        laufteil(Laufteil::leistung);
        offen_->leistungEingang = wertDerZeile(zeile);
      }
      if (enthaelt(zeile, "RADIATED POWER")) offen_->leistungAbgestrahlt = wertDerZeile(zeile);
      if (enthaelt(zeile, "EFFICIENCY")) offen_->wirkungsgrad = wertDerZeile(zeile);
    }
    if (enthaelt(zeile, "RADIATION PATTERNS")) {
      return tabelleLesen(Tabellenart::diagramm, pos, 5, 5,
                          [this](const Zeilenzahlen& z) { diagrammzeile(z); });
    }
    if (enthaelt(zeile, "ERROR") || enthaelt(zeile, "WARNING")) {
      ergebnis_.warnungen.emplace_back(ohneRaender(zeile, " \t"));
    }
    if (enthaelt(zeile, nec2cSchluss)) schlussGelesen_ = true;
    return naechsteZeile(pos, zeile);
  }

  // Reads the table whose heading is the line at `kopf`: rows start at the first line after it
  // that begins with a number, unless a section heading comes first (then the table is empty),
  // and go on while a line begins with a number and holds at least `mindestens` numbers. Gives
  // the position of the line that ended the table. A row must begin with a number: nec2c
  // echoes the next data card ("DATA CARD No: 4 EN 0 0 0 0 0.00000E+00 ...") right after a
  // table, and that echo holds as many numbers as a row.
  template <typename Zeile>
  std::size_t tabelleLesen(Tabellenart art, std::size_t kopf, std::size_t mindestens,
                           std::size_t grenze, Zeile&& zeileVerarbeiten) {
    Tabellenstand& stand = letzteTabelle_.emplace();
    stand.art = art;
    stand.nummer = begonnen_[static_cast<std::size_t>(art)]++;
    if (offen_) stand.mhz = offen_->mhz;
    const std::size_t ende = tabellenzeilenLesen(kopf, mindestens, grenze, stand.zeilen,
                                                 std::forward<Zeile>(zeileVerarbeiten));
    stand.bisZumEnde = nurNochEineZeile(ende);
    return ende;
  }

  template <typename Zeile>
  std::size_t tabellenzeilenLesen(std::size_t kopf, std::size_t mindestens, std::size_t grenze,
                                  std::size_t& zeilen, Zeile&& zeileVerarbeiten) {
    std::size_t pos = naechsteZeile(kopf);
    while (pos < text_.size()) {
      pos = kommentarEnde(pos);
      if (pos >= text_.size()) break;
      const std::string_view zeile = zeileAb(pos);
      if (beginntMitZahl(zeile)) break;
      if (istAbschnittsbeginn(zeile)) return pos;
      pos = naechsteZeile(pos, zeile);
    }
    while (pos < text_.size()) {
      const std::string_view zeile = zeileAb(pos);
      if (!beginntMitZahl(zeile)) break;
      const Zeilenzahlen z = zahlenBis(zeile, grenze);
      if (z.anzahl < mindestens) break;
      zeileVerarbeiten(z);
      ++zeilen;
      pos = naechsteZeile(pos, zeile);
    }
    return pos;
  }

  void frequenzOeffnen(double mhz) {
    if (offen_) ergebnis_.frequenzen.push_back(std::move(*offen_));
    offen_.emplace();
    offen_->mhz = mhz;
    offen_->mitBoden = boden_;
    gelesen_.clear();
  }

  // The parts of one run at a frequency. nec2c runs again at the same frequency, without a new
  // frequency heading, for a card that changes the excitation or the kernel (EX and XQ, EK
  // before NE, NH or RP): a part that comes a second time starts that run, whose sources,
  // currents and power replace the earlier run's. Its pattern and near fields are added as
  // printed.
  enum class Laufteil { quellen, stroeme, leistung };

  void laufteil(Laufteil teil) {
    if (!offen_) return;
    if (std::find(gelesen_.begin(), gelesen_.end(), teil) != gelesen_.end()) {
      gelesen_.clear();
      offen_->impedanz.reset();
      offen_->quellen.clear();
      offen_->segmente.clear();
      offen_->stroemeGeliefert = false;
      offen_->leistungEingang.reset();
      offen_->leistungAbgestrahlt.reset();
      offen_->wirkungsgrad.reset();
    }
    gelesen_.push_back(teil);
  }

  // The lines under an "ANTENNA ENVIRONMENT" heading, up to the next blank line, name either
  // free space or a kind of ground. nec2c's "GROUND PLANE SPECIFIED." only echoes the GE card:
  // "GE 1" without a GN card is still computed in free space.
  // Headings one after the other share the lines up to the blank line; the last block read is
  // remembered (its end and its last line naming a ground), so each line is read once.
  void umgebungLesen(std::size_t pos) {
    if (pos < umgebung_.anfang || pos > umgebung_.ende) {
      umgebung_ = {pos, pos, std::string_view::npos};
      while (umgebung_.ende < text_.size()) {
        const std::string_view zeile = zeileAb(umgebung_.ende);
        if (ohneRaender(zeile, " \t").empty()) break;
        if (enthaelt(zeile, "GROUND")) umgebung_.letzterBoden = umgebung_.ende;
        umgebung_.ende = naechsteZeile(umgebung_.ende, zeile);
      }
    }
    const bool boden =
        umgebung_.letzterBoden != std::string_view::npos && umgebung_.letzterBoden >= pos;
    boden_ = boden;
    if (offen_) offen_->mitBoden = boden;
  }

  void segmentationszeile(const Zeilenzahlen& z) {
    const auto nummer = ganzzahl(z.wert[0]);
    const auto vorher = ganzzahl(z.wert[8]);
    const auto nachher = ganzzahl(z.wert[10]);
    const auto tag = ganzzahl(z.wert[11]);
    if (!nummer || !vorher || !nachher || !tag) return;
    Segment s;
    s.nummer = *nummer;
    s.tag = *tag;
    s.x = z.wert[1];
    s.y = z.wert[2];
    s.z = z.wert[3];
    s.laenge = z.wert[4];
    s.alpha = z.wert[5];
    s.beta = z.wert[6];
    s.radius = z.wert[7];
    s.vorher = vorher;
    s.nachher = nachher;
    segmenttabelle_[*nummer] = s;
  }

  // Input-parameter rows come in two layouts: nec2c prints tag, segment, voltage, current,
  // impedance, admittance and power (11 numbers); some kernels put a further column after the
  // segment number (12 or more).
  void quellenzeile(const Zeilenzahlen& z) {
    if (!offen_) return;
    const auto tag = ganzzahl(z.wert[0]);
    const auto segment = ganzzahl(z.wert[1]);
    if (!tag || !segment) return;
    const std::size_t a = z.anzahl >= 12 ? 3 : 2;
    Quelle q;
    q.tag = *tag;
    q.segment = *segment;
    q.spannung = {z.wert[a], z.wert[a + 1]};
    q.strom = {z.wert[a + 2], z.wert[a + 3]};
    q.impedanz = {z.wert[a + 4], z.wert[a + 5]};
    if (!offen_->impedanz) offen_->impedanz = q.impedanz;
    offen_->quellen.push_back(q);
  }

  // A current row gives positions in wavelengths; the segmentation table, when there was one,
  // gives the same segment in metres with its angles, radius and connections.
  void stromzeile(const Zeilenzahlen& z) {
    const auto nummer = ganzzahl(z.wert[0]);
    const auto tag = ganzzahl(z.wert[1]);
    if (!nummer || !tag) return;
    Segment s;
    if (const auto bekannt = segmenttabelle_.find(*nummer); bekannt != segmenttabelle_.end()) {
      s = bekannt->second;
    } else {
      const double lambda = offen_ && offen_->mhz > 0 ? c0 / offen_->mhz : 1;
      s.nummer = *nummer;
      s.tag = *tag;
      s.x = lambda * z.wert[2];
      s.y = lambda * z.wert[3];
      s.z = lambda * z.wert[4];
      s.laenge = lambda * z.wert[5];
    }
    s.strom = {z.wert[6], z.wert[7]};
    if (!offen_) return;
    offen_->segmente.push_back(s);
    offen_->stroemeGeliefert = true;
  }

  void nahfeldzeile(const Zeilenzahlen& z, bool elektrisch) {
    if (!offen_) return;
    Nahfeldpunkt p;
    p.x = z.wert[0];
    p.y = z.wert[1];
    p.z = z.wert[2];
    p.betrag = {z.wert[3], z.wert[5], z.wert[7]};
    p.phase = {z.wert[4], z.wert[6], z.wert[8]};
    (elektrisch ? offen_->nahfeldE : offen_->nahfeldH).push_back(std::move(p));
  }

  // Pattern rows carry axial ratio, tilt, the polarisation sense as a word and the field
  // components after the five angles and gains; only those five are kept.
  void diagrammzeile(const Zeilenzahlen& z) {
    if (!offen_) return;
    offen_->diagramm.push_back({z.wert[0], z.wert[1], z.wert[2], z.wert[3], z.wert[4]});
  }

  // The environment block read last: its lines from `anfang` up to the blank line at `ende`,
  // and the last of them that names a ground.
  struct Umgebungsblock {
    std::size_t anfang = std::string_view::npos;
    std::size_t ende = 0;
    std::size_t letzterBoden = std::string_view::npos;
  };

  std::string_view text_;
  std::vector<Bereich> kommentare_;
  Frequenzzuordnung zuordnung_;
  Umgebungsblock umgebung_;
  bool boden_ = false;
  std::optional<FrequenzErgebnis> offen_;
  std::vector<Laufteil> gelesen_;  // parts of the open frequency's current run
  std::unordered_map<int, Segment> segmenttabelle_;
  NECErgebnis ergebnis_;
  std::optional<Tabellenstand> letzteTabelle_;
  std::array<std::size_t, 5> begonnen_{};  // tables begun, by kind
  bool nec2c_ = false;                     // the text is nec2c's, by its banner
  bool schlussGelesen_ = false;            // nec2c's closing line came
};

}  // namespace

NECErgebnis lesen(std::string_view text) { return lesen(text, {}); }

namespace {

// Reads with a Leser on the text with its line ends made uniform, copied only when it has CRs.
template <typename Lesen>
auto mitEinheitlichenZeilenenden(std::string_view text, Lesen&& lesen) {
  if (text.find('\r') == std::string_view::npos) return lesen(text);
  const std::string einheitlich = zeilenendenVereinheitlicht(text);
  return lesen(std::string_view(einheitlich));
}

std::vector<double> frequenzenDerKarten(const std::vector<Nec2Ablauf::Kartenzeile>& karten) {
  // More than any sweep asks for; a deck asking millions must not fill the memory.
  constexpr std::size_t hoechstens = 100000;
  std::vector<double> liste;
  for (const Nec2Ablauf::Kartenzeile& karte : karten) {
    if (liste.size() >= hoechstens || karte.typ == "EN") break;
    if (karte.typ != "FR") continue;
    const auto feld = [&karte](std::size_t i) { return karte.feld(i).value_or(0); };
    const bool multiplikativ = std::trunc(feld(0)) == 1;
    const double start = feld(4), schritt = feld(5);
    const double anzahl = std::trunc(feld(1));
    const std::size_t n =
        anzahl >= 1 ? static_cast<std::size_t>(std::min<double>(anzahl, hoechstens)) : 1;
    for (std::size_t i = 0; i < n && liste.size() < hoechstens; ++i) {
      const auto k = static_cast<double>(i);
      liste.push_back(multiplikativ ? start * std::pow(schritt, k) : start + k * schritt);
    }
  }
  return liste;
}

}  // namespace

NECErgebnis lesen(std::string_view text, const std::vector<double>& angefordert) {
  return mitEinheitlichenZeilenenden(
      text, [&](std::string_view t) { return Leser(t, angefordert).lesen(); });
}

Gelesen lesenFuerDeck(std::string_view text, std::string_view deck) {
  const auto karten = Nec2Ablauf::karten(deck);
  const auto angefordert = frequenzenDerKarten(karten);
  const Nec2Ablauf::Ablauf soll = Nec2Ablauf::ablauf(karten);
  return mitEinheitlichenZeilenenden(text, [&](std::string_view t) {
    Leser leser(t, angefordert);
    Gelesen gelesen{leser.lesen(), std::nullopt};
    gelesen.fehlt = leser.fehlendes(soll, gelesen.ergebnis);
    return gelesen;
  });
}

std::vector<double> angeforderteFrequenzen(std::string_view deck) {
  return frequenzenDerKarten(Nec2Ablauf::karten(deck));
}

}  // namespace ferolith::NEC2Ausgabe
