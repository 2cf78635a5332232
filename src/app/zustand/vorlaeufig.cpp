// PLACEHOLDER until the jobs land: lets the views link. To be replaced as a whole.
#include "zustand/app_modell.hpp"

namespace ferolith {

void AppModell::frequenzgangRechnen() {}
void AppModell::optimieren() {}
void AppModell::optimierungUebernehmen() {}
void AppModell::feldRechnen() {}
void AppModell::selbsttestStarten() {}
void AppModell::kelvaneInstallieren() {}
void AppModell::oeffnen() {}
void AppModell::speichern(bool) {}
void AppModell::beispiel(const Modell&) {}

}  // namespace ferolith
