// J0(z) and J1(z)/z of a complex argument: the Bessel factors of the head and middle of every
// lambda path (J0(lambda rho)) and of the point keys (lambda J1(lambda rho)).
#pragma once

#include "complex_rules.hpp"

namespace kv_contour {

// Writes J0(z) to j0 and J1(z)/z to j1x. Never fails; NaN in either part gives NaN outputs.
// Below |z|^2 = 1e-12 the two-term Taylor form, then the power series (|z| < 8), Miller's
// backward recurrence (|z| < 25) and the Hankel asymptotic expansion. Real arguments take real
// arithmetic on |x| and return imaginary parts +0. No allocation, so any thread may call it.
void bessel_j0_j1x(kv680::cplx z, kv680::cplx& j0, kv680::cplx& j1x);

// One of the two, for a path that needs only that one.
inline kv680::cplx bessel_j0(kv680::cplx z) {
  kv680::cplx j0, j1x;
  bessel_j0_j1x(z, j0, j1x);
  return j0;
}
inline kv680::cplx bessel_j1x(kv680::cplx z) {
  kv680::cplx j0, j1x;
  bessel_j0_j1x(z, j0, j1x);
  return j1x;
}

}  // namespace kv_contour
