// The fields of the application state and how their changes are announced. The jobs that write
// the result fields live in auftraege.cpp.
#include "zustand/app_modell.hpp"

#include <algorithm>

#include "kern/lauf/kernliste.hpp"
#include "kern/modell/beispiele.hpp"
#include "zustand/auftraege.hpp"
#include "zustand/dateidialog.hpp"

namespace ferolith {

namespace {

// Stores `wert` and announces every write: for the fields whose readers want to hear each one.
template <typename T, typename Signal>
void immerMelden(AppModell* modell, T& feld, const T& wert, Signal signal) {
  feld = wert;
  (modell->*signal)();
}

// Stores `wert` and announces it only when it differs from what the field held.
template <typename T, typename Signal>
void setzen(AppModell* modell, T& feld, const T& wert, Signal signal) {
  if (feld == wert) return;
  feld = wert;
  (modell->*signal)();
}

// Like `setzen`, and counts the change in `stand`, so that a job can tell whether the field has
// changed since it started without comparing values (a result may hold a NaN).
template <typename T, typename Signal>
void gezaehltSetzen(AppModell* modell, T& feld, const T& wert, std::uint64_t& stand,
                    Signal signal) {
  if (feld == wert) return;
  feld = wert;
  ++stand;
  (modell->*signal)();
}

// The deck text names a document by its first comment line, so a new name with the old one left
// standing there would come back as the old name when the file is read again. A first line that
// held the old name (or nothing) follows the name; a comment of the user's own stays.
void ersteZeileFolgt(std::vector<std::string>& kommentar, const std::string& alterName,
                     const std::string& neuerName) {
  if (kommentar.empty()) return;
  std::string& erste = kommentar.front();
  if (erste == alterName || erste.empty()) erste = neuerName;
}

// The same for a whole new document; one that arrives with comments of its own keeps them.
void nameImKommentar(const Modell& alt, Modell& neu) {
  if (neu.name == alt.name || neu.kommentar != alt.kommentar) return;
  ersteZeileFolgt(neu.kommentar, alt.name, neu.name);
}

}  // namespace

AppModell::AppModell(QObject* parent)
    : QObject(parent),
      modell_(std::make_shared<Modell>(Beispiele::yagi())),
      kerne_(kerneFinden()),
      ziele_(startZiele()),
      auftraege_(std::make_unique<Auftraege>(*this)) {}

AppModell::~AppModell() = default;

std::vector<Ziel> AppModell::startZiele() {
  return {Ziel(Ziel::Art::swr, 14.15, 1.2, 1.0), Ziel(Ziel::Art::gewinn, 14.15, 13.0, 1.0)};
}

void AppModell::setModell(const Modell& modell) {
  if (*modell_ != modell) setModell(Modell(modell));
}

void AppModell::setModell(Modell&& modell) {
  if (*modell_ == modell) return;
  nameImKommentar(*modell_, modell);
  if (modell_.use_count() == 1) {
    *modell_ = std::move(modell);
  } else {
    modell_ = std::make_shared<Modell>(std::move(modell));
  }
  modellMelden();
}

void AppModell::modellAendern(const std::function<bool(Modell&)>& aendern) {
  if (aendern(eigenesModell())) modellMelden();
}

void AppModell::setModellName(const std::string& name) {
  if (modell_->name == name) return;
  Modell& modell = eigenesModell();
  ersteZeileFolgt(modell.kommentar, modell.name, name);
  modell.name = name;
  modellMelden();
}

Modell& AppModell::eigenesModell() {
  // Only this state hands the document out, and only on the GUI thread: a count of one means
  // that no job can be reading it.
  if (modell_.use_count() > 1) modell_ = std::make_shared<Modell>(*modell_);
  return *modell_;
}

void AppModell::modellMelden() {
  ++modellStand_;
  setUngesichert(true);
  emit modellGeaendert();
  if (feld_) emit feldkarteExportierbarGeaendert();
  if (automatisch_) rechnen(true);
}

void AppModell::setDatei(const std::optional<QString>& datei) {
  setzen(this, datei_, datei, &AppModell::dateiGeaendert);
}
void AppModell::setUngesichert(bool ungesichert) {
  setzen(this, ungesichert_, ungesichert, &AppModell::ungesichertGeaendert);
}
void AppModell::setErgebnis(const std::optional<NECErgebnis>& ergebnis) {
  gezaehltSetzen(this, ergebnis_, ergebnis, ergebnisStand_, &AppModell::ergebnisGeaendert);
}
void AppModell::setFrequenzIndex(int index) {
  setzen(this, frequenzIndex_, std::max(index, 0), &AppModell::frequenzIndexGeaendert);
}
void AppModell::setFehler(const std::optional<QString>& fehler) {
  gezaehltSetzen(this, fehler_, fehler, fehlerStand_, &AppModell::fehlerGeaendert);
}
void AppModell::setRechnetGerade(bool laeuft) {
  setzen(this, rechnetGerade_, laeuft, &AppModell::rechnetGeradeGeaendert);
}
void AppModell::setGang(const std::vector<Frequenzpunkt>& gang) {
  if (gang_ == gang && !gangErgebnisse_) return;
  gang_ = gang;
  gangErgebnisse_.reset();
  emit gangGeaendert();
}

void AppModell::gangSpeichern(std::vector<Frequenzpunkt> gang,
                              std::shared_ptr<const std::vector<FrequenzErgebnis>> ergebnisse,
                              std::string kern, std::uint64_t modellStand) {
  gang_ = std::move(gang);
  gangErgebnisse_ = std::move(ergebnisse);
  gangKern_ = std::move(kern);
  gangModellStand_ = modellStand;
  emit gangGeaendert();
}

const std::vector<FrequenzErgebnis>* AppModell::exportGang() const {
  if (!gangErgebnisse_ || gangErgebnisse_->empty() || gangModellStand_ != modellStand_)
    return nullptr;
  return gangErgebnisse_.get();
}
void AppModell::setGangVon(double mhz) {
  setzen(this, gangVon_, mhz, &AppModell::gangVonGeaendert);
}
void AppModell::setGangBis(double mhz) {
  setzen(this, gangBis_, mhz, &AppModell::gangBisGeaendert);
}
void AppModell::setGangPunkte(int punkte) {
  setzen(this, gangPunkte_, punkte, &AppModell::gangPunkteGeaendert);
}
void AppModell::setKerne(const std::vector<RechenkernZeiger>& kerne) {
  immerMelden(this, kerne_, kerne, &AppModell::kerneGeaendert);
}
void AppModell::setKernKennung(const QString& kennung) {
  setzen(this, kernKennung_, kennung, &AppModell::kernKennungGeaendert);
}
void AppModell::setZiele(const std::vector<Ziel>& ziele) {
  setzen(this, ziele_, ziele, &AppModell::zieleGeaendert);
}
void AppModell::setAutomatisch(bool an) {
  setzen(this, automatisch_, an, &AppModell::automatischGeaendert);
}
void AppModell::setZeigeSelbsttest(bool zeigen) {
  setzen(this, zeigeSelbsttest_, zeigen, &AppModell::zeigeSelbsttestGeaendert);
}
void AppModell::setFeldLeistung(double watt) {
  setzen(this, feldLeistung_, watt, &AppModell::feldLeistungGeaendert);
}
void AppModell::setFeldHoehe(double meter) {
  setzen(this, feldHoehe_, meter, &AppModell::feldHoeheGeaendert);
}
void AppModell::setFeldHalb(double meter) {
  setzen(this, feldHalb_, meter, &AppModell::feldHalbGeaendert);
}
void AppModell::setFeldPunkte(int punkte) {
  setzen(this, feldPunkte_, punkte, &AppModell::feldPunkteGeaendert);
}
void AppModell::setGangLaeuft(bool laeuft) {
  setzen(this, gangLaeuft_, laeuft, &AppModell::gangLaeuftGeaendert);
}
void AppModell::setSelbsttestKern(const QString& name) {
  setzen(this, selbsttestKern_, name, &AppModell::selbsttestKernGeaendert);
}
void AppModell::setOptimierer(const std::shared_ptr<Optimierer>& optimierer) {
  immerMelden(this, optimierer_, optimierer, &AppModell::optimiererGeaendert);
}
void AppModell::setOptVerlauf(const std::vector<OptSchritt>& verlauf) {
  immerMelden(this, optVerlauf_, verlauf, &AppModell::optVerlaufGeaendert);
}
void AppModell::setOptWerte(const std::map<std::string, double>& werte) {
  setzen(this, optWerte_, werte, &AppModell::optWerteGeaendert);
}
void AppModell::setOptMeldung(const std::optional<QString>& meldung) {
  setzen(this, optMeldung_, meldung, &AppModell::optMeldungGeaendert);
}
void AppModell::setGegenprobe(const std::optional<Gegenprobe>& gegenprobe) {
  immerMelden(this, gegenprobe_, gegenprobe, &AppModell::gegenprobeGeaendert);
}
void AppModell::setBefunde(const std::vector<Befund>& befunde) {
  setzen(this, befunde_, befunde, &AppModell::befundeGeaendert);
}
void AppModell::setGuete(const std::optional<double>& guete) {
  setzen(this, guete_, guete, &AppModell::gueteGeaendert);
}
void AppModell::setGueteLaeuft(bool laeuft) {
  setzen(this, gueteLaeuft_, laeuft, &AppModell::gueteLaeuftGeaendert);
}
void AppModell::setGueteGrund(const std::optional<QString>& grund) {
  setzen(this, gueteGrund_, grund, &AppModell::gueteGrundGeaendert);
}
void AppModell::setSelbsttest(const std::vector<Selbsttest::Zeile>& zeilen) {
  immerMelden(this, selbsttest_, zeilen, &AppModell::selbsttestGeaendert);
}
void AppModell::setSelbsttestLaeuft(bool laeuft) {
  setzen(this, selbsttestLaeuft_, laeuft, &AppModell::selbsttestLaeuftGeaendert);
}
void AppModell::setFeld(const std::optional<FeldErgebnis>& feld) { feldSetzen(feld, modellStand_); }
void AppModell::feldSetzen(const std::optional<FeldErgebnis>& feld, std::uint64_t modellStand) {
  feldModellStand_ = modellStand;
  immerMelden(this, feld_, feld, &AppModell::feldGeaendert);
  emit feldkarteExportierbarGeaendert();
}
void AppModell::setFeldLaeuft(bool laeuft) {
  setzen(this, feldLaeuft_, laeuft, &AppModell::feldLaeuftGeaendert);
}
void AppModell::setInstallation(const std::optional<QString>& text) {
  setzen(this, installation_, text, &AppModell::installationGeaendert);
}

const FrequenzErgebnis* AppModell::aktuell() const {
  if (!ergebnis_ || ergebnis_->frequenzen.empty()) return nullptr;
  const int letzter = static_cast<int>(ergebnis_->frequenzen.size()) - 1;
  return &ergebnis_->frequenzen[static_cast<size_t>(std::clamp(frequenzIndex_, 0, letzter))];
}

void AppModell::setDateidialog(std::unique_ptr<Dateidialog> dialog) {
  dateidialog_ = std::move(dialog);
}

std::vector<RechenkernZeiger> AppModell::kerneFinden() { return Kernliste::kerne(); }

std::optional<std::string> AppModell::kelvaneEingebettet() {
  const auto ordner = Kernliste::eingebettet(Kernliste::ressourcenOrdner());
  if (!ordner) return std::nullopt;
  return ordner->string();
}

}  // namespace ferolith
