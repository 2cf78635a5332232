// Opening and saving deck files, and loading the built-in examples. A document on disk is only
// ever replaced whole: a save writes a temporary file beside the target and renames it over the
// target when it is complete, so a full disk or a lost connection leaves the old file as it was.
#include <QFileInfo>
#include <QStringDecoder>
#include <cmath>
#include <optional>
#include <string>
#include <variant>

#include "kern/ausdruck.hpp"
#include "zustand/app_modell.hpp"
#include "zustand/dateidialog.hpp"
#include "zustand/dateien.hpp"

namespace ferolith {

namespace {

QString lesefehler(const QString& pfad, const QString& grund) {
  return QStringLiteral("%1 konnte nicht geöffnet werden: %2.").arg(genannt(pfad), grund);
}

QString schreibfehlerAnfang(const QString& pfad) {
  return QStringLiteral("%1 konnte nicht gesichert werden:").arg(genannt(pfad));
}

// The whole file as UTF-8 text, or the message why it cannot be had. A file that is not valid
// UTF-8 is refused rather than read with replacement characters: saving it again would destroy
// every character that did not decode.
std::variant<std::string, QString> textLesen(const QString& pfad) {
  const auto bytes = ganzLesen(pfad);
  if (const auto* grund = std::get_if<QString>(&bytes)) return lesefehler(pfad, *grund);
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(std::get<QByteArray>(bytes));
  if (utf8.hasError()) return lesefehler(pfad, QStringLiteral("Die Datei ist kein UTF-8-Text"));
  return text.toStdString();
}

// The file's name without its last extension: "yagi.v2.nec" names the document "yagi.v2".
QString dokumentName(const QString& pfad) {
  const QString name = QFileInfo(pfad).fileName();
  const qsizetype punkt = name.lastIndexOf(u'.');
  return punkt < 0 ? name : name.left(punkt);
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
  setModell(Modell::lesen(std::get<std::string>(text), dokumentName(pfad).toStdString()));
  if (merken) setDatei(pfad);
  setUngesichert(false);
  anFrequenzAnpassen();
  rechnen(false);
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
  // A message about an earlier failed save of this file, or of the document's file before a
  // "Sichern unter" put it elsewhere, is now wrong: the work is safe.
  const auto vonFehlschlag = [this](const std::optional<QString>& pfad) {
    return pfad && fehler_->startsWith(schreibfehlerAnfang(*pfad));
  };
  if (fehler_ && (vonFehlschlag(ziel) || vonFehlschlag(datei_))) setFehler(std::nullopt);
  setDatei(ziel);
  setUngesichert(false);
}

void AppModell::beispiel(const Modell& beispiel) {
  setModell(beispiel);
  setDatei(std::nullopt);
  setUngesichert(false);
  anFrequenzAnpassen();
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

}  // namespace ferolith
