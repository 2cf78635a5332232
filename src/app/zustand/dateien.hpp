// Files the state reads and writes for the user (decks, the solver's wrapper scripts) and how
// messages name them and say why a file operation failed.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>
#include <string>

#include "kern/grund/datei.hpp"
#include "kern/modell/modell.hpp"

namespace ferolith {

// Replaces the file at `pfad` whole with the bytes, on the disk before this returns, as
// `Datei::atomarSchreiben` does (links followed, permissions kept and never wider on the way, a
// write-protected file or what is not a regular file not replaced). Nothing on success, else the
// German reason. `schreiben` is the write call of the tests.
std::optional<QString> atomarSchreiben(const QString& pfad, const QByteArray& bytes,
                                       Schreibaufruf schreiben = nullptr);
// The same for a text made while it is written (`Datei::Textquelle`); what the source throws
// goes on to the caller, and nothing is written.
std::optional<QString> atomarSchreiben(const QString& pfad, const Datei::Textquelle& quelle,
                                       Schreibaufruf schreiben = nullptr);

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

// What the document holds that its deck text cannot keep, as messages name it: "Z0 100 Ω,
// Notizen von 2 Karten, Optimierer-Grenzen von 3 Variablen"; nothing when the file keeps it all.
// The reference impedance counts only when it is not the 50 Ω that reading the file gives.
std::optional<QString> nichtImDeck(const Modell& modell);

}  // namespace ferolith
