// "Hilfe → Über Ferolith": the program's version (as "ferolith --version" prints it), the Qt
// version, each installed kernel with its program and the version it reports, the folders the
// program uses, and where its manual is. Every text can be selected and copied; Return and
// Escape close it.
#pragma once

#include <QDialog>

class QGridLayout;

namespace ferolith {

class AppModell;

class UeberDialog : public QDialog {
  Q_OBJECT

 public:
  // Asks the kernel programs for their versions at once; they show when they have answered.
  UeberDialog(AppModell& app, QWidget* eltern);

 private:
  void kerneZeigen();

  AppModell& app_;
  QGridLayout* kerne_ = nullptr;
};

}  // namespace ferolith
