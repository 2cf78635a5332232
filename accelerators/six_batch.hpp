// The six kernel integrals for n independent point pairs by adaptive contour quadrature: each
// point gets its own path (detoured head, real middle, rotated tail rays) and rtol sets the
// accuracy.
#pragma once

#include <cstdint>

#include "complex_rules.hpp"

namespace ni_core {

// Fills out[6 i + k] with integral k of point i. Checks every point before any work
// (std::invalid_argument); a tail ray that does not go quiet leaves its row unwritten and ends in
// std::runtime_error after all points. Runs one OpenMP loop over the points; call it without
// the interpreter lock.
void six_batch(double k_p, kv680::cplx k_m, const double* rho, const double* z, const double* zp,
               std::int64_t n, double rtol, double lam_mult, int depth, double detour,
               const double* gx, const double* gw, std::int64_t ng, kv680::cplx* out);

}  // namespace ni_core
