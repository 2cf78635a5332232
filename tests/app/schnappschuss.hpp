// Pictures of views for looking at by eye: written only when FEROLITH_SCHNAPPSCHUESSE names a
// folder, so test runs leave nothing behind.
#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace ferolith {

// Saves the widget as <folder>/<name>.png when the folder is set.
void schnappschuss(QWidget& widget, const QString& name);

// The same for a window with what lies over it (a question, an open menu), each where Qt placed
// it, as the user sees them together.
void schnappschuss(QWidget& fenster, const QList<QWidget*>& darueber, const QString& name);

}  // namespace ferolith
