// The state's part of the user's settings: the list of decks opened last and the window as it
// was left. Every change goes to the settings file at once, read anew first, so two program
// instances add to one list.
#include <QDir>
#include <QFileInfo>

#include "zustand/app_modell.hpp"
#include "zustand/dateien.hpp"
#include "zustand/einstellungen.hpp"

namespace ferolith {

namespace {

// The path as the list keeps it: absolute, without "." and "..", links left as they are.
QString absolut(const QString& pfad) { return QDir::cleanPath(QFileInfo(pfad).absoluteFilePath()); }

}  // namespace

void AppModell::setEinstellungen(std::unique_ptr<Einstellungen> einstellungen) {
  einstellungen_ = std::move(einstellungen);
  const Einstellungsstand stand = einstellungen_ ? einstellungen_->lesen() : Einstellungsstand{};
  fensterstand_ = stand.fenster;
  if (zuletzt_ == stand.zuletzt) return;
  zuletzt_ = stand.zuletzt;
  emit zuletztGeaendert();
}

void AppModell::zuletztLesen() {
  // While the file takes no change, it holds less than this instance knows.
  if (!einstellungen_ || !einstellungenGeschrieben_) return;
  const QStringList liste = einstellungen_->lesen().zuletzt;
  if (zuletzt_ == liste) return;
  zuletzt_ = liste;
  emit zuletztGeaendert();
}

void AppModell::zuletztOeffnen(const QString& pfad) {
  const auto fehler = dateiLaden(pfad, true);
  if (!fehler) return;
  setFehler(*fehler);
  if (QFileInfo::exists(pfad)) return;  // unreadable for now, not gone: it stays
  einstellungenAendern([&pfad](Einstellungsstand& stand) { stand.zuletzt.removeAll(pfad); });
}

void AppModell::zuletztLeeren() {
  einstellungenAendern([](Einstellungsstand& stand) { stand.zuletzt.clear(); });
}

void AppModell::zuletztMerken(const QString& pfad) {
  einstellungenAendern([eintrag = absolut(pfad)](Einstellungsstand& stand) {
    stand.zuletzt.removeAll(eintrag);
    stand.zuletzt.prepend(eintrag);
    while (stand.zuletzt.size() > Einstellungen::zuletztHoechstens) stand.zuletzt.removeLast();
  });
}

void AppModell::fensterstandMerken(const Fensterstand& fenster) {
  einstellungenAendern([&fenster](Einstellungsstand& stand) { stand.fenster = fenster; });
}

void AppModell::einstellungenAendern(const std::function<void(Einstellungsstand&)>& aendern) {
  if (!einstellungen_) return;
  Einstellungsstand geschrieben;
  const auto grund = einstellungen_->aendern([&](Einstellungsstand& stand) {
    aendern(stand);
    geschrieben = stand;
  });
  einstellungenGeschrieben_ = !grund;
  QStringList liste = geschrieben.zuletzt;
  if (grund) {
    // The program works on with the list it has, as if the file had taken the change.
    Einstellungsstand eigener{zuletzt_, fensterstand_};
    aendern(eigener);
    liste = eigener.zuletzt;
    if (!einstellungsfehlerGesagt_)
      setFehler(QStringLiteral("Die Einstellungen %1 konnten nicht gesichert werden: %2. Ferolith "
                               "arbeitet ohne sie weiter.")
                    .arg(genannt(einstellungen_->datei()), *grund));
    einstellungsfehlerGesagt_ = true;
  }
  if (zuletzt_ == liste) return;
  zuletzt_ = liste;
  emit zuletztGeaendert();
}

}  // namespace ferolith
