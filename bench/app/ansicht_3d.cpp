// How long one frame of the 3D view takes at 1600 × 1000: the 3-element Yagi with its pattern
// and currents, and a model of 2,000 segments (twenty dipoles of 100 segments) with a 37 × 73
// pattern over the whole sphere, both computed by nec2c. Each case still and with the current
// animation; prints the median of the frames. With FEROLITH_SCHNAPPSCHUESSE set to a folder the
// last frame of each case is saved there.
//
//   build/bin/bench_ansicht_3d [bilder]

#include "ansichten/ansicht_3d.hpp"

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../argumente.hpp"
#include "../messen.hpp"
#include "kern/grund/text.hpp"
#include "kern/lauf/nec2c_kern.hpp"
#include "kern/modell/beispiele.hpp"

namespace {

using namespace ferolith;

std::string grossesDeck() {
  std::string deck = "CM twenty dipoles of 100 segments\nCE\n";
  for (int i = 0; i < 20; ++i) {
    deck += formatiert("GW %d 100 %g -5.3 10 %g 5.3 10 0.001\n", i + 1, 2.0 * i, 2.0 * i);
  }
  return deck + "GE 0\nEX 0 10 50 0 1 0\nFR 0 1 0 0 14.15 0\nRP 0 37 73 1000 0 0 5 5\nEN\n";
}

FrequenzErgebnis rechnen(const std::string& deck) {
  return Nec2cKern(FEROLITH_NEC2C).rechnen(deck).frequenzen.at(0);
}

// Median milliseconds of one frame; the last frame is saved when a folder is named.
double medianMs(Ansicht3D& ansicht, int bilder, const QString& name) {
  QImage bild(ansicht.size(), QImage::Format_ARGB32_Premultiplied);
  std::vector<double> zeiten;
  for (int i = 0; i < bilder; ++i) {
    zeiten.push_back(1000 * bench::sekunden([&] { ansicht.render(&bild); }));
  }
  const QString ordner = qEnvironmentVariable("FEROLITH_SCHNAPPSCHUESSE");
  if (!ordner.isEmpty()) bild.save(ordner + "/bench_" + name + ".png");
  return bench::median(zeiten);
}

void messen(const char* name, const char* kurz, const FrequenzErgebnis& ergebnis, int bilder) {
  Ansicht3D ansicht;
  ansicht.resize(1600, 1000);
  for (const bool animiert : {false, true}) {
    ansicht.setzen(&ergebnis, {.mitBoden = ergebnis.mitBoden,
                               .zeigeDiagramm = true,
                               .zeigeStrom = true,
                               .animieren = animiert});
    std::printf("%-28s %-10s %5zu Segmente %5zu Richtungen  Median %7.2f ms\n", name,
                animiert ? "animiert" : "ruhend", ergebnis.segmente.size(),
                ergebnis.diagramm.size(),
                medianMs(ansicht, bilder, QString("%1_%2").arg(kurz).arg(animiert)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const bench::Aufruf aufruf(argc, argv, "[bilder]", 1);
  const int bilder = aufruf.zahl(1, 41, 1, "bilder");
  messen("3-Element-Yagi 20 m", "yagi", rechnen(Beispiele::yagi().deck()), bilder);
  messen("2000 Segmente, 37 x 73", "gross", rechnen(grossesDeck()), bilder);
  return 0;
}
