// The six ground-interaction kernels at one complex radial wavenumber lambda, for a point pair
// (rho, z >= 0, zp <= 0) over the plane between the upper medium (real k_p) and the lossy lower
// medium (complex k_m). Always kept in the order K1 ... K6.
#pragma once

#include <array>

#include "complex_rules.hpp"

namespace kv680 {

using Six = std::array<cplx, 6>;

// Constants of one point pair; k_p2 and k_m2 are the complex squares (k_p + 0i)^2 and k_m^2.
struct CoreSix {
  double z;
  double zp;
  cplx k_p;
  cplx k_m;
  cplx k_p2;
  cplx k_m2;

  // With T = 2 exp(gamma_m zp - gamma_p z) lambda:
  // K1 = T/(gp + gm), K2 = T/(gp k_m^2 + gm k_p^2) = J, K3 = (gp - gm) J = D,
  // K4 = -gp D, K5 = -gp gm J, K6 = gm D.
  Six operator()(cplx lam) const;
};

CoreSix core_six(double z, double zp, double k_p, cplx k_m);

// The kernels times J0(lambda rho): the integrand of the head and middle of the lambda path.
struct J0Core {
  const CoreSix& core;
  double rho;

  Six operator()(cplx lam) const;
};

// The kernels on a tail ray lambda = start + direction t, times direction and, for kind 1 or 2,
// half the Hankel function H1_0 or H2_0 of lambda rho (J0 = (H1 + H2)/2 split over two rays,
// each decaying on its own). Any other kind: no Hankel factor (rho = 0).
struct RayIntegrand {
  const CoreSix& core;
  cplx start;
  cplx direction;
  double rho;
  int kind;

  Six operator()(double t) const;
};

}  // namespace kv680
