// The program ferolith: one window over the one application state; or, before any of Qt is
// made, the usage, the version or a run without a window, which need no display.
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ansichten/dateiwahl.hpp"
#include "ansichten/hauptfenster.hpp"
#include "ansichten/programmstart.hpp"
#include "ansichten/stil.hpp"
#include "kern/stapel/programmoptionen.hpp"
#include "kern/stapel/stapel.hpp"
#include "zustand/app_modell.hpp"

namespace {

constexpr std::chrono::milliseconds kSchnappschussNach{6000};

}  // namespace

int main(int argc, char** argv) {
  ferolith::dateigroessenGrenzeMelden();
  const std::vector<std::string> argumente(argv, argv + argc);
  switch (ferolith::Programmoptionen::art(argumente)) {
    case ferolith::Programmoptionen::Art::hilfe:
      std::cout << ferolith::Programmoptionen::hilfe() << std::flush;
      return 0;
    case ferolith::Programmoptionen::Art::version:
      std::cout << ferolith::Programmoptionen::version() << '\n' << std::flush;
      return 0;
    case ferolith::Programmoptionen::Art::stapel:
      return ferolith::Stapel::ausfuehren(argumente, std::cout, std::cerr,
                                          ::isatty(STDERR_FILENO) == 1);
    case ferolith::Programmoptionen::Art::fenster:
      break;
  }

  QApplication programm(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Ferolith"));
  // Task bars under Wayland and X11 match the window to the desktop entry by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(FEROLITH_KENNUNG));
  QApplication::setWindowIcon(ferolith::programmSymbol());
  ferolith::dunklesAussehen();
  ferolith::deutscheTexteLaden();

  const auto optionen = ferolith::Startoptionen::lesen(QCoreApplication::arguments());
  for (const QString& zeile : optionen.uebergangen) ferolith::startMelden(zeile);
  ferolith::AppModell app;
  // A snapshot is the same on every machine: it neither reads nor writes the user's settings.
  if (!optionen.schnappschuss) app.setEinstellungen(ferolith::Einstellungen::desBenutzers());
  // Every way out, the snapshot's included, ends the kernel runs and removes their folders.
  QObject::connect(&programm, &QCoreApplication::aboutToQuit, &app, &ferolith::AppModell::beenden);
  ferolith::beiSignalBeenden();

  ferolith::Hauptfenster fenster(app, optionen.animation);
  app.setDateidialog(std::make_unique<ferolith::Dateiwahl>(&fenster));
  if (!optionen.schnappschuss) fenster.platzieren();
  fenster.show();
  fenster.raise();
  fenster.activateWindow();
  for (const QString& zeile : ferolith::startBehandeln(app, optionen)) ferolith::startMelden(zeile);

  if (optionen.schnappschuss)
    ferolith::schnappschussUndEnde(*optionen.schnappschuss, kSchnappschussNach);
  return QApplication::exec();
}
