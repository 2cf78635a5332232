#include "kern/analysen/messvergleich.hpp"

#include <cmath>

#include "kern/grund/text.hpp"

namespace ferolith::Messvergleich {

std::vector<Frequenzpunkt> alsGang(const Touchstone::Messung& messung, double z0) {
  std::vector<Frequenzpunkt> gang;
  gang.reserve(messung.punkte.size());
  for (const Touchstone::Messpunkt& p : messung.punkte) {
    Frequenzpunkt punkt;
    punkt.mhz = p.mhz;
    punkt.impedanz = p.impedanz;
    punkt.swr = swr(p.impedanz, z0);
    gang.push_back(punkt);
  }
  return gang;
}

std::string minimaZeile(const std::vector<Frequenzpunkt>& modell,
                        const Touchstone::Messung& messung, double z0) {
  const std::vector<Frequenzpunkt> gemessen = alsGang(messung, z0);
  const Frequenzpunkt* messMinimum = Analyse::swrMinimum(gemessen);
  const Frequenzpunkt* modellMinimum = Analyse::swrMinimum(modell);
  if (!messMinimum) return "Messung: kein Messwert";
  std::string text =
      lesbarFormatiert("Messung: Minimum %.3f MHz, SWR %.2f", messMinimum->mhz, *messMinimum->swr);
  if (!modellMinimum) return text + " · Modell: kein Frequenzgang";
  text +=
      lesbarFormatiert(" · Modell: %.3f MHz, SWR %.2f", modellMinimum->mhz, *modellMinimum->swr);
  // Rounded as shown, and + 0.0 turns a −0 into 0: equal minima differ by "+0.00", not "-0.00".
  const double khz = std::round((messMinimum->mhz - modellMinimum->mhz) * 1000) + 0.0;
  const double swr = std::round((*messMinimum->swr - *modellMinimum->swr) * 100) / 100 + 0.0;
  text += lesbarFormatiert(" · Unterschied %+.0f kHz, SWR %+.2f", khz, swr);
  return text;
}

}  // namespace ferolith::Messvergleich
