// What the application adds to a sweep: the 3-element Yagi over 41 frequencies with its pattern,
// (1) by the core's parallel sweep called directly, and (2) started through AppModell, from the
// call of frequenzgangRechnen() until the points are stored on the GUI thread. Rounds of the two
// alternate, so that a busy machine weighs on both alike; prints the medians and the difference.
//
//   build/bin/bench_app_frequenzgang [rounds]

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kern/analyse.hpp"
#include "kern/nec2c_kern.hpp"
#include "kern/parallel.hpp"
#include "../messen.hpp"
#include "zustand/app_modell.hpp"

using namespace ferolith;
using bench::median;
using bench::sekunden;

int main(int argc, char** argv) {
  QCoreApplication anwendung(argc, argv);
  const int runden = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

  AppModell app;
  app.setAutomatisch(false);
  const Modell modell = app.modell();
  const Nec2cKern kern;
  const auto prozessoren = static_cast<long long>(prozessorAnzahl());

  std::vector<double> kernZeiten, appZeiten;
  std::size_t punkteKern = 0;
  for (int r = 0; r < runden; ++r) {
    kernZeiten.push_back(sekunden([&] {
      punkteKern = Analyse::frequenzgang(modell, kern, app.gangVon(), app.gangBis(),
                                         app.gangPunkte(), true, prozessoren)
                       .size();
    }));
    appZeiten.push_back(sekunden([&] {
      QEventLoop schleife;
      QObject::connect(&app, &AppModell::gangLaeuftGeaendert, &schleife, [&] {
        if (!app.gangLaeuft()) schleife.quit();
      });
      app.frequenzgangRechnen();
      schleife.exec();
    }));
  }
  if (app.fehler()) {
    std::printf("Frequenzgang fehlgeschlagen: %s\n", qPrintable(*app.fehler()));
    return 1;
  }

  const double tk = median(kernZeiten), ta = median(appZeiten);
  std::printf(
      "Frequenzgang 3-Element-Yagi, %d Punkte mit Diagramm, %lld Prozessoren, Median aus %d "
      "Runden\n",
      app.gangPunkte(), prozessoren, runden);
  std::printf("  Kern allein (Analyse::frequenzgang)  %8.3f s  (%zu Punkte)\n", tk, punkteKern);
  std::printf("  durch AppModell bis gespeichert      %8.3f s  (%zu Punkte)\n", ta,
              app.gang().size());
  std::printf("  Zuschlag der Anwendung: %+.1f %% (Ziel unter 5 %%)\n", 100 * (ta / tk - 1));
  return 0;
}
