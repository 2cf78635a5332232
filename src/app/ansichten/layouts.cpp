#include "ansichten/layouts.hpp"

#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QWidget>

namespace ferolith {

// --- layouts ------------------------------------------------------------------------------------

namespace {

// Puts the cursor of a field not being typed in at the start when its text is wider than the
// field, so the field shows the start.
void anfangZeigen(QLineEdit* feld) {
  const bool passt = feld->fontMetrics().horizontalAdvance(feld->text()) <= feldTextBreite(feld);
  if (!passt && !feld->hasFocus()) feld->setCursorPosition(0);
}

// A field gets its width from its layout only after its text was set: it looks again then.
class AnfangBeiGroesse : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* objekt, QEvent* e) override {
    if (e->type() == QEvent::Resize) anfangZeigen(static_cast<QLineEdit*>(objekt));
    return false;
  }
};

}  // namespace

int feldTextBreite(const QLineEdit* feld) { return feld->width() - feldRahmenUndRand; }

void feldTextZeigen(QLineEdit* feld, const QString& text) {
  // Without a meta-object of its own the filter is found by its name.
  const QString filterName = QStringLiteral("anfangBeiGroesse");
  if (!feld->findChild<QObject*>(filterName, Qt::FindDirectChildrenOnly)) {
    auto* filter = new AnfangBeiGroesse(feld);
    filter->setObjectName(filterName);
    feld->installEventFilter(filter);
  }
  if (feld->text() == text) return;
  feld->setText(text);
  anfangZeigen(feld);
}

void layoutZeigen(QLayout* layout) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* eintrag = layout->itemAt(i);
    if (QWidget* w = eintrag->widget()) w->show();
    if (QLayout* innen = eintrag->layout()) layoutZeigen(innen);
  }
}

void layoutLeeren(QLayout* layout) {
  while (QLayoutItem* eintrag = layout->takeAt(0)) {
    if (QWidget* w = eintrag->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    if (QLayout* innen = eintrag->layout()) {
      layoutLeeren(innen);
      delete innen;
      continue;
    }
    delete eintrag;
  }
}

}  // namespace ferolith
