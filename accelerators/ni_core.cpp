// Shared checks and failure carrying of the accelerators' drivers.
#include "ni_core.hpp"

#include <algorithm>
#include <cmath>

namespace ni_core {

void require_lambda_end(double k_p, kv680::cplx k_m, double lam_mult) {
  if (lam_mult <= 0) throw std::invalid_argument("lam_mult must be > 0");
  if (std::max(k_p, std::hypot(k_m.real(), k_m.imag())) <= 0) {
    throw std::invalid_argument("need max(k_p, |k_m|) > 0");
  }
}

void RegionFailure::capture() noexcept {
  const std::lock_guard<std::mutex> guard(lock_);
  if (!first_) first_ = std::current_exception();
}

void RegionFailure::rethrow_if_any() const {
  const std::lock_guard<std::mutex> guard(lock_);
  if (first_) std::rethrow_exception(first_);
}

}  // namespace ni_core
