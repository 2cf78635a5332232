// The message line over the 3D view: a message in at most two lines. One that needs more is cut
// at the end of the second line and ends in "…"; its tooltip holds it whole.
#pragma once

#include <QLabel>
#include <QString>

class QFont;

namespace ferolith {

// `text` as it fits into `zeilen` lines of `breite` pixels, broken between words as a wrapping
// label breaks it: unchanged when it fits, else cut in its last line and ending in "…".
QString aufZeilenGekuerzt(const QString& text, const QFont& schrift, int breite, int zeilen);

class Meldungszeile : public QLabel {
 public:
  explicit Meldungszeile(QWidget* parent = nullptr);

  // The message, with break points in long words; empty for none.
  void setMeldung(const QString& meldung);

 protected:
  void resizeEvent(QResizeEvent* ereignis) override;

 private:
  void kuerzen();

  QString meldung_;
};

}  // namespace ferolith
