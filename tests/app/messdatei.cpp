#include "messdatei.hpp"

#include <QFile>
#include <cmath>
#include <complex>
#include <numbers>

#include "kern/grund/text.hpp"
#include "nec2c_yagi.hpp"

namespace ferolith::test {

std::string yagiMessung(double verschiebungMhz) {
  std::string text = "! Yagi, am Speisepunkt gemessen\n# Hz S MA R 50\n";
  for (const Frequenzpunkt& p : nec2cYagiGang()) {
    if (!p.impedanz) continue;
    const std::complex<double> z(p.impedanz->re, p.impedanz->im);
    const std::complex<double> s = (z - 50.0) / (z + 50.0);
    text += formatiert("%.0f %.9f %.6f\n", (p.mhz + verschiebungMhz) * 1e6, std::abs(s),
                       std::arg(s) * 180 / std::numbers::pi);
  }
  return text;
}

QString messdatei(const QTemporaryDir& ordner, const QString& name, const std::string& text) {
  const QString pfad = ordner.filePath(name);
  QFile datei(pfad);
  if (datei.open(QIODevice::WriteOnly)) datei.write(text.data(), static_cast<qint64>(text.size()));
  return pfad;
}

}  // namespace ferolith::test
