// Measurement files for the view tests, as antenna analysers write them.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <string>

namespace ferolith::test {

// The Yagi as it might measure: the real nec2c sweep of the example (`nec2cYagiGang`) shifted up
// by `verschiebungMhz`, written as S in MA form at 50 Ω with frequencies in Hz.
std::string yagiMessung(double verschiebungMhz = 0.1);

// Writes `text` as the file `name` in `ordner` and gives its path.
QString messdatei(const QTemporaryDir& ordner, const QString& name, const std::string& text);

}  // namespace ferolith::test
