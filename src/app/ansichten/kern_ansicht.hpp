// The page "Rechenkern": one row per kernel of the fixed list with its availability, the choice
// that starts a computation, the solver installation with its status, the reference impedance
// Z0 and the switch for automatic computing.
#pragma once

#include <QString>
#include <QWidget>

#include "zustand/app_modell.hpp"

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace ferolith {

class Zahlenfeld;

// The status text of a running solver installation; while it shows, no second one starts.
inline const QString installationLaeuftText = QStringLiteral("kelvane wird installiert …");

// The note under the kernel rows: the built-in solver, or the per-user kernel folder that the
// kernel list looks in, where other kernels go.
QString kernFussnote(bool kelvaneEingebettet);

class KernAnsicht : public QWidget {
  Q_OBJECT

 public:
  explicit KernAnsicht(AppModell& app, QWidget* parent = nullptr);

 protected:
  // Availability is a live look at the kernels' programs: asked again whenever the page shows.
  void showEvent(QShowEvent* ereignis) override;

 private:
  void zeilenAufbauen();
  QWidget* zeile(const RechenkernZeiger& kern);
  void waehlen(const Rechenkern& kern);

  AppModell& app_;
  bool eingebettet_;
  QVBoxLayout* zeilen_;
  QLabel* installation_;
  Zahlenfeld* z0_;
  QCheckBox* automatisch_;
};

}  // namespace ferolith
