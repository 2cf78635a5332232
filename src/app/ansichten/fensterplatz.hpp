// Where the main window opens on this desktop's screens: at its first size where a screen has
// room for it, else fitted to the screen; as it was left, where that still lies on a screen.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

namespace ferolith {

struct Fensterplatz {
  QRect geometrie;  // the window without its frame
  bool maximiert = false;
  QSize mindestens;  // the least size, never beyond the room of the screen
  friend bool operator==(const Fensterplatz&, const Fensterplatz&) = default;
};

// `flaechen`: the available areas of the screens (without panels and docks), the primary
// screen's first. `gespeichert`: the window as it was left, without its frame, and whether it
// was maximised. `rahmen`: the frame's margins, as far as known. `erste` and `mindestens`: the
// window's own first and least size.
//
// A window as it was left goes back to the screen that holds the most of it, within that
// screen's room, at least `mindestens` where there is room for that; a window on no screen any
// more (a second screen that is gone), one of a size no window has (not positive, or larger
// than any screen could be) opens at the first size on the primary screen, centred, within
// its room. A screen whose room is smaller than `mindestens` gets the window maximised and
// filling that room, and the least size goes down to the room.
Fensterplatz fensterplatz(const std::vector<QRect>& flaechen,
                          const std::optional<QRect>& gespeichert, bool maximiert,
                          const QMargins& rahmen, QSize erste, QSize mindestens);

}  // namespace ferolith
