#include "ansichten/segmentwahl.hpp"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

#include "ansichten/stil.hpp"

namespace ferolith {

// --- toggle button ------------------------------------------------------------------------------

QToolButton* umschalter(const QString& text, QWidget* eltern, int seitenrand) {
  auto* knopf = new QToolButton(eltern);
  knopf->setText(text);
  knopf->setAccessibleName(text);
  knopf->setCheckable(true);
  knopf->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Fusion draws a pressed tool button barely darker than a raised one; on the dark palette the
  // state must be plain to see at a glance.
  const QString gedimmt = farbe(Farbe::blau).darker(260).name();
  knopf->setStyleSheet(
      QStringLiteral(
          "QToolButton { border: 1px solid palette(mid); border-radius: 4px; padding: 3px %2px;"
          " background: palette(button); }"
          "QToolButton:checked { background: palette(highlight);"
          " color: palette(highlighted-text); border-color: palette(highlight); }"
          "QToolButton:disabled { color: palette(placeholder-text); background: palette(window); }"
          "QToolButton:checked:disabled { background: %1; border-color: %1; }")
          .arg(gedimmt)
          .arg(seitenrand));
  return knopf;
}

// --- segmented picker ---------------------------------------------------------------------------

Segmentwahl::Segmentwahl(const QStringList& titel, QWidget* parent)
    : QWidget(parent), gruppe_(new QButtonGroup(this)) {
  auto* reihe = new QHBoxLayout(this);
  reihe->setContentsMargins(0, 0, 0, 0);
  reihe->setSpacing(0);
  for (int i = 0; i < titel.size(); ++i) {
    // Every title stays whole: the segments share the spare width, never cut a title. Narrow
    // sides keep four page titles within the right column's least width.
    QToolButton* knopf = umschalter(titel[i], this, 3);
    knopf->setFont(schrift(12));
    knopf->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    knopf->setMinimumWidth(knopf->fontMetrics().horizontalAdvance(titel[i]) + 2 * (3 + 2));
    gruppe_->addButton(knopf, i);
    reihe->addWidget(knopf);
  }
  gruppe_->setExclusive(true);
  if (!titel.isEmpty()) gruppe_->button(0)->setChecked(true);
  connect(gruppe_, &QButtonGroup::idToggled, this, [this](int index, bool an) {
    if (an) emit gewaehltGeaendert(index);
  });
}

int Segmentwahl::gewaehlt() const { return gruppe_->checkedId(); }

void Segmentwahl::setGewaehlt(int index) {
  QAbstractButton* knopf = gruppe_->button(index);
  if (!knopf || knopf->isChecked()) return;
  const QSignalBlocker still(gruppe_);
  knopf->setChecked(true);
}

QAbstractButton* Segmentwahl::segment(int index) const { return gruppe_->button(index); }

}  // namespace ferolith
