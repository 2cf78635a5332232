// Pictures of views for looking at by eye: written only when FEROLITH_SCHNAPPSCHUESSE names a
// folder, so test runs leave nothing behind.
#pragma once

#include <QString>

class QWidget;

namespace ferolith {

// Saves the widget as <folder>/<name>.png when the folder is set.
void schnappschuss(QWidget& widget, const QString& name);

}  // namespace ferolith
