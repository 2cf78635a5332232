// Opening and saving deck files, a new document, loading the built-in examples, loading a
// measurement, and the files and pictures a result is exported as. A file on disk is only ever
// replaced whole: a save writes a temporary file beside the target and renames it over the target
// when it is complete, so a full disk or a lost connection leaves the old file as it was.
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kern/analysen/feldstaerke.hpp"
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

const QString kCsvFilter = QStringLiteral("CSV-Dateien (*.csv)");

QString nichtGeschrieben(const QString& pfad, const QString& grund) {
  return QStringLiteral("%1 konnte nicht geschrieben werden: %2.").arg(genannt(pfad), grund);
}

// The files of a sweep: a sweep the page shows can be written as them in place of the result.
bool gangAusfuhr(AppModell::Ausfuhr art) {
  return art == AppModell::Ausfuhr::frequenzgang || art == AppModell::Ausfuhr::touchstone;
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
  // The sweep stands in for the result in the files it makes, a cut result's included.
  if (gangAusfuhr(art) && exportGang()) return true;
  if (!ergebnis_ || ergebnis_->unvollstaendig) return false;
  return Exportdatei::hatInhalt(art, ergebnis_->frequenzen);
}

void AppModell::exportieren(Ausfuhr art) {
  if (!exportierbar(art)) return;
  const bool touchstone = art == Ausfuhr::touchstone;
  const QString zusatz = art == Ausfuhr::diagramm  ? QStringLiteral("-diagramm")
                         : art == Ausfuhr::stroeme ? QStringLiteral("-stroeme")
                         : art == Ausfuhr::nahfeld ? QStringLiteral("-nahfeld")
                                                   : QString();
  // The sweep the page shows where it is of this document, else the result.
  const std::vector<FrequenzErgebnis>* gang = gangAusfuhr(art) ? exportGang() : nullptr;
  const std::vector<FrequenzErgebnis>& frequenzen = gang ? *gang : ergebnis_->frequenzen;
  const std::string kern = gang ? gangKern_ : ergebnis_->kern;
  ausfuhrSchreiben(
      zusatz + (touchstone ? QStringLiteral(".s1p") : QStringLiteral(".csv")),
      touchstone ? QStringLiteral("Touchstone-Dateien (*.s1p)") : kCsvFilter,
      [this, art, &frequenzen, &kern] {
        return Exportdatei::quelle(art, frequenzen, modell_->z0,
                                   {modell_->name, kern, Touchstone::heute()});
      },
      QString::fromStdString(Exportdatei::inhalt(art, frequenzen)));
}

bool AppModell::feldkarteExportierbar() const {
  return feld_.has_value() && feldModellStand_ == modellStand_;
}

std::optional<Feldkarte> AppModell::feldkarte() const {
  if (!feld_) return std::nullopt;
  return Feldstaerke::karte(feld_->e, feld_->h, feld_->mhz, feld_->pNEC, feld_->leistung);
}

void AppModell::feldkarteExportieren() {
  if (!feldkarteExportierbar()) return;
  const Feldkarte karte = *feldkarte();
  ausfuhrSchreiben(QStringLiteral("-feldstaerke.csv"), kCsvFilter,
                   [&karte] { return Exportdatei::quelle(karte); },
                   QStringLiteral("Feldstärkekarte, %1 Punkte, %2 MHz")
                       .arg(karte.punkte.size())
                       .arg(QString::fromStdString(Modell::zahl(karte.mhz))));
}

void AppModell::ausfuhrSchreiben(const QString& vorschlag, const QString& filter,
                                 const std::function<Datei::Textquelle()>& quelle,
                                 const QString& inhalt) {
  if (!dateidialog_) return;
  const std::optional<QString> ziel =
      dateidialog_->exportieren(dateinameVorschlag(modell_->name).chopped(4) + vorschlag, {filter});
  if (!ziel) return;
  std::optional<QString> grund;
  try {
    grund = atomarSchreiben(*ziel, quelle());
  } catch (const Touchstone::SchreibFehler& e) {
    grund = QString::fromUtf8(e.what());
  }
  if (grund) {
    setFehler(nichtGeschrieben(*ziel, *grund));
    return;
  }
  setFehler(QStringLiteral("%1 geschrieben: %2").arg(genannt(QFileInfo(*ziel).fileName()), inhalt));
}

void AppModell::bildSichern(const QString& diagramm, bool mitSvg,
                            const std::function<QByteArray(Bildformat)>& malen) {
  if (!dateidialog_) return;
  QStringList filter{QStringLiteral("PNG-Bilder (*.png)")};
  if (mitSvg) filter.prepend(QStringLiteral("SVG-Bilder (*.svg)"));
  const QString endung = mitSvg ? QStringLiteral(".svg") : QStringLiteral(".png");
  const std::optional<QString> ziel = dateidialog_->exportieren(
      dateinameVorschlag(modell_->name + " - " + diagramm.toStdString()).chopped(4) + endung,
      filter);
  if (!ziel) return;
  const QString gewaehlt = QFileInfo(*ziel).suffix().toLower();
  if (gewaehlt != QLatin1String("png") && !(mitSvg && gewaehlt == QLatin1String("svg"))) {
    setFehler(nichtGeschrieben(*ziel, mitSvg ? QStringLiteral("Bilder werden als PNG (.png) oder "
                                                              "SVG (.svg) gesichert")
                                             : QStringLiteral("dieses Bild wird als PNG (.png) "
                                                              "gesichert")));
    return;
  }
  const QByteArray bild =
      malen(gewaehlt == QLatin1String("svg") ? Bildformat::svg : Bildformat::png);
  if (bild.isEmpty()) {
    setFehler(nichtGeschrieben(*ziel, QStringLiteral("das Bild konnte nicht erzeugt werden")));
    return;
  }
  if (const auto grund = atomarSchreiben(*ziel, bild)) setFehler(nichtGeschrieben(*ziel, *grund));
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
