// The longer analyses of the window: the frequency sweep, the optimiser with its progress, the
// field-strength map and the kernel self-test. Each takes a copy of what it works on when it
// starts, runs its kernels on a worker thread and stores its outcome on the GUI thread in one
// step, unless a newer job of its kind (or a new document or result) has overtaken it.
#include <algorithm>
#include <memory>

#include "kern/feldstaerke.hpp"
#include "kern/nec2c_kern.hpp"
#include "kern/parallel.hpp"
#include "kern/text.hpp"
#include "zustand/app_modell.hpp"
#include "zustand/hintergrund.hpp"

namespace ferolith {

namespace {

constexpr int optimiererSchritte = 300;

// The grid of the field map: fewer than 3 points per side show nothing, more than 61 make a
// near-field table no kernel finishes in reasonable time.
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

}  // namespace

RechenkernZeiger AppModell::kernWahl() const {
  const std::string kennung = kernKennung_.toStdString();
  for (const RechenkernZeiger& kern : kerne_)
    if (kern && kern->kennung() == kennung && kern->verfuegbar()) return kern;
  return std::make_shared<const Nec2cKern>();
}

void AppModell::gangVerwerfen() {
  gangGueltig_ = 0;
  setGang({});
}

void AppModell::frequenzgangRechnen() {
  const Modell modell = modell_;
  const RechenkernZeiger kern = kernWahl();
  const double von = gangVon_;
  const double bis = gangBis_;
  const int punkte = gangPunkte_;
  const unsigned stempel = ++gangStart_;
  gangGueltig_ = stempel;
  setRechnetGerade(true);
  setGangLaeuft(true);
  imHintergrund(
      this,
      [modell, kern, von, bis, punkte] {
        const auto parallel = static_cast<long long>(prozessorAnzahl());
        return Analyse::frequenzgang(modell, *kern, von, bis, punkte, true, parallel);
      },
      [this, stempel](Ausgang<std::vector<Frequenzpunkt>> ausgang) {
        if (stempel == gangGueltig_) {
          if (const auto* gang = std::get_if<0>(&ausgang))
            setGang(*gang);
          else
            setFehler(std::get<QString>(ausgang));
        }
        if (stempel != gangStart_) return;  // the newer sweep still runs and clears the flags
        setRechnetGerade(false);
        setGangLaeuft(false);
      });
}

void AppModell::optimieren() {
  // A second start takes the place of the first: its search stops, its reports are dropped.
  if (optimierer_) optimierer_->abbrechen();
  const auto optimierer = std::make_shared<Optimierer>(modell_, kernWahl(), ziele_);
  setOptimierer(optimierer);
  setOptVerlauf({});
  const QPointer<AppModell> ich(this);
  // Called on the searching thread, which waits for nothing: each report crosses to the GUI
  // thread as its own call, in the order the search made them.
  const Optimierer::Fortschritt fortschritt = [this, ich,
                                               optimierer](const Optimierer::Stand& stand) {
    aufGuiThread(ich, [this, optimierer, stand] {
      if (optimierer_ != optimierer) return;
      std::vector<OptSchritt> verlauf = optVerlauf_;
      verlauf.push_back({stand.schritt, stand.kosten});
      setOptVerlauf(verlauf);
      setOptWerte(stand.werte);
    });
  };
  imHintergrund(
      this,
      [optimierer, fortschritt] { return optimierer->starten(optimiererSchritte, fortschritt); },
      [this, optimierer](Ausgang<std::map<std::string, double>> ausgang) {
        if (optimierer_ != optimierer) return;
        if (const auto* werte = std::get_if<0>(&ausgang))
          setOptWerte(*werte);
        else
          setFehler(std::get<QString>(ausgang));
        setOptimierer(nullptr);
      });
}

void AppModell::optimierungUebernehmen() {
  const std::map<std::string, double> werte = optWerte_;
  for (const auto& [name, wert] : werte) {
    Modell modell = modell_;
    const auto variable = std::find_if(modell.variablen.begin(), modell.variablen.end(),
                                       [&](const Variable& v) { return v.name == name; });
    if (variable == modell.variablen.end()) continue;
    variable->ausdruck = formatiert("%.5g", wert);
    setModell(modell);
  }
  rechnen(false);
}

void AppModell::feldRechnen() {
  const FrequenzErgebnis* frequenz = aktuell();
  if (frequenz == nullptr || frequenz->segmente.empty()) return;
  const auto [mx, my] = mitte(frequenz->segmente);
  const int n = std::clamp(feldPunkte_, feldPunkteMin, feldPunkteMax);
  const RechenkernZeiger kern = kernWahl();
  const Modell modell = modell_;
  FeldErgebnis vorlage;
  vorlage.mhz = frequenz->mhz;
  vorlage.leistung = feldLeistung_;
  vorlage.hoehe = feldHoehe_;
  vorlage.n = n;
  const double halb = feldHalb_;
  // The map belongs to the result it was started for; a newer result makes it void.
  const std::optional<NECErgebnis> grundlage = ergebnis_;
  const unsigned stempel = ++feldStart_;
  setFeldLaeuft(true);
  imHintergrund(
      this,
      [kern, modell, vorlage, halb, mx, my] {
        return kern->rechnen(
            Feldstaerke::deck(modell, vorlage.mhz, vorlage.hoehe, mx, my, halb, vorlage.n));
      },
      [this, stempel, vorlage, grundlage](Ausgang<NECErgebnis> ausgang) {
        if (stempel != feldStart_) return;  // the newer map still runs and clears the flag
        if (ergebnis_ == grundlage) {
          if (const auto* fehler = std::get_if<QString>(&ausgang)) {
            setFehler(*fehler);
          } else {
            const NECErgebnis& ergebnis = std::get<NECErgebnis>(ausgang);
            const FrequenzErgebnis* erste =
                ergebnis.frequenzen.empty() ? nullptr : &ergebnis.frequenzen.front();
            if (erste == nullptr || !erste->leistungEingang || erste->nahfeldE.empty()) {
              setFehler(QString::fromUtf8(keineNahfelder));
            } else {
              FeldErgebnis feld = vorlage;
              feld.pNEC = *erste->leistungEingang;
              feld.e = erste->nahfeldE;
              feld.h = erste->nahfeldH;
              setFeld(feld);
            }
          }
        }
        setFeldLaeuft(false);
      });
}

void AppModell::selbsttestStarten() {
  const RechenkernZeiger kern = kernWahl();
  setSelbsttestKern(QString::fromStdString(kern->name()));
  setZeigeSelbsttest(true);
  setSelbsttest({});
  const unsigned stempel = ++selbsttestStart_;
  setSelbsttestLaeuft(true);
  imHintergrund(
      this, [kern] { return Selbsttest::laufen(*kern); },
      [this, stempel](Ausgang<std::vector<Selbsttest::Zeile>> ausgang) {
        if (stempel != selbsttestStart_) return;
        if (const auto* zeilen = std::get_if<0>(&ausgang)) setSelbsttest(*zeilen);
        setSelbsttestLaeuft(false);
      });
}

}  // namespace ferolith
