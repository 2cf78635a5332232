// Timing helpers shared by the C++ benchmarks.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace ferolith::bench {

// Wall-clock seconds of one call.
inline double sekunden(const std::function<void()>& arbeit) {
  const auto start = std::chrono::steady_clock::now();
  arbeit();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The middle value (the upper one of an even count): one slow round on a busy machine does not
// move it.
inline double median(std::vector<double> werte) {
  std::sort(werte.begin(), werte.end());
  return werte[werte.size() / 2];
}

}  // namespace ferolith::bench
