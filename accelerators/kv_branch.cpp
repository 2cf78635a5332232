// Branch cut of the vertical wavenumber.
#include "kv_branch.hpp"

#include <cmath>

namespace kv_branch {
namespace {

using kv680::cplx;

// Principal root by the half-angle formulas; components outside [2^-500, 2^500] (zero, NaN and
// infinities included) go to the library root, where x^2 + y^2 would underflow or overflow.
cplx principal_root(cplx w) {
  const double x = w.real(), y = w.imag();
  const double ax = std::fabs(x), ay = std::fabs(y);
  const double m = ax > ay ? ax : ay;
  if (std::isnan(x) || std::isnan(y) || !(m >= 0x1p-500 && m <= 0x1p500)) return std::sqrt(w);
  const double r = std::sqrt(x * x + y * y);
  if (x > 0) {
    const double re = std::sqrt((x + r) * 0.5);
    return {re, y / re * 0.5};
  }
  if (x < 0) {
    const double im = std::sqrt((r - x) * 0.5);
    return {std::fabs(y / im * 0.5), std::copysign(im, y)};
  }
  const double re = std::sqrt(std::fabs(y) * 0.5);
  return {re, std::copysign(re, y)};
}

}  // namespace

cplx gamma_cut(cplx lam, cplx k) {
  const cplx u{lam.imag() - k.imag(), -(lam.real() - k.real())};
  const cplx v{-(lam.imag() + k.imag()), lam.real() + k.real()};
  return kv680::cmul(principal_root(u), principal_root(v));
}

}  // namespace kv_branch
