// The 3D view of one computed frequency: the scene of szene/szene.hpp drawn with QPainter in
// perspective, back to front, lit from the point of view. The mouse orbits (left button), pans
// (right or middle button, or Shift with the left) and zooms (wheel); a right click that does
// not move opens the view's context menu. While the currents are
// animated a timer asks for frames; a still scene draws only when something changes.
#pragma once

#include <QTimer>
#include <QWidget>
#include <chrono>

#include "kern/ausgabe/ergebnis.hpp"
#include "szene/szene.hpp"

namespace ferolith {

class Ansicht3D : public QWidget {
  Q_OBJECT

 public:
  explicit Ansicht3D(QWidget* parent = nullptr);

  // The result of the shown frequency (null for none) and the switches. The scene is rebuilt
  // only when one of them differs from the last build; the user's camera then starts afresh.
  // With a mark, the result counts as unchanged while the mark stays the same.
  void setzen(const FrequenzErgebnis* ergebnis, const Schalter& schalter,
              std::optional<Ergebnismarke> marke = std::nullopt);

  const Szenenkoordinator& koordinator() const { return koordinator_; }
  // Frames are being requested for the current animation.
  bool animiertGerade() const { return zeitgeber_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void aktualisieren(const FrequenzErgebnis* ergebnis, const Schalter& schalter,
                     std::optional<Ergebnismarke> marke);
  void zeitgeberAnpassen();
  double jetzt() const;

  Szenenkoordinator koordinator_;
  QTimer zeitgeber_;
  std::chrono::steady_clock::time_point beginn_ = std::chrono::steady_clock::now();
  QPointF letzteMaus_;
  QPointF rechtsGedrueckt_;  // where the right button went down
  enum class Ziehen { nichts, drehen, schieben } ziehen_ = Ziehen::nichts;
};

}  // namespace ferolith
