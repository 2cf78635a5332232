// One card of the document in the editor's card list: a coloured type badge, the type's
// description and a delete button, then one small text field per field of the card type,
// integer fields first. Every field is edited as formula text; the row never evaluates.
//
// The row holds no copy of the card: it knows the card's id, writes every keystroke into
// AppModell::modell, and is shown again from the document through anzeigen().
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "kern/modell.hpp"

class QLabel;
class QLineEdit;
class QGridLayout;

namespace ferolith {

class AppModell;

// The label of cell `i` of a card of type `typ`: from Editor::feldNamen(), else "I1", "I2" …
// for the integer fields and "F1", "F2" … for the real ones.
QString feldName(const std::string& typ, int i);

// Badge colour by the type's first letter: G cyan, E red, L/T/N orange, F/R green, else gray.
QColor typFarbe(const std::string& typ);

// Reading one field: the text at `index` of the integer or real list, or "" beyond its end.
std::string feldLesen(const Karte& karte, bool ganzzahl, int index);
// Writing one field: the list is first padded with "0" up to `index`, then the text is set.
void feldSchreiben(Karte& karte, bool ganzzahl, int index, const std::string& text);

class KartenZeile : public QWidget {
  Q_OBJECT

 public:
  // `geaendert` runs on Return in a field, `loeschen` on the delete button.
  KartenZeile(AppModell& app, const Karte& karte, std::function<void()> geaendert,
              std::function<void()> loeschen, QWidget* parent = nullptr);

  const Uuid& id() const { return id_; }
  // Shows the card again; fields whose text already reads so are left alone, so the cursor of
  // the field being typed in stays where it is. A changed type builds the field grid anew.
  void anzeigen(const Karte& karte);

  // The text field of cell `i` (integer fields first), for tests and focus.
  QLineEdit* feld(int i) const;
  int feldAnzahl() const { return int(felder_.size()); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void gitterBauen(const Karte& karte);
  void schreiben(int zelle, const QString& text);

  AppModell& app_;
  Uuid id_;
  bool gebaut_ = false;
  std::string typ_;
  int ganzAnzahl_ = 0;  // integer fields of the type: the first cells
  std::function<void()> geaendert_;
  QLabel* abzeichen_;
  QLabel* beschreibung_;
  QGridLayout* gitter_;
  std::vector<QWidget*> zellen_;  // label above field, one per field of the type
  std::vector<QLineEdit*> felder_;
};

}  // namespace ferolith
