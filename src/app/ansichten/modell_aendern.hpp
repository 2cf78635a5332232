// The one way the editor's views change the document: on a copy, written back whole, so that
// AppModell compares it with what it held and announces it only when it differs.
#pragma once

#include <utility>

#include "kern/modell.hpp"
#include "zustand/app_modell.hpp"

namespace ferolith {

template <typename Aendern>
void modellAendern(AppModell& app, Aendern aendern) {
  Modell modell = app.modell();
  aendern(modell);
  app.setModell(std::move(modell));
}

}  // namespace ferolith
