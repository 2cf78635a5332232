// Complex Bessel functions J0(z) and J1(z)/z.
#include "bessel.hpp"

#include <array>
#include <cmath>
#include <limits>

namespace kv_contour {
namespace {

using kv680::abs2;
using kv680::cdiv;
using kv680::cmul;
using kv680::cplx;
using kv680::scaled;

// Written out so the constant needs no platform macro; it feeds sqrt(1/(pi s)) and the complex
// 1/(pi z) of the Hankel prefactor.
constexpr double kPi = 3.141592653589793;

// Reciprocals 1/k for k = 1 ... 81 (entry 0 unused), so every coefficient is a product of
// correctly rounded reciprocals rather than a quotient.
constexpr std::array<double, 82> kReciprocal = [] {
  // Entry 0 stays 0 and is never read, because every loop starts at k = 1.
  std::array<double, 82> r{};
  for (int k = 1; k < 82; ++k) r[k] = 1.0 / k;
  return r;
}();

// The series reads kReciprocal[k + 1], which reaches index 80 at k = 79, so this count must stay
// below 81.
constexpr int kSeriesTerms = 79;
constexpr int kAsymptoticTerms = 40;

// -- real arguments, on s = |x| ------------------------------------------------------------

void series_real(double s, double& j0, double& j1x) {
  // q = -s^2/4. Each J0 term is the last one times q/k^2, starting from 1, and each J1(s)/s term
  // is the last one times q/(k(k+1)), starting from 1/2. For s = 2, q = -1: the J0 terms run 1,
  // -1, 0.25, ...
  const double q = s * s * (-0.25);
  double t0 = 1.0, t1 = 0.5, sum0 = 1.0, sum1 = 0.5, max0 = 1.0, max1 = 0.25;
  for (int k = 1; k <= kSeriesTerms; ++k) {
    t0 = t0 * (q * (kReciprocal[k] * kReciprocal[k]));
    t1 = t1 * (q * (kReciprocal[k] * kReciprocal[k + 1]));
    sum0 += t0;
    sum1 += t1;
    max0 = std::fmax(max0, t0 * t0);
    max1 = std::fmax(max1, t1 * t1);
    // Both squares are compared with 1e-38 of the largest square seen, so a term must fall below
    // 1e-19 of the largest term. Near |s| = 8 the terms first grow, so the largest is not the
    // first term.
    if (t0 * t0 <= 1e-38 * max0 && t1 * t1 <= 1e-38 * max1) break;
  }
  j0 = sum0;
  j1x = (s * sum1) / s;
}

// Start index of the backward recurrence: 44 ... 68 for 64 <= a < 625.
int miller_start(double a) { return 2 * static_cast<int>(0.75 * std::sqrt(a) + 16); }

// Backward recurrence J_{n-1} = (2n/s) J_n - J_{n+1}, started from J_{start+1} = 0 and a tiny
// J_start. Inside the loop, here is J_n, next is J_{n+1} and below is J_{n-1}, all sharing one
// unknown scale that the final normalisation removes.
void miller_real(double s, double a, double& j0, double& j1x) {
  const double h = 2.0 / s;
  double next = 0.0, here = 1e-280, sum = 0.0, f0 = 0.0, f1 = 0.0;
  for (int n = miller_start(a); n >= 1; --n) {
    // Adds 2 J_n for even n from the start down to 2; this forms the 2(J2 + J4 + ...) of the
    // normalisation.
    if (n % 2 == 0) sum += 2.0 * here;
    double below = std::fma(h * n, here, -next);
    if (n == 2) f1 = below;
    if (n == 1) f0 = below;
    // Rescaled before the values leave the double range; the normalisation cancels the scale.
    if (std::fabs(below) > 1e250) {
      below *= 1e-250;
      here *= 1e-250;
      sum *= 1e-250;
      f1 *= 1e-250;
      f0 *= 1e-250;
    }
    next = here;
    here = below;
  }
  // J0 + 2 (J2 + J4 + ...) = 1.
  const double norm = 1.0 / (f0 + sum);
  j0 = f0 * norm;
  j1x = (f1 * norm) / s;
}

// P and Q of the Hankel expansion for mu = 4 nu^2, summed while the terms still fall.
template <typename T, typename Step>
void asymptotic_pq(double mu, Step step, T& p, T& q) {
  T a = T(1.0);
  p = T(1.0);
  q = T(0.0);
  double previous = std::numeric_limits<double>::infinity();
  for (int k = 1; k <= kAsymptoticTerms; ++k) {
    const double odd = 2.0 * k - 1.0;
    // The ratio of successive Hankel terms is (mu - (2k-1)^2)/(8k) times 1/z. For mu = 0, k = 1
    // gives -1/(8z), added to Q, and k = 2 gives 9/(128 z^2), subtracted from P.
    a = step(a, kReciprocal[k] * ((mu - odd * odd) * 0.125));
    double magnitude;
    if constexpr (std::is_same_v<T, double>) {
      magnitude = a * a;
    } else {
      magnitude = abs2(a);
    }
    // The expansion diverges past its smallest term, so the sum stops at the first term that is
    // not smaller, without adding it. The negated test also stops on NaN.
    if (!(magnitude < previous)) break;
    previous = magnitude;
    if (k % 2 == 0) {
      if (k % 4 == 0) {
        p += a;
      } else {
        p -= a;
      }
    } else {
      if ((k - 1) % 4 == 0) {
        q += a;
      } else {
        q -= a;
      }
    }
    if (magnitude < 1e-40) break;
  }
}

void asymptotic_real(double x, double s, double& j0, double& j1x) {
  const double r = 1.0 / s;
  const auto step = [r](double a, double factor) { return a * (r * factor); };
  double p0, q0, p1, q1;
  asymptotic_pq(0.0, step, p0, q0);
  asymptotic_pq(4.0, step, p1, q1);
  // cos is even, so cos(x) = cos(s). Expanding cos(s - pi/4) and sin(s - pi/4) turns sqrt(2/(pi
  // s))(P cos - Q sin) into g((P+Q) cos s + (P-Q) sin s); J1 uses s - 3pi/4 the same way.
  const double c = std::cos(x), n = std::sin(s), g = std::sqrt(1.0 / (kPi * s));
  j0 = g * ((p0 + q0) * c + (p0 - q0) * n);
  j1x = g * ((p1 + q1) * n + (q1 - p1) * c) / s;
}

// -- complex arguments, on z' with Re z' >= 0 ---------------------------------------------------

void series_complex(cplx z, cplx& j0, cplx& j1x) {
  const double u = z.real(), v = z.imag();
  // z^2 = (u^2 - v^2) + 2uv i. The fma keeps u^2 - v^2 accurate when |u| is close to |v|.
  const cplx q{std::fma(u, u, -(v * v)) * (-0.25), std::fma(u, v, u * v) * (-0.25)};
  cplx t0{1.0, 0.0}, t1{0.5, 0.0}, sum0{1.0, 0.0}, sum1{0.5, 0.0};
  double max0 = 1.0, max1 = 0.25;
  for (int k = 1; k <= kSeriesTerms; ++k) {
    t0 = cmul(t0, scaled(q, kReciprocal[k] * kReciprocal[k]));
    t1 = cmul(t1, scaled(q, kReciprocal[k] * kReciprocal[k + 1]));
    sum0 += t0;
    sum1 += t1;
    const double m0 = abs2(t0), m1 = abs2(t1);
    max0 = std::fmax(max0, m0);
    max1 = std::fmax(max1, m1);
    if (m0 <= 1e-38 * max0 && m1 <= 1e-38 * max1) break;
  }
  j0 = sum0;
  j1x = cdiv(cmul(z, sum1), z);
}

void miller_complex(cplx z, double a, cplx& j0, cplx& j1x) {
  const cplx h = cdiv(cplx{2.0, 0.0}, z);
  cplx next{0.0, 0.0}, here{1e-280, 0.0}, sum{0.0, 0.0}, f0{0.0, 0.0}, f1{0.0, 0.0};
  for (int n = miller_start(a); n >= 1; --n) {
    if (n % 2 == 0) sum += scaled(here, 2.0);
    cplx below = cmul(scaled(h, n), here) - next;
    if (n == 2) f1 = below;
    if (n == 1) f0 = below;
    // Rescales on the larger part, so neither part can overflow before the next step.
    if (std::fmax(std::fabs(below.real()), std::fabs(below.imag())) > 1e250) {
      below = scaled(below, 1e-250);
      here = scaled(here, 1e-250);
      sum = scaled(sum, 1e-250);
      f1 = scaled(f1, 1e-250);
      f0 = scaled(f0, 1e-250);
    }
    next = here;
    here = below;
  }
  const cplx norm = cdiv(cplx{1.0, 0.0}, f0 + sum);
  j0 = cmul(f0, norm);
  j1x = cdiv(cmul(f1, norm), z);
}

void asymptotic_complex(cplx z, cplx& j0, cplx& j1x) {
  const cplx r = cdiv(cplx{1.0, 0.0}, z);
  const auto step = [r](cplx a, double factor) { return cmul(a, scaled(r, factor)); };
  cplx p0, q0, p1, q1;
  asymptotic_pq(0.0, step, p0, q0);
  asymptotic_pq(4.0, step, p1, q1);
  const cplx c = std::cos(z), n = std::sin(z);
  // With Re z' >= 0, Re(1/(pi z')) >= 0, so the principal square root is continuous over every
  // argument that reaches here.
  const cplx g = std::sqrt(cdiv(cplx{1.0, 0.0}, scaled(z, kPi)));
  j0 = cmul(g, cmul(p0 + q0, c) + cmul(p0 - q0, n));
  j1x = cdiv(cmul(g, cmul(p1 + q1, n) + cmul(q1 - p1, c)), z);
}

}  // namespace

void bessel_j0_j1x(cplx z, cplx& j0, cplx& j1x) {
  const double x = z.real(), y = z.imag();
  // a = |z|^2 selects the method.
  const double a = std::fma(x, x, y * y);
  // Here the next terms, z^4/64 and below, lie under 1e-24/64 and cannot change a result of order
  // 1.
  if (a < 1e-12) {
    const double z2_re = x * x - y * y, z2_im = 2.0 * x * y;
    j0 = {1.0 - 0.25 * z2_re, 0.0 - 0.25 * z2_im};
    j1x = {0.5 - 0.0625 * z2_re, 0.0 - 0.0625 * z2_im};
    return;
  }
  if (y == 0.0) {
    const double s = std::fabs(x);
    double r0, r1;
    // For example, z = 10 gives a = 100, so Miller runs from n = 2*int(7.5 + 16) = 46.
    if (a < 64.0) {
      series_real(s, r0, r1);
    } else if (a < 625.0) {
      miller_real(s, a, r0, r1);
    } else {
      asymptotic_real(x, s, r0, r1);
    }
    j0 = {r0, 0.0};
    j1x = {r1, 0.0};
    return;
  }
  // J0 and J1(z)/z are even in z: evaluate on the right half plane.
  const cplx zr = x >= 0.0 ? z : cplx{-x, -y};
  if (a < 64.0) {
    series_complex(zr, j0, j1x);
  } else if (a < 625.0) {
    miller_complex(zr, a, j0, j1x);
  } else {
    asymptotic_complex(zr, j0, j1x);
  }
}

}  // namespace kv_contour
