// Complex products and quotients of the accelerators, written out after the IEC 60559 rules
// (C Annex G): the textbook product, recomputed so that an infinite factor times a non-zero one
// stays infinite where both parts came out NaN; and a quotient whose divisor is scaled by a power
// of two, so no intermediate overflows or underflows, with the same recovery of infinities and
// zeros. Spelled out here so every build divides alike (libgcc's own quotient scales otherwise).
#pragma once

#include <cmath>
#include <complex>
#include <limits>

namespace kv680 {

using cplx = std::complex<double>;

namespace detail {

// An infinite part turns the pair into its direction: signed 1 where infinite, signed 0 elsewhere.
inline bool to_direction(double& a, double& b) {
  if (!std::isinf(a) && !std::isinf(b)) return false;
  a = std::copysign(std::isinf(a) ? 1.0 : 0.0, a);
  b = std::copysign(std::isinf(b) ? 1.0 : 0.0, b);
  return true;
}

inline void nan_to_zero(double& a) {
  if (std::isnan(a)) a = std::copysign(0.0, a);
}

}  // namespace detail

inline cplx cmul(cplx z, cplx w) {
  using detail::nan_to_zero;
  double a = z.real(), b = z.imag(), c = w.real(), d = w.imag();
  const double ac = a * c, bd = b * d, ad = a * d, bc = b * c;
  double x = ac - bd;
  double y = ad + bc;
  if (std::isnan(x) && std::isnan(y)) {
    bool recompute = false;
    if (detail::to_direction(a, b)) {
      nan_to_zero(c);
      nan_to_zero(d);
      recompute = true;
    }
    if (detail::to_direction(c, d)) {
      nan_to_zero(a);
      nan_to_zero(b);
      recompute = true;
    }
    if (!recompute && (std::isinf(ac) || std::isinf(bd) || std::isinf(ad) || std::isinf(bc))) {
      nan_to_zero(a);
      nan_to_zero(b);
      nan_to_zero(c);
      nan_to_zero(d);
      recompute = true;
    }
    if (recompute) {
      constexpr double inf = std::numeric_limits<double>::infinity();
      x = inf * (a * c - b * d);
      y = inf * (a * d + b * c);
    }
  }
  return {x, y};
}

inline cplx cdiv(cplx z, cplx w) {
  double a = z.real(), b = z.imag(), c = w.real(), d = w.imag();
  const double logbw = std::logb(std::fmax(std::fabs(c), std::fabs(d)));
  int ilogbw = 0;
  if (std::isfinite(logbw)) {
    ilogbw = static_cast<int>(logbw);
    c = std::scalbn(c, -ilogbw);
    d = std::scalbn(d, -ilogbw);
  }
  const double denom = c * c + d * d;
  double x = std::scalbn((a * c + b * d) / denom, -ilogbw);
  double y = std::scalbn((b * c - a * d) / denom, -ilogbw);
  if (std::isnan(x) && std::isnan(y)) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (denom == 0.0 && (!std::isnan(a) || !std::isnan(b))) {
      x = std::copysign(inf, c) * a;
      y = std::copysign(inf, c) * b;
    } else if (std::isfinite(c) && std::isfinite(d) && detail::to_direction(a, b)) {
      x = inf * (a * c + b * d);
      y = inf * (b * c - a * d);
    } else if (std::isinf(logbw) && std::isfinite(a) && std::isfinite(b) &&
               detail::to_direction(c, d)) {
      x = 0.0 * (a * c + b * d);
      y = 0.0 * (b * c - a * d);
    }
  }
  return {x, y};
}

// A complex number times a real one, part by part.
inline cplx scaled(cplx z, double s) { return {z.real() * s, z.imag() * s}; }

// Squared magnitude, plain (no hypot): the term tests of the series compare these.
inline double abs2(cplx z) { return z.real() * z.real() + z.imag() * z.imag(); }

}  // namespace kv680
