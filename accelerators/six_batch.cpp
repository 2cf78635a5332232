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

// Head over [0, X] on the detour, segment by segment between the breakpoints.
Six head_integral(const PointRule& rule, const kv680::J0Core& j0core, double rho, double X) {
  double breaks[kv_contour::kMaxHeadBreakpoints];
  const int count = kv_contour::head_breakpoints(X, rule.k_p, rule.k_m, breaks);
  const kv_contour::HeadWrap head{j0core, X, kv_contour::detour_height(rule.detour, rho, X)};
  Six sum{};
  for (int j = 0; j + 1 < count; ++j) {
    const Six part =
        kv_contour::adaptive_segment(head, breaks[j], breaks[j + 1], rule.rtol, rule.depth, rule.gx,
                                     rule.gw, rule.ng, std::nullopt, 0.0);
    for (int k = 0; k < 6; ++k) sum[k] = j == 0 ? part[k] : sum[k] + part[k];
  }
  return sum;
}

bool ray(const PointRule& rule, const kv680::RayIntegrand& integrand, double P, double s0,
         Six& total) {
  return kv680::ray_integral(integrand, P, s0, rule.rtol, rule.depth, rule.gx, rule.gw, rule.ng,
                             total);
}

// Tail beyond P on the rays at +-45 degrees: with rho != 0 the up-ray carries H1/2 and the
// down-ray H2/2, each decaying on its own; on the axis one ray without Hankel factor. False when
// a ray did not go quiet.
bool tail_integral(const kv680::CoreSix& core, const PointRule& rule, double rho, double dz,
                   double P, Six& tail) {
  // cos(pi/4) and sin(pi/4) as rounded separately: they differ in the last bit.
  const cplx up{0.7071067811865476, 0.7071067811865475};
  const cplx start{P, 0.0};
  const double s0 = 1.4142135623730951 / (rho + dz);
  if (rho == 0) return ray(rule, kv680::RayIntegrand{core, start, up, rho, 0}, P, s0, tail);
  Six up_tail, down_tail;
  if (!ray(rule, kv680::RayIntegrand{core, start, up, rho, 1}, P, s0, up_tail)) return false;
  if (!ray(rule, kv680::RayIntegrand{core, start, std::conj(up), rho, 2}, P, s0, down_tail)) {
    return false;
  }
  for (int k = 0; k < 6; ++k) tail[k] = down_tail[k] + up_tail[k];
  return true;
}

// The six integrals of one point; false when a tail ray did not go quiet.
bool one_point(const PointRule& rule, double rho, double z, double zp, Six& result) {
  const double dz = z - zp;
  const auto [X, P] = kv899::range_rule(rule.k_p, rule.k_m, dz, rule.lam_mult);
  const kv680::CoreSix core = kv680::core_six(z, zp, rule.k_p, rule.k_m);
  const kv680::J0Core j0core{core, rho};
  const Six head = head_integral(rule, j0core, rho, X);
  const Six middle =
      kv_contour::adaptive_segment(kv_contour::TailWrap{j0core}, X, P, rule.rtol, rule.depth,
                                   rule.gx, rule.gw, rule.ng, std::nullopt, 0.0);
  Six tail;
  if (!tail_integral(core, rule, rho, dz, P, tail)) return false;
  for (int k = 0; k < 6; ++k) result[k] = tail[k] + (head[k] + middle[k]);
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
