// Files the state reads and writes for the user (decks, the solver's wrapper scripts) and how
// messages name them and say why a file operation failed.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>
#include <string>
#include <variant>

#include "kern/deskriptor.hpp"

namespace ferolith {

// Writes the bytes to a temporary file beside `pfad`, flushes it to the disk and renames it over
// `pfad` only when all of them are there, so a full disk, a quota, a file size limit or a crash
// leaves the old file whole. A link is followed and its target replaced; an existing file keeps
// its permissions; what is not a regular file (a folder, a pipe, a device) is not replaced.
// Nothing on success, else the German reason.
std::optional<QString> atomarSchreiben(const QString& pfad, const QByteArray& bytes,
                                       Schreibaufruf schreiben = nullptr);

// The whole content of the regular file at `pfad` (links followed), or the German reason why not.
// A pipe, a device or a socket is refused without waiting for a writer or reading forever.
std::variant<QByteArray, QString> ganzLesen(const QString& pfad);

// The German reason for a system error number, for messages that name the file before it:
// „/home/anna/yagi.nec“ konnte nicht gesichert werden: Kein Platz mehr auf dem Datenträger.
QString systemGrund(int fehlernummer);

// The message of an error for the user. A system error says its reason in German where the
// standard library would append the system's English one ("Datei nicht geschrieben: File too
// large [/tmp/nec-…/a.nec]" becomes "Datei nicht geschrieben: Datei zu groß (…)"); every other
// error's text is German already and stays as it is.
QString fehlerMeldung(const std::exception& fehler);

// The path as the user knows it, in quotes: „/home/anna/yagi.nec“.
QString genannt(const QString& pfad);

// A file name for a document name, with the extension ".nec": characters no file name can hold
// ("/", NUL) and control characters become "-", leading dots and blanks go (no hidden file), an
// empty rest is "Antenne", and the whole stays within the 255 bytes a file name may have.
QString dateinameVorschlag(const std::string& name);

}  // namespace ferolith
