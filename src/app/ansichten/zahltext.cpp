#include "ansichten/zahltext.hpp"

#include <cmath>
#include <cstdarg>

#include "kern/text.hpp"

namespace ferolith {

QString keineZahl() { return QStringLiteral("\u2014"); }

namespace zahltext_detail {

QString formatiert(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatiertListe(format, args);
  va_end(args);
  return QString::fromStdString(text);
}

}  // namespace zahltext_detail

QString impedanzText(const Komplex& z) {
  if (!std::isfinite(z.re) || !std::isfinite(z.im)) return keineZahl();
  const QString vorzeichen = z.im >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212");
  return zahlText("%.2f ", z.re) + vorzeichen + zahlText(" j%.2f \u03a9", std::fabs(z.im));
}

}  // namespace ferolith
