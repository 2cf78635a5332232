// Shared pieces of the accelerators' drivers: the cancellation error, the argument checks that
// every driver repeats, and the carrying of failures out of OpenMP regions.
#pragma once

#include <exception>
#include <mutex>
#include <stdexcept>

#include "complex_rules.hpp"

namespace ni_core {

// A column computation found the caller's cancel flag set; Python sees AcceleratorAborted.
struct Aborted : std::runtime_error {
  Aborted() : std::runtime_error("accelerator solve aborted") {}
};

// The message for a point pair that no integral exists for, or nullptr: z >= 0 >= zp (a NaN
// fails) and R > 0 with rho >= 0.
inline const char* point_problem(double rho, double z, double zp) {
  if (!(z >= 0 && zp <= 0)) return "need z >= 0 >= zp";
  if (rho < 0 || z - zp + rho <= 0) return "need R > 0";
  return nullptr;
}

// A lambda end P = lam_mult * max(k_p, |k_m|) <= 0 would integrate nothing and leave the tail
// panels without an end; such arguments are refused (std::invalid_argument, a ValueError).
void require_lambda_end(double k_p, kv680::cplx k_m, double lam_mult);

// An exception thrown inside an OpenMP region must not leave it (that ends the process): each
// loop body catches into this, the first failure is kept, and it is thrown again after the loop.
class RegionFailure {
 public:
  void capture() noexcept;
  void rethrow_if_any() const;

 private:
  mutable std::mutex lock_;
  std::exception_ptr first_;
};

}  // namespace ni_core
