// Vertical wavenumber gamma = sqrt(lambda^2 - k^2) of the ground-interaction integrals with the
// branch choice that keeps the proper sheet on the whole integration path of the first quadrant.
#pragma once

#include "complex_rules.hpp"

namespace kv_branch {

// gamma with gamma^2 = lambda^2 - k^2, as sqrt(-i(lambda - k)) * sqrt(i(lambda + k)) with two
// principal roots: the cuts run from lambda = k parallel to the negative imaginary axis and from
// lambda = -k parallel to the positive one. On the real axis with real k > 0 this is
// +sqrt(lambda^2 - k^2) above k and +i sqrt(k^2 - lambda^2) below it.
kv680::cplx gamma_cut(kv680::cplx lam, kv680::cplx k);

}  // namespace kv_branch
