// Saves views as PNG files for a look by eye.
#include "schnappschuss.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace ferolith {

void schnappschuss(QWidget& widget, const QString& name) { schnappschuss(widget, {}, name); }

void schnappschuss(QWidget& fenster, const QList<QWidget*>& darueber, const QString& name) {
  const QString ordner = qEnvironmentVariable("FEROLITH_SCHNAPPSCHUESSE");
  if (ordner.isEmpty()) return;
  QDir().mkpath(ordner);
  // Layouts settle in posted events; the picture shows them settled.
  QCoreApplication::processEvents();
  QPixmap bild = fenster.grab();
  QPainter maler(&bild);
  for (QWidget* w : darueber)
    maler.drawPixmap(w->frameGeometry().topLeft() - fenster.geometry().topLeft(), w->grab());
  maler.end();
  bild.save(QDir(ordner).filePath(name + QStringLiteral(".png")));
}

}  // namespace ferolith
