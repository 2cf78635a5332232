// Kernel values of the ground-interaction integrals.
#include "kv680.hpp"

#include <cmath>

#include "bessel.hpp"
#include "hankel.hpp"
#include "kv_branch.hpp"

namespace kv680 {
namespace {

// Scales all six kernels by one complex factor, such as J0 or a ray's weight times a Hankel value.
Six times(const Six& values, cplx factor) {
  Six out;
  for (int k = 0; k < 6; ++k) out[k] = cmul(values[k], factor);
  return out;
}

}  // namespace

CoreSix core_six(double z, double zp, double k_p, cplx k_m) {
  const cplx kp{k_p, 0.0};
  return CoreSix{z, zp, kp, k_m, cmul(kp, kp), cmul(k_m, k_m)};
}

Six CoreSix::operator()(cplx lam) const {
  const cplx gp = kv_branch::gamma_cut(lam, k_p);
  const cplx gm = kv_branch::gamma_cut(lam, k_m);
  // Because z and zp are real, the exponent gm zp - gp z is formed part by part rather than by
  // complex multiplication.
  const cplx e{gm.real() * zp - gp.real() * z, gm.imag() * zp - gp.imag() * z};
  const cplx t = cmul(scaled(std::exp(e), 2.0), lam);
  // J is computed once and then reused for D, K4 and K5, so the six values share one division.
  const cplx j = cdiv(t, cmul(gp, k_m2) + cmul(gm, k_p2));
  const cplx d = cmul(gp - gm, j);
  return Six{cdiv(t, gp + gm), j, d, cmul(-gp, d), cmul(-cmul(gp, gm), j), cmul(gm, d)};
}

Six J0Core::operator()(cplx lam) const {
  cplx j0, j1x;
  kv_contour::bessel_j0_j1x(cplx{lam.real() * rho, lam.imag() * rho}, j0, j1x);
  return times(core(lam), j0);
}

Six RayIntegrand::operator()(double t) const {
  const cplx lam{start.real() + direction.real() * t, start.imag() + direction.imag() * t};
  const cplx argument{lam.real() * rho, lam.imag() * rho};
  // Any kind other than 1 or 2 keeps only the ray direction as the factor, which is the rho = 0
  // ray where J0 = 1.
  cplx factor = direction;
  if (kind == 1) factor = cmul(direction, scaled(hankel1_0(argument), 0.5));
  if (kind == 2) factor = cmul(direction, scaled(hankel2_0(argument), 0.5));
  return times(core(lam), factor);
}

}  // namespace kv680
