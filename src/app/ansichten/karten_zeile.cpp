// The card row: badge, description, delete button and the field grid of one card.
#include "ansichten/karten_zeile.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ansichten/bausteine.hpp"
#include "ansichten/editor.hpp"
#include "zustand/app_modell.hpp"

namespace ferolith {

namespace {

constexpr int spalten = 5;

QString beschreibungVon(const std::string& typ) {
  const auto& tabelle = Karte::beschreibung();
  const auto it = tabelle.find(typ);
  return it == tabelle.end() ? QString() : QString::fromStdString(it->second);
}

QString abzeichenStil(const std::string& typ) {
  const QColor c = typFarbe(typ);
  return QStringLiteral(
             "background-color: rgba(%1, %2, %3, 0.35); border-radius: 3px; "
             "padding: 0px 5px;")
      .arg(c.red())
      .arg(c.green())
      .arg(c.blue());
}

std::vector<std::string>& liste(Karte& karte, bool ganzzahl) {
  return ganzzahl ? karte.ganz : karte.reell;
}

}  // namespace

QString feldName(const std::string& typ, int i) {
  const auto& tabelle = Editor::feldNamen();
  const auto it = tabelle.find(typ);
  if (it != tabelle.end() && i < int(it->second.size())) return it->second[i];
  const int ganz = Karte::felder(typ).ganz;
  return i < ganz ? QStringLiteral("I%1").arg(i + 1) : QStringLiteral("F%1").arg(i - ganz + 1);
}

QColor typFarbe(const std::string& typ) {
  const char erster = typ.empty() ? ' ' : typ.front();
  switch (erster) {
    case 'G':
      return farbe(Farbe::cyan);
    case 'E':
      return farbe(Farbe::rot);
    case 'L':
    case 'T':
    case 'N':
      return farbe(Farbe::orange);
    case 'F':
    case 'R':
      return farbe(Farbe::gruen);
    default:
      return farbe(Farbe::grau);
  }
}

std::string feldLesen(const Karte& karte, bool ganzzahl, int index) {
  const std::vector<std::string>& werte = ganzzahl ? karte.ganz : karte.reell;
  return index >= 0 && index < int(werte.size()) ? werte[index] : std::string();
}

void feldSchreiben(Karte& karte, bool ganzzahl, int index, const std::string& text) {
  std::vector<std::string>& werte = liste(karte, ganzzahl);
  while (int(werte.size()) <= index) werte.push_back("0");
  werte[index] = text;
}

KartenZeile::KartenZeile(AppModell& app, const Karte& karte, std::function<void()> geaendert,
                         std::function<void()> loeschen, QWidget* parent)
    : QWidget(parent),
      app_(app),
      id_(karte.id),
      geaendert_(std::move(geaendert)),
      abzeichen_(new QLabel(this)),
      beschreibung_(new QLabel(this)),
      gitter_(new QGridLayout) {
  // A long card list scrolls; its rows never squeeze their fields.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  abzeichen_->setFont(schrift(12, true, true));
  beschreibung_->setFont(schrift(Textstil::klein));
  faerben(beschreibung_, Farbe::sekundaer);
  auto* papierkorb = benannt(new QToolButton(this), QStringLiteral("karte-loeschen"));
  papierkorb->setIcon(symbol(QStringLiteral("trash")));
  papierkorb->setAutoRaise(true);
  papierkorb->setToolTip(QStringLiteral("Karte löschen"));
  connect(papierkorb, &QToolButton::clicked, this,
          [loeschen = std::move(loeschen)] { loeschen(); });

  auto* kopf = new QHBoxLayout;
  kopf->setContentsMargins(0, 0, 0, 0);
  kopf->addWidget(abzeichen_);
  kopf->addWidget(beschreibung_);
  kopf->addStretch(1);
  kopf->addWidget(papierkorb);

  gitter_->setContentsMargins(0, 0, 0, 0);
  gitter_->setHorizontalSpacing(4);
  gitter_->setVerticalSpacing(3);
  for (int s = 0; s < spalten; ++s) {
    gitter_->setColumnStretch(s, 1);
    gitter_->setColumnMinimumWidth(s, 50);
  }

  auto* stapel = new QVBoxLayout(this);
  stapel->setContentsMargins(5, 5, 5, 5);
  stapel->setSpacing(2);
  stapel->addLayout(kopf);
  stapel->addLayout(gitter_);
  anzeigen(karte);
  ensurePolished();
}

void KartenZeile::anzeigen(const Karte& karte) {
  if (!gebaut_ || karte.typ != typ_) gitterBauen(karte);
  for (int i = 0; i < int(felder_.size()); ++i) {
    const bool ganz = i < ganzAnzahl_;
    const QString text = QString::fromStdString(feldLesen(karte, ganz, ganz ? i : i - ganzAnzahl_));
    feldTextZeigen(felder_[i], text);
  }
}

QLineEdit* KartenZeile::feld(int i) const {
  return i >= 0 && i < int(felder_.size()) ? felder_[i] : nullptr;
}

void KartenZeile::gitterBauen(const Karte& karte) {
  for (QWidget* zelle : zellen_) delete zelle;
  zellen_.clear();
  felder_.clear();
  gebaut_ = true;
  typ_ = karte.typ;
  const Karte::Felder anzahl = Karte::felder(typ_);
  ganzAnzahl_ = anzahl.ganz;
  abzeichen_->setText(QString::fromStdString(typ_));
  abzeichen_->setStyleSheet(abzeichenStil(typ_));
  beschreibung_->setText(beschreibungVon(typ_));

  const QFont klein = schrift(8);
  const QFont feldSchrift = schrift(10, false, true);
  for (int i = 0; i < anzahl.ganz + anzahl.reell; ++i) {
    auto* zelle = new QWidget(this);
    auto* stapel = new QVBoxLayout(zelle);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->setSpacing(0);
    auto* beschriftung = new QLabel(feldName(typ_, i), zelle);
    beschriftung->setFont(klein);
    faerben(beschriftung, Farbe::sekundaer);
    auto* feld = benannt(new QLineEdit(zelle), QStringLiteral("karten-feld-%1").arg(i));
    feld->setFont(feldSchrift);
    feld->setMinimumWidth(50);
    connect(feld, &QLineEdit::textEdited, this, [this, i](const QString& t) { schreiben(i, t); });
    connect(feld, &QLineEdit::returnPressed, this, [this] { geaendert_(); });
    stapel->addWidget(beschriftung);
    stapel->addWidget(feld);
    gitter_->addWidget(zelle, i / spalten, i % spalten, Qt::AlignTop);
    zellen_.push_back(zelle);
    felder_.push_back(feld);
  }
}

void KartenZeile::schreiben(int zelle, const QString& text) {
  const bool ganz = zelle < ganzAnzahl_;
  const int index = ganz ? zelle : zelle - ganzAnzahl_;
  modellAendern(app_, [&](Modell& modell) {
    const auto karte = std::find_if(modell.karten.begin(), modell.karten.end(),
                                    [this](const Karte& k) { return k.id == id_; });
    if (karte != modell.karten.end()) feldSchreiben(*karte, ganz, index, text.toStdString());
  });
}

void KartenZeile::paintEvent(QPaintEvent*) {
  QPainter maler(this);
  maler.setRenderHint(QPainter::Antialiasing);
  QPainterPath hintergrund;
  hintergrund.addRoundedRect(QRectF(rect()), 5, 5);
  maler.fillPath(hintergrund, QColor::fromRgbF(0.12, 0.12, 0.12));
}

}  // namespace ferolith
