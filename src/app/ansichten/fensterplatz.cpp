#include "ansichten/fensterplatz.hpp"

#include <algorithm>
#include <cstdlib>

namespace ferolith {

namespace {

// No screen is larger; a stored size beyond it, or a place this far out, is garbage.
constexpr int kGroessteSeite = 16384;
constexpr int kFernsterOrt = 1000000;
// A window counts as on a screen when this much of it shows there: enough to take it by its
// title bar and pull it back.
constexpr int kSichtbar = 64;

bool denkbar(const QRect& g) {
  return g.width() > 0 && g.height() > 0 && g.width() <= kGroessteSeite &&
         g.height() <= kGroessteSeite && std::abs(g.x()) <= kFernsterOrt &&
         std::abs(g.y()) <= kFernsterOrt;
}

// The area of `flaechen` that shows the most of `fenster`, when it shows enough of it.
std::optional<QRect> bildschirmVon(const std::vector<QRect>& flaechen, const QRect& fenster) {
  std::optional<QRect> beste;
  long long besteFlaeche = 0;
  for (const QRect& flaeche : flaechen) {
    const QRect schnitt = flaeche.intersected(fenster);
    if (schnitt.width() < kSichtbar || schnitt.height() < kSichtbar) continue;
    const long long groesse = static_cast<long long>(schnitt.width()) * schnitt.height();
    if (groesse > besteFlaeche) {
      besteFlaeche = groesse;
      beste = flaeche;
    }
  }
  return beste;
}

// `g` moved as little as it takes to lie within `raum` (which holds its size).
QRect hinein(QRect g, const QRect& raum) {
  g.moveLeft(std::clamp(g.left(), raum.left(), raum.right() - g.width() + 1));
  g.moveTop(std::clamp(g.top(), raum.top(), raum.bottom() - g.height() + 1));
  return g;
}

}  // namespace

Fensterplatz fensterplatz(const std::vector<QRect>& flaechen,
                          const std::optional<QRect>& gespeichert, bool maximiert,
                          const QMargins& rahmen, QSize erste, QSize mindestens) {
  if (flaechen.empty()) return {QRect(QPoint(0, 0), erste), false, mindestens};
  std::optional<QRect> flaeche;
  if (gespeichert && denkbar(*gespeichert))
    flaeche = bildschirmVon(flaechen, gespeichert->marginsAdded(rahmen));
  const bool wieVerlassen = flaeche.has_value();
  if (!wieVerlassen) flaeche = flaechen.front();
  // The room for the window within its frame.
  const QRect raum = flaeche->marginsRemoved(rahmen);
  const bool zuKlein = raum.width() < mindestens.width() || raum.height() < mindestens.height();
  const QSize kleinste = mindestens.boundedTo(raum.size());
  if (zuKlein) return {raum, true, kleinste};
  if (wieVerlassen) {
    const QRect g(gespeichert->topLeft(),
                  gespeichert->size().expandedTo(kleinste).boundedTo(raum.size()));
    return {hinein(g, raum), maximiert, kleinste};
  }
  QRect g(QPoint(0, 0), erste.boundedTo(raum.size()));
  g.moveCenter(raum.center());
  return {hinein(g, raum), false, kleinste};
}

}  // namespace ferolith
