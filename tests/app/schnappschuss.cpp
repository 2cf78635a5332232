// Saves views as PNG files for a look by eye.
#include "schnappschuss.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace ferolith {

void schnappschuss(QWidget& widget, const QString& name) {
  const QString ordner = qEnvironmentVariable("FEROLITH_SCHNAPPSCHUESSE");
  if (ordner.isEmpty()) return;
  QDir().mkpath(ordner);
  // Layouts settle in posted events; the picture shows them settled.
  QCoreApplication::processEvents();
  widget.grab().save(QDir(ordner).filePath(name + QStringLiteral(".png")));
}

}  // namespace ferolith
