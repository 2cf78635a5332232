// Contour quadrature of the ground-interaction kernels.
#include "kv_contour.hpp"

#include <algorithm>
#include <cmath>

namespace kv_contour {
namespace {

using kv680::cmul;
using kv680::cplx;

// Shared by the path pieces below: the head maps t onto the contour with sin(pi t / X), which is
// zero at t = 0 and t = X, so the detour meets the real axis at both ends of the head.
constexpr double kPi = 3.141592653589793;

// The head values are multiplied by d lambda / dt = 1 + i h (pi / X) cos(pi t / X), so a rule over
// the real parameter t integrates along the detoured contour.
Six path_value(const HeadWrap& head, double t) {
  const double angle = (t * kPi) / head.X;
  const cplx lam{t, head.h * std::sin(angle)};
  const double slope = std::cos(angle) * ((kPi / head.X) * head.h);
  Six values = head.core(lam);
  for (cplx& v : values) v = cmul(v, cplx{1.0, slope});
  return values;
}

// On the real axis lambda = t, so d lambda / dt = 1 and the core value is used unchanged.
Six path_value(const TailWrap& middle, double t) { return middle.core(cplx{t, 0.0}); }

// The ray integrand takes its own parameter, so any path factor of the ray is left to its call.
Six path_value(const kv680::RayIntegrand& ray, double t) { return ray(t); }

// Maps each node x of [-1, 1] to t = mid + half * x with weight half * gw, e.g. [0, 2] gives half
// = 1, mid = 1, and node 0 lands at t = 1. Real and imaginary parts are accumulated separately
// with fma.
template <typename F>
Six fixed_rule(const F& f, double a, double b, const double* gx, const double* gw, long ng) {
  Six sums{};
  const double half = (b - a) * 0.5, mid = (a + b) * 0.5;
  for (long j = 0; j < ng; ++j) {
    const double t = std::fma(half, gx[j], mid);
    const double weight = half * gw[j];
    const Six values = path_value(f, t);
    for (int k = 0; k < 6; ++k) {
      sums[k] = {std::fma(values[k].real(), weight, sums[k].real()),
                 std::fma(values[k].imag(), weight, sums[k].imag())};
    }
  }
  return sums;
}

// Largest component magnitude; NaN components are passed over.
double largest(const Six& values) {
  double m = 0.0;
  for (const cplx& v : values) {
    const double magnitude = std::hypot(v.real(), v.imag());
    if (magnitude > m) m = magnitude;
  }
  return m;
}

Six sum(const Six& x, const Six& y) {
  Six out;
  for (int k = 0; k < 6; ++k) out[k] = x[k] + y[k];
  return out;
}

Six difference(const Six& x, const Six& y) {
  Six out;
  for (int k = 0; k < 6; ++k) out[k] = x[k] - y[k];
  return out;
}

}  // namespace

// rho is floored at 1e-12 so rho = 0 gives the largest height rather than a division by zero. For
// example, detour 1, rho 10 and X 5 give h = 0.1, which lies between the cap 1.75 and the floor
// 5e-6.
double detour_height(double detour, double rho, double X) {
  double h = detour / std::max(rho, 1e-12);
  h = std::min(h, 0.35 * X);
  return std::max(h, 1e-6 * X);
}

// out must hold kMaxHeadBreakpoints: 8 fixed points plus five per wavenumber. Sorting and then
// unique drop repeats, e.g. X = 7 with k_p = 2 adds 2, which equals 2X/7.
int head_breakpoints(double X, double k_p, cplx k_m, double* out) {
  int count = 0;
  out[count++] = 0.0;
  out[count++] = X;
  out[count++] = X / 7;
  out[count++] = (X + X) / 7;
  for (int j = 3; j <= 6; ++j) out[count++] = (j * X) / 7;
  const auto near = [&](double b) {
    for (const double v : {b, 0.85 * b, 1.15 * b, 0.6 * b, 1.4 * b}) {
      if (v > 0 && v < X) out[count++] = v;
    }
  };
  near(k_p);
  // A zero or NaN Re k_m adds no points.
  if (k_m.real() != 0 && !std::isnan(k_m.real())) near(std::fabs(k_m.real()));
  std::sort(out, out + count);
  return static_cast<int>(std::unique(out, out + count) - out);
}

Six gauss_segment(const HeadWrap& head, double a, double b, const double* gx, const double* gw,
                  long ng) {
  return fixed_rule(head, a, b, gx, gw, ng);
}

// A child gets its half from the parent as `whole`, so each level costs two fixed rules per
// interval. At depth 0 the halves are returned untested. The 1e-300 bound keeps the tolerance
// positive when every component is zero.
template <typename F>
Six adaptive_segment(const F& f, double a, double b, double rtol, int depth, const double* gx,
                     const double* gw, long ng, const std::optional<Six>& whole, double floor) {
  const Six w = whole ? *whole : fixed_rule(f, a, b, gx, gw, ng);
  const double m = (a + b) * 0.5;
  const Six left = fixed_rule(f, a, m, gx, gw, ng);
  const Six right = fixed_rule(f, m, b, gx, gw, ng);
  const Six s = sum(left, right);
  if (depth <= 0) return s;
  const double scale = std::fmax(largest(s), floor);
  const double error = largest(difference(s, w));
  if (error <= std::fmax(scale, 1e-300) * rtol) return s;
  return sum(adaptive_segment(f, a, m, rtol, depth - 1, gx, gw, ng, left, floor),
             adaptive_segment(f, m, b, rtol, depth - 1, gx, gw, ng, right, floor));
}

// The template body exists only here, so each integrand type used elsewhere is instantiated
// explicitly.
template Six adaptive_segment(const HeadWrap&, double, double, double, int, const double*,
                              const double*, long, const std::optional<Six>&, double);
template Six adaptive_segment(const TailWrap&, double, double, double, int, const double*,
                              const double*, long, const std::optional<Six>&, double);
template Six adaptive_segment(const kv680::RayIntegrand&, double, double, double, int,
                              const double*, const double*, long, const std::optional<Six>&,
                              double);

}  // namespace kv_contour

namespace kv680 {

bool ray_integral(const RayIntegrand& ray, double P, double s0, double rtol, int depth,
                  const double* gx, const double* gw, long ng, Six& total) {
  constexpr int kPanels = 90;
  total = Six{};
  // With w = 1 the panels are [0, 1], [1, 3], [3, 7]; width doubles and start follows the previous
  // end.
  double width = std::fmin(P, 0.25 * s0), start = 0.0;
  int quiet = 0;
  for (int panel = 1; panel <= kPanels; ++panel) {
    const Six v = kv_contour::adaptive_segment(ray, start, start + width, rtol, depth, gx, gw, ng,
                                               std::nullopt, 0.0);
    for (int k = 0; k < 6; ++k) total[k] += v[k];
    const double r = kv_contour::largest(total), added = kv_contour::largest(v);
    // A zero running total counts as quiet; any larger addition resets the count, so convergence
    // needs two consecutive quiet panels. On failure total keeps the partial sum.
    if (r == 0.0 || added < rtol * r) {
      if (++quiet == 2) return true;
    } else {
      quiet = 0;
    }
    start += width;
    width *= 2.0;
  }
  return false;
}

}  // namespace kv680
