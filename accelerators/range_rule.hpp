// Extent of a lambda path: the head end X and the lambda end P, for one point pair or for a
// column whose smallest z - zp is dz.
#pragma once

#include <algorithm>
#include <cmath>

#include "complex_rules.hpp"

namespace kv899 {

struct LambdaRange {
  double X;  // head end: the detour stays clear of k_p and Re k_m below it
  double P;  // lambda end: the tail rays start here
};

inline LambdaRange range_rule(double k_p, kv680::cplx k_m, double dz, double lam_mult) {
  const double M = std::max(k_p, std::hypot(k_m.real(), k_m.imag()));
  double X = 1.1 * M, P = lam_mult * M;
  // Beyond 60/dz every member's factor exp(-gamma dz) is below e^-60: the path may end there.
  if (dz > 0 && P > 60 / dz) {
    X = std::max(2.2 * k_p, std::min(60 / dz, X));
    P = std::max(60 / dz, 1.5 * X);
  }
  return {X, P};
}

}  // namespace kv899
