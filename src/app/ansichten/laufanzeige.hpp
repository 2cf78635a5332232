// Busy indicator: a small spinning arc, turning only while it is shown.
#pragma once

#include <QWidget>

class QTimer;

namespace ferolith {

class Arbeitsanzeige : public QWidget {
  Q_OBJECT

 public:
  explicit Arbeitsanzeige(QWidget* parent = nullptr, int groesse = 16);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int groesse_;
  int schritt_ = 0;
  QTimer* takt_;
};

}  // namespace ferolith
