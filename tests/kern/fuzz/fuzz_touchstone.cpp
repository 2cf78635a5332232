// libFuzzer target: the Touchstone reader. Any bytes give a measurement or a Lesefehler with a
// message of one bounded line naming the file; a measurement has points of rising, finite
// frequency and finite impedance, and sets its minimum beside a model's.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kern/analysen/messvergleich.hpp"
#include "kern/formate/touchstone.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  using namespace ferolith;
  const std::string text(reinterpret_cast<const char*>(daten), groesse);
  try {
    const Touchstone::Messung messung = Touchstone::lesen(text, "fuzz.s1p");
    if (messung.punkte.empty()) std::abort();
    double davor = -1;
    for (const Touchstone::Messpunkt& p : messung.punkte) {
      if (!(p.mhz > davor) || !std::isfinite(p.mhz) || !std::isfinite(p.impedanz.re) ||
          !std::isfinite(p.impedanz.im))
        std::abort();
      davor = p.mhz;
    }
    const std::vector<Frequenzpunkt> gang = Messvergleich::alsGang(messung, 50);
    if (Messvergleich::minimaZeile(gang, messung, 50).find("Unterschied") == std::string::npos)
      std::abort();
  } catch (const Touchstone::Lesefehler& fehler) {
    const std::string meldung = fehler.what();
    if (meldung.rfind("„fuzz.s1p“", 0) != 0 || meldung.size() > 400 || fehler.zeile() < 1 ||
        meldung.find('\n') != std::string::npos)
      std::abort();
  }
  return 0;
}
