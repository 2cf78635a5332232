// PLACEHOLDER until the window lands.
#include <QApplication>

#include "zustand/app_modell.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ferolith::AppModell modell;
  return 0;
}
