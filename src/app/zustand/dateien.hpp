// Files the state writes for the user (decks, the solver's wrapper scripts) and how messages
// name them.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace ferolith {

// Writes the bytes to a temporary file beside `pfad` and renames it over `pfad` only when all of
// them are on disk, so a full disk or a crash leaves the old file whole. Nothing on success,
// else the system's reason.
std::optional<QString> atomarSchreiben(const QString& pfad, const QByteArray& bytes);

// The path as the user knows it, in quotes: „/home/anna/yagi.nec“.
QString genannt(const QString& pfad);

}  // namespace ferolith
