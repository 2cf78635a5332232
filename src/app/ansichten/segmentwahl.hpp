// Toggle buttons and the segmented picker built from them.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QToolButton;

namespace ferolith {

// --- Toggle button: a button that stays pressed, in the accent colour, while it is on ---------

// `seitenrand`: pixels between the text and the button's left and right edges.
QToolButton* umschalter(const QString& text, QWidget* eltern, int seitenrand = 7);

// --- Segmented picker: one checkable button per choice, exactly one chosen -----------------------

class Segmentwahl : public QWidget {
  Q_OBJECT

 public:
  explicit Segmentwahl(const QStringList& titel, QWidget* parent = nullptr);

  int gewaehlt() const;
  void setGewaehlt(int index);  // never emits gewaehltGeaendert
  // The button of segment `index` (its text is the segment's title).
  QAbstractButton* segment(int index) const;

 signals:
  // Only when the user picks another segment.
  void gewaehltGeaendert(int index);

 private:
  QButtonGroup* gruppe_;
};

}  // namespace ferolith
