// Emptying and showing layouts that a view rebuilds, and showing texts in line edits.
#pragma once

#include <QString>

class QLayout;
class QLineEdit;

namespace ferolith {

// --- Layouts -------------------------------------------------------------------------------------

// Empties a layout for a rebuild: nested layouts are deleted, widgets hidden, taken out of the
// widget tree at once and deleted later, so a widget may be rebuilt from within its own event.
void layoutLeeren(QLayout* layout);
// Shows every widget of a rebuilt layout (nested layouts included) at once: a widget added to
// a visible parent is otherwise shown only when the event loop next runs, and until then it is
// neither drawn nor visible to a reader of the view.
void layoutZeigen(QLayout* layout);

// --- Text fields ---------------------------------------------------------------------------------

// A line edit's frame and inner margins, both sides together: what of its width its text does
// not get.
constexpr int feldRahmenUndRand = 8;
// The width a line edit has for its text.
int feldTextBreite(const QLineEdit* feld);

// Shows `text` in the field unless it shows it already. A text wider than the field shows from
// its start, as it is read, not from its end where setText leaves the cursor, also when the
// field narrows later; a short text, and any text in the field being typed in, keeps the cursor.
void feldTextZeigen(QLineEdit* feld, const QString& text);

}  // namespace ferolith
