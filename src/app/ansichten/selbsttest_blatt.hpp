// The self-test sheet: the cases with known solutions that a kernel computed, each with its
// expected and computed value, a pass mark and its source, and a verdict on the whole. Shown as
// a modal dialog while AppModell::zeigeSelbsttest is true; it starts nothing itself.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

#include "kern/selbsttest.hpp"
#include "zustand/app_modell.hpp"

class QGridLayout;
class QLabel;

namespace ferolith {

class Arbeitsanzeige;

enum class SelbsttestErgebnis {
  bestanden,       // no checked case failed, at least one passed
  nichtBestanden,  // at least one case failed
  nichtPruefbar,   // no case could be checked at all
};

struct SelbsttestUrteil {
  SelbsttestErgebnis ergebnis;
  QString text;
};

// The verdict on finished rows; none while the test runs or before it has rows.
std::optional<SelbsttestUrteil> selbsttestUrteil(const std::vector<Selbsttest::Zeile>& zeilen,
                                                 bool laeuft);

// The name of the kernel in the sheet's title: the kernel the last test ran on when the state
// knows it, else the one a test would run on now (the first available kernel of the chosen
// identifier, nec2c otherwise).
QString selbsttestKernName(const AppModell& app);

// Opens itself (window-modal) whenever AppModell::zeigeSelbsttest becomes true and clears the
// field when it is closed.
class SelbsttestBlatt : public QDialog {
  Q_OBJECT

 public:
  explicit SelbsttestBlatt(AppModell& app, QWidget* parent = nullptr);

 private:
  void neuAufbauen();
  void zeigen();

  AppModell& app_;
  QLabel* titel_;
  QWidget* laeuft_;
  QGridLayout* tabelle_;
  QLabel* urteil_;
};

}  // namespace ferolith
