// Adaptive Gauss quadrature of the kernels along the pieces of a deformed lambda path: the head
// on a sinusoidal detour into the upper half plane, the middle on the real axis, and the tail on
// rays leaving the lambda end at +-45 degrees.
#pragma once

#include <optional>

#include "kv680.hpp"

namespace kv_contour {

using kv680::Six;

// Head integrand at path parameter t in [0, X]: lambda(t) = t + i h sin(pi t / X).
struct HeadWrap {
  const kv680::J0Core& core;
  double X;
  double h;
};

// Middle integrand at real lambda = t.
struct TailWrap {
  const kv680::J0Core& core;
};

// Height of the head detour for the path end X: detour/rho (the Bessel argument then leaves the
// real axis by at most `detour`), no higher than 0.35 X and no lower than 1e-6 X.
double detour_height(double detour, double rho, double X);

// Breakpoints of the head [0, X], ascending without repeats: 0, X and the sevenths of X, then
// k_p and |Re k_m| with their 0.85, 1.15, 0.6 and 1.4 multiples where they fall inside (0, X):
// the branch points and the pole sit there. Writes at most kMaxHeadBreakpoints into out and
// returns the count (8 to 18 for X > 0).
constexpr int kMaxHeadBreakpoints = 18;
int head_breakpoints(double X, double k_p, kv680::cplx k_m, double* out);

// The fixed rule (nodes gx on [-1, 1], weights gw, ng of them) mapped onto [a, b] of the head
// path, path derivative included.
Six gauss_segment(const HeadWrap& head, double a, double b, const double* gx, const double* gw,
                  long ng);

// Adaptive value over [a, b]: the two halves against the whole, bisected while they disagree by
// more than rtol of the largest component (an absolute floor below that scale) and depth lasts.
// `whole` is the caller's estimate of [a, b] if it has one.
template <typename F>
Six adaptive_segment(const F& f, double a, double b, double rtol, int depth, const double* gx,
                     const double* gw, long ng, const std::optional<Six>& whole, double floor);

}  // namespace kv_contour

namespace kv680 {

// Tail along one ray from parameter 0 outwards, in panels [0, w], [w, 3w], [3w, 7w], ... with
// w = min(P, s0/4); ends when two panels in a row add less than rtol of the total, and fails
// (false) when 90 panels do not get there.
bool ray_integral(const RayIntegrand& ray, double P, double s0, double rtol, int depth,
                  const double* gx, const double* gw, long ng, Six& total);

}  // namespace kv680
