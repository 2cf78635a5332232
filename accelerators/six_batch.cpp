// Batch evaluation of the ground-interaction integrals, one adaptive path per point.
#include "six_batch.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "kv_contour.hpp"
#include "ni_core.hpp"
#include "range_rule.hpp"

namespace ni_core {
namespace {

using kv680::cplx;
using kv680::Six;

// Head breakpoints: 0, X, six sevenths of X, and k_p and |Re k_m| with their 0.6, 0.85, 1.15 and
// 1.4 multiples that fall inside (0, X), where the integrand has its branch points and pole.
int head_breakpoints(double X, double k_p, double re_k_m, double* out) {
  int count = 0;
  out[count++] = 0.0;
  out[count++] = X;
  out[count++] = X / 7;
  out[count++] = (X + X) / 7;
  for (int j = 3; j <= 6; ++j) out[count++] = (j * X) / 7;
  const auto near = [&](double b) {
    if (b > 0 && b < X) out[count++] = b;
    for (const double f : {0.85, 1.15, 0.6, 1.4}) {
      if (f * b > 0 && f * b < X) out[count++] = f * b;
    }
  };
  near(k_p);
  if (re_k_m != 0 && !std::isnan(re_k_m)) near(std::fabs(re_k_m));
  std::sort(out, out + count);
  return static_cast<int>(std::unique(out, out + count) - out);
}

struct PointRule {
  double k_p;
  cplx k_m;
  double rtol;
  double lam_mult;
  int depth;
  double detour;
  const double* gx;
  const double* gw;
  long ng;
};

// The six integrals of one point; false when a tail ray did not go quiet.
bool one_point(const PointRule& rule, double rho, double z, double zp, Six& result) {
  const double dz = z - zp;
  const auto [X, P] = kv899::range_rule(rule.k_p, rule.k_m, dz, rule.lam_mult);
  const kv680::CoreSix core = kv680::core_six(z, zp, rule.k_p, rule.k_m);
  const kv680::J0Core j0core{core, rho};

  double h = rule.detour / std::max(rho, 1e-12);
  h = std::min(h, 0.35 * X);
  h = std::max(h, 1e-6 * X);

  double breaks[18];
  const int nb = head_breakpoints(X, rule.k_p, rule.k_m.real(), breaks);
  const kv_contour::HeadWrap head{j0core, X, h};
  Six head_sum{};
  for (int j = 0; j + 1 < nb; ++j) {
    const Six part =
        kv_contour::adaptive_segment(head, breaks[j], breaks[j + 1], rule.rtol, rule.depth, rule.gx,
                                     rule.gw, rule.ng, std::nullopt, 0.0);
    for (int k = 0; k < 6; ++k) head_sum[k] = j == 0 ? part[k] : head_sum[k] + part[k];
  }

  const Six middle =
      kv_contour::adaptive_segment(kv_contour::TailWrap{j0core}, X, P, rule.rtol, rule.depth,
                                   rule.gx, rule.gw, rule.ng, std::nullopt, 0.0);

  // cos(pi/4) and sin(pi/4) as rounded separately: they differ in the last bit.
  const cplx up{0.7071067811865476, 0.7071067811865475};
  const cplx start{P, 0.0};
  const double s0 = 1.4142135623730951 / (rho + dz);
  Six tail;
  if (rho != 0) {
    Six up_tail, down_tail;
    if (!kv680::ray_integral(kv680::RayIntegrand{core, start, up, rho, 1}, P, s0, rule.rtol,
                             rule.depth, rule.gx, rule.gw, rule.ng, up_tail)) {
      return false;
    }
    if (!kv680::ray_integral(kv680::RayIntegrand{core, start, std::conj(up), rho, 2}, P, s0,
                             rule.rtol, rule.depth, rule.gx, rule.gw, rule.ng, down_tail)) {
      return false;
    }
    for (int k = 0; k < 6; ++k) tail[k] = down_tail[k] + up_tail[k];
  } else if (!kv680::ray_integral(kv680::RayIntegrand{core, start, up, rho, 0}, P, s0, rule.rtol,
                                  rule.depth, rule.gx, rule.gw, rule.ng, tail)) {
    return false;
  }
  for (int k = 0; k < 6; ++k) result[k] = tail[k] + (head_sum[k] + middle[k]);
  return true;
}

}  // namespace

void six_batch(double k_p, cplx k_m, const double* rho, const double* z, const double* zp,
               std::int64_t n, double rtol, double lam_mult, int depth, double detour,
               const double* gx, const double* gw, std::int64_t ng, cplx* out) {
  require_lambda_end(k_p, k_m, lam_mult);
  for (std::int64_t i = 0; i < n; ++i) {
    if (const char* problem = point_problem(rho[i], z[i], zp[i])) {
      throw std::invalid_argument(problem);
    }
  }
  const PointRule rule{k_p, k_m, rtol, lam_mult, depth, detour, gx, gw, static_cast<long>(ng)};
  std::atomic<bool> tail_failed{false};
  RegionFailure failure;
#pragma omp parallel for schedule(nonmonotonic : dynamic, 1)
  for (std::int64_t i = 0; i < n; ++i) {
    try {
      Six row;
      if (one_point(rule, rho[i], z[i], zp[i], row)) {
        std::copy(row.begin(), row.end(), out + 6 * i);
      } else {
        tail_failed.store(true, std::memory_order_relaxed);
      }
    } catch (...) {
      failure.capture();
    }
  }
  failure.rethrow_if_any();
  if (tail_failed.load()) {
    throw std::runtime_error("rotated tail did not go quiet inside the panel budget");
  }
}

}  // namespace ni_core
