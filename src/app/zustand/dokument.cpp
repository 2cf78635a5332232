// Opening and saving deck files, a new document, loading the built-in examples, and loading a
// measurement. A document on disk is only ever replaced whole: a save writes a temporary file
// beside the target and renames it over the target when it is complete, so a full disk or a lost
// connection leaves the old file as it was.
#include <QFile>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kern/formate/exportdatei.hpp"
#include "kern/formate/touchstone.hpp"
#include "kern/grund/text.hpp"
#include "kern/grund/zeichen.hpp"
#include "kern/modell/ausdruck.hpp"
#include "kern/modell/beispiele.hpp"
#include "zustand/app_modell.hpp"
#include "zustand/dateidialog.hpp"
#include "zustand/dateien.hpp"

namespace ferolith {

namespace {

// The message line after a save that left something out.
const QString kNichtGesichert = QStringLiteral("Nicht in der NEC-Datei gesichert: ");

QString lesefehler(const QString& pfad, const QString& grund) {
  return QStringLiteral("%1 konnte nicht geöffnet werden: %2.").arg(genannt(pfad), grund);
}

QString schreibfehlerAnfang(const QString& pfad) {
  return QStringLiteral("%1 konnte nicht gesichert werden:").arg(genannt(pfad));
}

// The message without what a save of one of the `dateien` said: its failure, or on its first
// line what the file left out.
std::optional<QString> ohneSicherung(const std::optional<QString>& meldung,
                                     std::initializer_list<std::optional<QString>> dateien) {
  if (!meldung) return std::nullopt;
  if (meldung->startsWith(kNichtGesichert)) {
    const qsizetype ende = meldung->indexOf(u'\n');
    if (ende < 0) return std::nullopt;
    return meldung->mid(ende + 1);
  }
  for (const std::optional<QString>& datei : dateien)
    if (datei && meldung->startsWith(schreibfehlerAnfang(*datei))) return std::nullopt;
  return meldung;
}

// The whole file as UTF-8 text, or the message why it cannot be had.
std::variant<std::string, QString> textLesen(const QString& pfad) {
  std::string text;
  if (const auto grund = Datei::deckLesen(QFile::encodeName(pfad).toStdString(), text))
    return lesefehler(pfad, QString::fromStdString(*grund));
  return text;
}

// 14.15 MHz with faktor 0.96 gives 13.58: steps of 0.01 MHz, halves away from zero.
double gerundet(double mhz, double faktor) { return std::round(mhz * faktor * 100) / 100; }

}  // namespace

void AppModell::oeffnen() {
  if (!dateidialog_) return;
  const std::optional<QString> pfad = dateidialog_->oeffnen();
  if (!pfad) return;
  if (const auto fehler = dateiLaden(*pfad, true)) setFehler(*fehler);
}

std::optional<QString> AppModell::dateiLaden(const QString& pfad, bool merken) {
  const auto text = textLesen(pfad);
  if (const auto* fehler = std::get_if<QString>(&text)) return *fehler;
  setModell(Modell::lesen(std::get<std::string>(text),
                          Datei::dokumentName(QFile::encodeName(pfad).toStdString())));
  // What the last save of the old document said is not about this one.
  setFehler(ohneSicherung(fehler_, {datei_}));
  if (merken) setDatei(pfad);
  setUngesichert(false);
  anFrequenzAnpassen();
  rechnen(false);
  // After the compute began: its good result keeps a message about the list.
  if (merken) zuletztMerken(pfad);
  return std::nullopt;
}

void AppModell::speichern(bool unter) {
  std::optional<QString> ziel = datei_;
  if (unter || !ziel) {
    if (!dateidialog_) return;
    ziel = dateidialog_->sichern(dateinameVorschlag(modell_->name));
    if (!ziel) return;
  }
  if (const auto grund = atomarSchreiben(*ziel, QByteArray::fromStdString(modell_->schreiben()))) {
    setFehler(QStringLiteral("%1 %2.").arg(schreibfehlerAnfang(*ziel), *grund));
    return;
  }
  // What an earlier save of this file said (or of the document's file before a "Sichern
  // unter" put it elsewhere) is now wrong: this save says its own. Any other message stays,
  // below what the file left out.
  const std::optional<QString> andere = ohneSicherung(fehler_, {ziel, datei_});
  if (const auto fehlt = nichtImDeck(*modell_)) {
    setFehler(kNichtGesichert + *fehlt + (andere ? u'\n' + *andere : QString()));
  } else {
    setFehler(andere);
  }
  setDatei(ziel);
  setUngesichert(false);
  zuletztMerken(*ziel);
}

bool AppModell::exportierbar(Ausfuhr art) const {
  if (!ergebnis_ || ergebnis_->frequenzen.empty() || ergebnis_->unvollstaendig) return false;
  if (art != Ausfuhr::diagramm) return true;
  return std::any_of(ergebnis_->frequenzen.begin(), ergebnis_->frequenzen.end(),
                     [](const FrequenzErgebnis& f) { return !f.diagramm.empty(); });
}

void AppModell::exportieren(Ausfuhr art) {
  if (!dateidialog_ || !exportierbar(art)) return;
  struct Dateiart {
    const char* endung;
    const char* filter;
  };
  const Dateiart wie = art == Ausfuhr::touchstone ? Dateiart{"s1p", "Touchstone-Dateien (*.s1p)"}
                                                  : Dateiart{"csv", "CSV-Dateien (*.csv)"};
  const QString stamm = dateinameVorschlag(modell_->name).chopped(4) +
                        (art == Ausfuhr::diagramm ? QStringLiteral("-diagramm") : QString());
  const std::optional<QString> ziel = dateidialog_->exportieren(
      stamm + u'.' + QLatin1String(wie.endung), QString::fromUtf8(wie.filter));
  if (!ziel) return;
  std::optional<QString> grund;
  try {
    grund = atomarSchreiben(
        *ziel, Exportdatei::quelle(art, ergebnis_->frequenzen, modell_->z0,
                                   {modell_->name, ergebnis_->kern, Touchstone::heute()}));
  } catch (const Touchstone::SchreibFehler& e) {
    grund = QString::fromUtf8(e.what());
  }
  if (grund)
    setFehler(
        QStringLiteral("%1 konnte nicht geschrieben werden: %2.").arg(genannt(*ziel), *grund));
}

void AppModell::beispiel(const Modell& beispiel) {
  setModell(beispiel);
  setFehler(ohneSicherung(fehler_, {datei_}));
  setDatei(std::nullopt);
  setUngesichert(false);
  anFrequenzAnpassen();
  rechnen(false);
}

void AppModell::neu() {
  setModell(Beispiele::yagi());
  setFehler(std::nullopt);
  setDatei(std::nullopt);
  setUngesichert(false);
  setGangVon(startGangVon);
  setGangBis(startGangBis);
  setGangPunkte(startGangPunkte);
  setZiele(startZiele());
  gangVerwerfen();
  optimierungVerwerfen();
  messungEntfernen();
  ergebnisVerwerfen();
  rechnen(false);
}

void AppModell::anFrequenzAnpassen() {
  try {
    const double f = modell_->frequenzen().start;
    setGangVon(gerundet(f, 0.96));
    setGangBis(gerundet(f, 1.04));
    std::vector<Ziel> ziele = ziele_;
    for (Ziel& ziel : ziele) ziel.mhz = f;
    setZiele(ziele);
  } catch (const Ausdruck::Fehler&) {
    // A start frequency that cannot be evaluated leaves range and targets where they were; the
    // compute reports the formula error.
  }
  gangVerwerfen();
  optimierungVerwerfen();
}

void AppModell::messungOeffnen() {
  if (!dateidialog_) return;
  const std::optional<QString> pfad = dateidialog_->messungOeffnen();
  if (!pfad) return;
  if (const auto fehler = messungLaden(*pfad)) setFehler(*fehler);
}

std::optional<QString> AppModell::messungLaden(const QString& pfad) {
  try {
    messung_ = Touchstone::lesen(std::filesystem::path(QFile::encodeName(pfad).toStdString()));
  } catch (const Touchstone::Lesefehler& fehler) {
    messungFehler_ = QString::fromStdString(fehler.what());
    return messungFehler_;
  }
  if (fehler_ && fehler_ == messungFehler_) setFehler(std::nullopt);
  messungFehler_.reset();
  emit messungGeaendert();
  return std::nullopt;
}

void AppModell::messungEntfernen() {
  if (!messung_) return;
  messung_.reset();
  emit messungGeaendert();
}

}  // namespace ferolith
