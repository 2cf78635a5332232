// The kernel self-test: four fixed reference decks with known solutions (short and half-wave
// dipole, quarter-wave monopole over perfect ground, a near-field point far out) are computed by
// a kernel, and eight figures are compared with textbook values, energy conservation, the image
// principle and the far-field relation between gain, power and field strength. Every case runs
// at 299.792458 MHz, where the wavelength is exactly 1 m.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kern/lauf/rechenkern.hpp"

namespace ferolith::Selbsttest {

// One row of the self-test table.
struct Zeile {
  std::string pruefung;             // what is tested; the row's identity
  std::string soll;                 // expected value, usually "value ± tolerance"
  std::string ist;                  // the kernel's value, or "–" when there is none
  std::string quelle;               // where the expected value comes from
  std::optional<bool> bestanden{};  // no verdict when nothing could be compared
  // Why the row has no value when a run it needs gave none: the refusal of the pre-check
  // ("Kein Platz im temporären Ordner …"), the kernel's error or its cut output ("… Ausgabe
  // unvollständig: …"), of the first such run. None when every run it needs came back whole.
  std::optional<std::string> grund{};

  const std::string& id() const { return pruefung; }

  friend bool operator==(const Zeile&, const Zeile&) = default;
};

// Runs the four reference decks one after another and returns the eight rows. Never throws: a
// run that is refused, fails or comes back cut leaves the rows that need it with "–", no
// verdict and its message as `grund`.
std::vector<Zeile> laufen(const Rechenkern& kern);

}  // namespace ferolith::Selbsttest
