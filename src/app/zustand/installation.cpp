// Installing the solver package kelvane for the current user: a virtual environment in the
// per-user folder, the package installed into it, and one wrapper script per solver kernel in
// the kernel folder. Every step is a program started with an argument list, never a shell
// command line: the user's folder may hold blanks, quotes, "$" or backticks, and none of them
// may change what runs.
#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

#include "kern/prozess.hpp"
#include "zustand/app_modell.hpp"
#include "zustand/auftraege.hpp"
#include "zustand/dateien.hpp"
#include "zustand/kernliste.hpp"

namespace ferolith {

namespace {

const char* const laeuftText = "kelvane wird installiert …";
const char* const fertigText = "kelvane installiert (B-Spline im NEC-2- und NEC-5-Format, Vireo)";
const char* const fehlerAnfang = "Installation fehlgeschlagen: ";
// Debian's /usr/bin/python3 makes a virtual environment only with python3-venv.
const char* const keinPython = "Kein Python 3 gefunden (apt install python3 python3-venv)";

// The status text keeps only the end of a program's complaint: that is where it says why.
constexpr qsizetype fehlerTextBytes = 300;
// A step that has not ended after this long (a package index that never answers) is ended.
constexpr int schrittZeitlimitMs = 30 * 60 * 1000;

// One wrapper per solver kernel. The kernel runs it with the input and output file names, in
// the run's working folder; it finds the environment beside its own folder, so the two can be
// moved together. The console command is run by the environment's interpreter rather than
// through its first line, which pip writes as a shell command whenever the path holds a blank.
struct Huelle {
  const char* kennung;
  const char* befehl;
  bool ueberStandardkanaele;  // reads the deck on standard input, writes the output to standard
                              // output
};
constexpr std::array<Huelle, 3> huellen{{
    {"kelvane", "kelvane-nec2c", true},
    {"kelvane5", "kelvane-nec5", false},
    {"kelvane-vireo", "kelvane-nec5-vireo-2p", false},
}};

QByteArray huellenText(const Huelle& huelle) {
  const QByteArray umgebung = "\"${0:A:h}/../kelvane-venv/bin/";
  const QByteArray dateien = huelle.ueberStandardkanaele ? "<\"$1\" >\"$2\"" : "\"$1\" \"$2\"";
  return "#!/bin/zsh\nexec " + umgebung + "python3\" " + umgebung + huelle.befehl + "\" " +
         dateien + "\n";
}

QString fehlgeschlagen(const QString& grund) { return QString::fromUtf8(fehlerAnfang) + grund; }

std::optional<QString> interpreterFinden(const std::vector<std::string>& kandidaten) {
  for (const std::string& pfad : kandidaten)
    if (Prozess::ausfuehrbar(pfad)) return QString::fromStdString(pfad);
  return std::nullopt;
}

// The last bytes of a program's complaint, without the blank lines it ends with. A character cut
// at the front becomes a replacement character.
QString fehlerEnde(const QByteArray& ausgabe) {
  const QByteArray text = ausgabe.trimmed();
  return QString::fromUtf8(text.right(fehlerTextBytes)).trimmed();
}

// Runs one step; nothing when it ended with status 0, else why not. Standard output and error
// are read together: Debian's venv explains a missing python3-venv on standard output. Standard
// input is empty, so that no step can sit waiting for an answer nobody sees.
std::optional<QString> schritt(const QString& programm, const QStringList& argumente,
                               const QString& ordner) {
  QProcess prozess;
  prozess.setProgram(programm);
  prozess.setArguments(argumente);
  prozess.setWorkingDirectory(ordner);
  prozess.setProcessChannelMode(QProcess::MergedChannels);
  prozess.setStandardInputFile(QProcess::nullDevice());
  prozess.start();
  if (!prozess.waitForStarted(-1))
    return QStringLiteral("%1: %2").arg(genannt(programm), prozess.errorString());
  if (!prozess.waitForFinished(schrittZeitlimitMs)) {
    prozess.kill();
    prozess.waitForFinished(-1);
    return QStringLiteral("%1 hat nach %2 Minuten nicht geendet")
        .arg(genannt(programm))
        .arg(schrittZeitlimitMs / 60000);
  }
  if (prozess.exitStatus() == QProcess::NormalExit && prozess.exitCode() == 0) return std::nullopt;
  const QString ende = fehlerEnde(prozess.readAll());
  if (!ende.isEmpty()) return ende;
  return QStringLiteral("%1 endete mit Status %2").arg(genannt(programm)).arg(prozess.exitCode());
}

// Writes one wrapper whole and makes it executable (rwxr-xr-x).
std::optional<QString> huelleSchreiben(const QString& pfad, const QByteArray& text) {
  if (const auto grund = atomarSchreiben(pfad, text))
    return QStringLiteral("%1: %2").arg(genannt(pfad), *grund);
  const auto rechte = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                      QFileDevice::ExeOther;
  QFile geschrieben(pfad);
  if (!geschrieben.setPermissions(rechte))
    return QStringLiteral("%1: %2").arg(genannt(pfad), geschrieben.errorString());
  return std::nullopt;
}

// The whole installation, blocking; the status text it ends with.
QString installieren(const QString& python, const QString& basis) {
  const QString kerne = basis + QStringLiteral("/Kerne");
  const QString umgebung = basis + QStringLiteral("/kelvane-venv");
  std::error_code fehler;
  std::filesystem::create_directories(kerne.toStdString(), fehler);
  if (fehler)
    return fehlgeschlagen(QStringLiteral("%1 kann nicht angelegt werden: %2")
                              .arg(genannt(kerne), QString::fromStdString(fehler.message())));
  // Two installations writing the same environment would leave a broken one; the lock keeps
  // out a second program instance as well. Only a lock of a process that is gone is stale.
  QLockFile sperre(basis + QStringLiteral("/kelvane-installation.lock"));
  sperre.setStaleLockTime(0);
  if (!sperre.tryLock(0))
    return fehlgeschlagen(
        QStringLiteral("In %1 läuft schon eine Installation").arg(genannt(basis)));

  const QString umgebungsPython = umgebung + QStringLiteral("/bin/python3");
  const std::array<std::pair<QString, QStringList>, 2> schritte{{
      {python, {QStringLiteral("-m"), QStringLiteral("venv"), umgebung}},
      {umgebungsPython,
       {QStringLiteral("-m"), QStringLiteral("pip"), QStringLiteral("install"),
        QStringLiteral("-q"), QStringLiteral("kelvane")}},
  }};
  for (const auto& [programm, argumente] : schritte)
    if (const auto fehler = schritt(programm, argumente, basis)) return fehlgeschlagen(*fehler);
  for (const Huelle& huelle : huellen) {
    const QString pfad = kerne + QLatin1Char('/') + QString::fromLatin1(huelle.kennung);
    if (const auto fehler = huelleSchreiben(pfad, huellenText(huelle)))
      return fehlgeschlagen(*fehler);
  }
  return QString::fromUtf8(fertigText);
}

}  // namespace

void AppModell::kelvaneInstallieren() {
  kelvaneInstallierenMit(
      {"/opt/homebrew/bin/python3", "/usr/local/bin/python3", "/usr/bin/python3"});
}

void AppModell::kelvaneInstallierenMit(const std::vector<std::string>& interpreter) {
  const QString laeuft = QString::fromUtf8(laeuftText);
  if (installation_ == laeuft) return;  // one installation at a time; the status says it runs
  const std::optional<QString> python = interpreterFinden(interpreter);
  if (!python) {
    setInstallation(QString::fromUtf8(keinPython));
    return;
  }
  setInstallation(laeuft);
  auftraege_->starten(Auftraege::Art::installation, [python = *python](Auftrag& auftrag) {
    const auto kerne = Kernliste::kernOrdner();
    const QString status =
        kerne ? installieren(python, QString::fromStdString(kerne->parent_path().string()))
              : fehlgeschlagen(QStringLiteral("kein Benutzerordner bekannt"));
    auftrag.anwenden([status](AppModell& app) {
      // Status and list in one step: no view sees the new status with the old list.
      app.installation_ = status;
      app.kerne_ = kerneFinden();
      emit app.installationGeaendert();
      emit app.kerneGeaendert();
    });
  });
}

}  // namespace ferolith
