#include "kern/lauf/parallel.hpp"

namespace ferolith {

std::size_t prozessorAnzahl() {
  // hardware_concurrency may report 0 when the count is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace ferolith
