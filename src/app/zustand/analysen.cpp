// The longer analyses of the window: the frequency sweep, the optimiser with its progress, the
// field-strength map and the kernel self-test. Each takes a copy of what it works on when it
// starts, runs its kernels on a worker thread and stores its outcome on the GUI thread in one
// step, unless a newer job of its kind (or a new document or result) has overtaken it.
#include <algorithm>
#include <cmath>
#include <memory>

#include "kern/analysen/feldstaerke.hpp"
#include "kern/analysen/modellpruefung.hpp"
#include "kern/grund/text.hpp"
#include "kern/lauf/parallel.hpp"
#include "kern/lauf/prozess.hpp"
#include "zustand/app_modell.hpp"
#include "zustand/auftraege.hpp"
#include "zustand/dateien.hpp"

namespace ferolith {

namespace {

constexpr int optimiererSchritte = 300;

// Points per side of the field map's square grid: from 3 × 3 up to 61 × 61 (3,721 near-field
// points, each a row of the kernel's output for the electric and for the magnetic field).
constexpr int feldPunkteMin = 3;
constexpr int feldPunkteMax = 61;

const char* const keineNahfelder = "Der Kern hat keine Nahfelder geliefert";

// The centre of the antenna in the x-y plane: the middle of the segment centres' extent.
std::pair<double, double> mitte(const std::vector<Segment>& segmente) {
  const auto [xMin, xMax] =
      std::minmax_element(segmente.begin(), segmente.end(),
                          [](const Segment& a, const Segment& b) { return a.x < b.x; });
  const auto [yMin, yMax] =
      std::minmax_element(segmente.begin(), segmente.end(),
                          [](const Segment& a, const Segment& b) { return a.y < b.y; });
  return {(xMin->x + xMax->x) / 2, (yMin->y + yMax->y) / 2};
}

// A frequency a kernel may be given. nec2c hangs on 0 MHz over a Sommerfeld ground until the
// time limit, so the jobs refuse such a frequency before any run, as the compute's pre-check
// does for the document's own frequency.
bool frequenzRechenbar(double mhz) { return std::isfinite(mhz) && mhz > 0; }

// What the optimiser page says when no kernel run of the search gave a frequency: its
// costs are penalties only, so its course and values judge nothing; and why, in the words of the
// kernel or of the pre-check.
std::optional<QString> ohneFrequenz(const Optimierer::Bilanz& bilanz) {
  if (bilanz.mitFrequenz > 0 || (bilanz.ohneFrequenz == 0 && bilanz.abgelehnt == 0))
    return std::nullopt;
  std::string text =
      "Kein Lauf lieferte eine Frequenz: jeder Punkt kostet die Strafe für einen Lauf ohne "
      "Ergebnis, Kurve und Werte sagen nichts über die Antenne.";
  if (bilanz.ersteWarnung) text += "\n" + Modellpruefung::necMeldung(*bilanz.ersteWarnung);
  if (bilanz.ersteAblehnung) text += "\nNicht gerechnet: " + *bilanz.ersteAblehnung;
  return QString::fromStdString(text);
}

}  // namespace

bool AppModell::frequenzenRechenbar(std::initializer_list<double> mhz) {
  if (std::all_of(mhz.begin(), mhz.end(), frequenzRechenbar)) return true;
  setFehler(QString::fromUtf8(Modellpruefung::frequenzNichtPositiv));
  return false;
}

void AppModell::gangVerwerfen() {
  auftraege_->ersetzen(Auftraege::Art::gang);
  setGang({});
}

void AppModell::optimierungVerwerfen() {
  auftraege_->ersetzen(Auftraege::Art::optimierung);
  setOptimierer(nullptr);
  setOptVerlauf({});
  setOptWerte({});
  setOptMeldung(std::nullopt);
}

void AppModell::frequenzgangRechnen() {
  // Every frequency of the sweep lies between its ends.
  if (!frequenzenRechenbar({gangVon_, gangBis_})) return;
  // Of two sweeps the one started last shows: the first one's runs end at once.
  auftraege_->ersetzen(Auftraege::Art::gang);
  auftraege_->starten(
      Auftraege::Art::gang,
      [modell = std::shared_ptr<const Modell>(modell_), stand = modellStand_, kern = kernWaehlen(),
       von = gangVon_, bis = gangBis_, punkte = gangPunkte_](Auftrag& auftrag) {
        const auto parallel = static_cast<long long>(prozessorAnzahl());
        // The whole results stay for the export, which writes the sweep as the run without a window
        // writes it for the same range.
        auto ergebnisse = std::make_shared<const std::vector<FrequenzErgebnis>>(
            Analyse::frequenzErgebnisse(*modell, *kern, von, bis, punkte, true, parallel));
        auftrag.anwenden([gang = Analyse::punkte(*ergebnisse, modell->z0), ergebnisse,
                          name = kern->name(), stand](AppModell& app) mutable {
          app.gangSpeichern(std::move(gang), std::move(ergebnisse), std::move(name), stand);
        });
      });
}

void AppModell::optimieren() {
  for (const Ziel& ziel : ziele_)
    if (!frequenzenRechenbar({ziel.mhz})) return;
  // A second start takes the place of the first: its search stops, its runs end at once and its
  // reports are dropped.
  auftraege_->ersetzen(Auftraege::Art::optimierung);
  const auto optimierer = std::make_shared<Optimierer>(*modell_, kernWaehlen(), ziele_);
  setOptimierer(optimierer);
  setOptVerlauf({});
  setOptMeldung(std::nullopt);
  auftraege_->starten(Auftraege::Art::optimierung, [optimierer](Auftrag& auftrag) {
    // However the job is stopped (superseded, "Stopp", quit), the search stops with it.
    const std::stop_callback suche(auftrag.stopp(), [&optimierer] { optimierer->abbrechen(); });
    // Called on the searching thread, which waits for nothing: each report crosses to the GUI
    // thread as a step of its own, in the order the search made them, before the final one.
    bool gemeldet = false;
    const Optimierer::Fortschritt fortschritt = [&](const Optimierer::Stand& stand) {
      gemeldet = true;
      auftrag.anwenden([stand](AppModell& app) {
        std::vector<OptSchritt> verlauf = app.optVerlauf_;
        verlauf.push_back({stand.schritt, stand.kosten});
        app.setOptVerlauf(verlauf);
        app.setOptWerte(stand.werte);
      });
    };
    std::optional<std::map<std::string, double>> werte;
    std::optional<QString> fehler;
    try {
      werte = optimierer->starten(optimiererSchritte, fortschritt);
    } catch (const Prozess::Abgebrochen&) {
      // "Stopp" ended the evaluation under way: the best values reported so far stand, and
      // before the first report there are none (older ones belong to another search).
      if (!gemeldet) werte.emplace();
    } catch (const std::exception& e) {
      fehler = fehlerMeldung(e);
    }
    // The optimiser goes away in the same step as the outcome arrives, success or not. A search
    // in which no run gave a frequency has all its costs equal and so ends at its first report
    // (or before, by "Stopp"): its word comes with the outcome.
    auftrag.anwenden([werte = std::move(werte), fehler,
                      meldung = ohneFrequenz(optimierer->bilanz())](AppModell& app) {
      if (werte) app.setOptWerte(*werte);
      if (fehler) app.setFehler(fehler);
      app.setOptMeldung(meldung);
      app.setOptimierer(nullptr);
    });
  });
}

void AppModell::optimierungStoppen() {
  // The search stops at its next check, and the evaluation under way ends at once.
  if (optimierer_) optimierer_->abbrechen();
  auftraege_->anhalten(Auftraege::Art::optimierung);
}

void AppModell::optimierungUebernehmen() {
  const std::map<std::string, double> werte = optWerte_;
  for (const auto& [name, wert] : werte) {
    modellAendern([&name, ausdruck = formatiert("%.5g", wert)](Modell& modell) {
      const auto variable = std::find_if(modell.variablen.begin(), modell.variablen.end(),
                                         [&](const Variable& v) { return v.name == name; });
      if (variable == modell.variablen.end() || variable->ausdruck == ausdruck) return false;
      variable->ausdruck = ausdruck;
      return true;
    });
  }
  rechnen(false);
}

void AppModell::feldRechnen() {
  const FrequenzErgebnis* frequenz = aktuell();
  if (frequenz == nullptr || frequenz->segmente.empty()) return;
  const auto [mx, my] = mitte(frequenz->segmente);
  FeldErgebnis vorlage;
  vorlage.mhz = frequenz->mhz;
  vorlage.leistung = feldLeistung_;
  vorlage.hoehe = feldHoehe_;
  vorlage.n = std::clamp(feldPunkte_, feldPunkteMin, feldPunkteMax);
  // Of two maps the one started last shows; and a map belongs to the result it was started
  // for, so a newer result voids it.
  auftraege_->ersetzen(Auftraege::Art::feld);
  auftraege_->starten(
      Auftraege::Art::feld, [kern = kernWaehlen(), modell = std::shared_ptr<const Modell>(modell_),
                             vorlage, halb = feldHalb_, mx, my, grundlage = ergebnisStand_,
                             modellStand = modellStand_](Auftrag& auftrag) {
        std::optional<NECErgebnis> ergebnis;
        QString fehler;
        try {
          // The map's own deck (its frequency, the near-field grid) is what the pre-check judges.
          const Modell feldmodell =
              Feldstaerke::modell(*modell, vorlage.mhz, vorlage.hoehe, mx, my, halb, vorlage.n);
          const std::string deck = feldmodell.deck();
          if (const auto meldung = Modellpruefung::vorpruefen(feldmodell, *kern))
            throw KernFehler(*meldung);
          ergebnis = ganzRechnen(*kern, deck);
        } catch (const Prozess::Abgebrochen&) {
          throw;  // a newer map or the quit ended it: nothing to report
        } catch (const std::exception& e) {
          fehler = fehlerMeldung(e);
        }
        auftrag.anwenden([ergebnis = std::move(ergebnis), fehler, vorlage, grundlage,
                          modellStand](AppModell& app) {
          if (app.ergebnisStand_ != grundlage) return;
          if (!ergebnis) {
            app.setFehler(fehler);
            return;
          }
          const FrequenzErgebnis* erste =
              ergebnis->frequenzen.empty() ? nullptr : &ergebnis->frequenzen.front();
          if (erste == nullptr || !erste->leistungEingang || erste->nahfeldE.empty()) {
            app.setFehler(QString::fromUtf8(keineNahfelder));
            return;
          }
          FeldErgebnis feld = vorlage;
          feld.pNEC = *erste->leistungEingang;
          feld.e = erste->nahfeldE;
          feld.h = erste->nahfeldH;
          app.feldSetzen(feld, modellStand);
        });
      });
}

void AppModell::selbsttestStarten() {
  const RechenkernZeiger kern = kernWaehlen();
  // A second start for the kernel under test only brings back its sheet, whose rows stay as
  // they are; a start for another kernel takes the place of that test.
  if (selbsttestLaeuft_ && kern->kennung() == selbsttestKennung_) {
    setZeigeSelbsttest(true);
    return;
  }
  selbsttestKennung_ = kern->kennung();
  setSelbsttestKern(QString::fromStdString(kern->name()));
  setZeigeSelbsttest(true);
  setSelbsttest({});
  // A new start empties the rows, and the test it replaces ends its runs at once: its rows
  // belong to another kernel and must not fill them again.
  auftraege_->ersetzen(Auftraege::Art::selbsttest);
  auftraege_->starten(Auftraege::Art::selbsttest, [kern](Auftrag& auftrag) {
    auftrag.anwenden(
        [zeilen = Selbsttest::laufen(*kern)](AppModell& app) { app.setSelbsttest(zeilen); });
  });
}

}  // namespace ferolith
