#include "ansichten/zahltext.hpp"

#include <cmath>
#include <cstdarg>

#include "kern/text.hpp"

namespace ferolith {

QString zahlText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatiertListe(format, args);
  va_end(args);
  return QString::fromStdString(text);
}

QString impedanzText(const Komplex& z) {
  const QString vorzeichen = z.im >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212");
  return zahlText("%.2f ", z.re) + vorzeichen + zahlText(" j%.2f \u03a9", std::fabs(z.im));
}

}  // namespace ferolith
