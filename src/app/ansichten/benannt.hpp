// The names tests find widgets by.
#pragma once

#include <QString>

namespace ferolith {

// Sets the widget's objectName and its accessible name; returns the widget for chaining.
template <typename W>
W* benannt(W* widget, const QString& name) {
  widget->setObjectName(name);
  widget->setAccessibleName(name);
  return widget;
}

}  // namespace ferolith
