#include "ansichten/programmstart.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QLibraryInfo>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <csignal>

#include "kern/beispiele.hpp"
#include "kern/modell.hpp"
#include "zustand/app_modell.hpp"
#include "zustand/dateien.hpp"

namespace ferolith {

namespace {

constexpr int kFeldVerzoegerungMs = 2000;
constexpr int kSchnappschussBreite = 600;

std::optional<QString> wertNach(const QStringList& argumente, const QString& option) {
  const qsizetype stelle = argumente.indexOf(option);
  if (stelle < 0 || stelle + 1 >= argumente.size()) return std::nullopt;
  return argumente[stelle + 1];
}

// An empty part would be found in every name; it names no example.
bool beispielLaden(AppModell& app, const QString& teil) {
  if (teil.isEmpty()) return false;
  for (const Beispiele::Eintrag& eintrag : Beispiele::alle()) {
    if (QString::fromStdString(eintrag.name).contains(teil, Qt::CaseInsensitive)) {
      app.beispiel(eintrag.modell());
      return true;
    }
  }
  return false;
}

// The signal handler may only write to a pipe; the event loop reads it and quits.
int signalRohr[2] = {-1, -1};

void signalMelden(int) {
  const char zeichen = 1;
  [[maybe_unused]] const auto geschrieben = ::write(signalRohr[1], &zeichen, 1);
}

// Qt keeps no order among its windows; the main window goes before the sheets over it (windows
// with a parent), so a snapshot with the self-test sheet open still shows the whole window.
QWidget* schnappschussFenster() {
  QWidget* blatt = nullptr;
  for (QWidget* fenster : QApplication::topLevelWidgets()) {
    if (!fenster->isVisible() || fenster->frameGeometry().width() <= kSchnappschussBreite) continue;
    if (!fenster->parentWidget()) return fenster;
    if (!blatt) blatt = fenster;
  }
  return blatt;
}

}  // namespace

Startoptionen Startoptionen::lesen(const QStringList& argumente) {
  Startoptionen o;
  o.kern = wertNach(argumente, QStringLiteral("--kern"));
  o.datei = wertNach(argumente, QStringLiteral("--datei"));
  o.beispiel = wertNach(argumente, QStringLiteral("--beispiel"));
  o.schnappschuss = wertNach(argumente, QStringLiteral("--schnappschuss"));
  o.selbsttest = argumente.contains(QStringLiteral("--selbsttest"));
  o.feld = argumente.contains(QStringLiteral("--feld"));
  o.animation = argumente.contains(QStringLiteral("--animation"));
  return o;
}

void startBehandeln(AppModell& app, const Startoptionen& optionen) {
  if (optionen.kern) app.setKernKennung(*optionen.kern);
  std::optional<QString> dateiFehler;
  if (optionen.datei) dateiFehler = app.dateiLaden(*optionen.datei, false);
  const bool geladen = (optionen.datei && !dateiFehler) ||
                       (optionen.beispiel && beispielLaden(app, *optionen.beispiel));
  if (!geladen) app.rechnen(false);
  // Said after the compute began, so that its good result does not take the message away.
  if (dateiFehler) app.setFehler(*dateiFehler);
  if (optionen.selbsttest) app.selbsttestStarten();
  if (optionen.feld) {
    QTimer::singleShot(kFeldVerzoegerungMs, &app, [&app] { app.feldRechnen(); });
  }
}

void deutscheTexteLaden() {
  auto* uebersetzung = new QTranslator(qApp);
  if (uebersetzung->load(QStringLiteral("qtbase_de"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(uebersetzung);
  else
    delete uebersetzung;  // Qt's own English stays: the panels still work
}

void dateigroessenGrenzeMelden() { std::signal(SIGXFSZ, SIG_IGN); }

void beiSignalBeenden() {
  if (::pipe2(signalRohr, O_CLOEXEC | O_NONBLOCK) != 0) return;  // then the signals act as usual
  auto* melder = new QSocketNotifier(signalRohr[0], QSocketNotifier::Read, qApp);
  QObject::connect(melder, &QSocketNotifier::activated, qApp, [] {
    char zeichen = 0;
    while (::read(signalRohr[0], &zeichen, 1) > 0) {
    }
    // Not quit(), which first asks every window to close: the window would ask about unsaved
    // changes, and a signal cannot wait for an answer.
    QCoreApplication::exit(0);
  });
  struct sigaction aktion = {};
  aktion.sa_handler = signalMelden;
  sigemptyset(&aktion.sa_mask);
  aktion.sa_flags = SA_RESTART;
  sigaction(SIGINT, &aktion, nullptr);
  sigaction(SIGTERM, &aktion, nullptr);
}

int schnappschussSchreiben(const QString& pfad) {
  QWidget* fenster = schnappschussFenster();
  if (!fenster) return 2;
  const QPixmap bild = fenster->grab();
  if (bild.isNull()) return 2;
  QByteArray png;
  QBuffer puffer(&png);
  if (!puffer.open(QIODevice::WriteOnly) || !bild.save(&puffer, "PNG")) return 2;
  return atomarSchreiben(pfad, png) ? 2 : 0;
}

void schnappschussUndEnde(const QString& pfad, std::chrono::milliseconds nach) {
  // exit(), not quit(): no window is asked to close, so none asks about unsaved changes.
  QTimer::singleShot(nach, qApp, [pfad] { QCoreApplication::exit(schnappschussSchreiben(pfad)); });
}

}  // namespace ferolith
