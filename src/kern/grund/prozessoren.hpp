// How many processors parallel work plans with: kernel runs side by side, rows of a large file
// made side by side.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>

namespace ferolith {

// The hardware's count, at least 1: hardware_concurrency reports 0 when the count is unknown.
inline std::size_t prozessorAnzahl() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace ferolith
