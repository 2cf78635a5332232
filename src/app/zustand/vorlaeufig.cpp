// PLACEHOLDER until the jobs land: lets the views link. To be replaced as a whole.
#include "zustand/app_modell.hpp"
#include "zustand/auftraege.hpp"

namespace ferolith {

Auftraege::Auftraege(AppModell& app) : app_(app) {}
Auftraege::~Auftraege() = default;

void AppModell::rechnen(bool) {}
void AppModell::beenden() {}
std::vector<RechenkernZeiger> AppModell::kerneFinden() { return {}; }
std::optional<std::string> AppModell::kelvaneEingebettet() { return std::nullopt; }

}  // namespace ferolith
