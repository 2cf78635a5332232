// The point-key column rule (nodes, J0 and J1 weights, four key factors, member sums) and the
// driver of halbraum_point_columns: unit columns whole on one thread, big columns built once and
// their members shared by all threads.
#include "point_columns.hpp"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "bessel.hpp"
#include "complex_rules.hpp"
#include "hankel.hpp"
#include "kv_branch.hpp"
#include "kv_contour.hpp"
#include "ni_core.hpp"
#include "range_rule.hpp"

namespace kv1224 {

namespace {

using kv680::cdiv;
using kv680::cmul;

constexpr double kPi = 3.141592653589793;
constexpr double kSqrt2 = 1.4142135623730951;
// cos(pi/4) and sin(pi/4); the two differ in the last bit.
constexpr double kC45 = 0.7071067811865476;
constexpr double kS45 = 0.7071067811865475;
// exp() of anything below this is zero in double precision.
constexpr double kExpFloor = -746.0;
constexpr std::size_t kBlock = 64;

cplx bessel_j1x(cplx arg) {
  cplx j0, j1x;
  kv_contour::bessel_j0_j1x(arg, j0, j1x);
  return j1x;
}

// The second pass rebuilds the column's path from its own breakpoints, as the six-kernel rule
// does, and checks each node against the first pass before it appends that node's J1 weight.
class J1Pass {
 public:
  J1Pass(const std::vector<cplx>& lam, std::vector<cplx>& j1) : lam_(lam), j1_(j1) { j1_.clear(); }

  // Appends `weight` when the next node of the first pass is exactly `node`.
  bool follow(cplx node, cplx weight) {
    const std::size_t q = j1_.size();
    if (q >= lam_.size() || lam_[q] != node) return false;
    j1_.push_back(weight);
    return true;
  }
  bool complete() const { return j1_.size() == lam_.size(); }

 private:
  const std::vector<cplx>& lam_;
  std::vector<cplx>& j1_;
};

void head_breaks(double k_p, cplx k_m, double X, std::vector<double>& breaks) {
  double points[kv_contour::kMaxHeadBreakpoints];
  breaks.assign(points, points + kv_contour::head_breakpoints(X, k_p, k_m, points));
}

void tail_breaks(double rho, double dz, double P, std::vector<double>& breaks) {
  const double s0 = kSqrt2 / (rho + dz);
  double f = std::min(P, 0.25 * s0);
  breaks = {0.0};
  while (60 * s0 > breaks.back()) {
    breaks.push_back(breaks.back() + f);
    f = 2 * f;
  }
}

struct Placement {
  std::vector<double> breaks, panels, nodes, weights;
};

bool head_j1(double rho, double X, double h, const Placement& g, J1Pass& pass) {
  const double slope = (kPi / X) * h;
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    const double t = g.nodes[i], w = g.weights[i];
    const double angle = (t * kPi) / X;
    const double sn = std::sin(angle);
    const double co = std::cos(angle);
    const cplx arg(t * rho, h * sn * rho);
    const cplx weight = cmul(cmul(cplx(w, slope * co * w), arg), bessel_j1x(arg));
    if (!pass.follow(cplx(t, h * sn), weight)) return false;
  }
  return true;
}

bool middle_j1(double rho, const Placement& g, J1Pass& pass) {
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    const double t = g.nodes[i], w = g.weights[i];
    // (w t rho) J1(t rho)/(t rho) = w J1(t rho)
    const cplx weight = kv680::scaled(bessel_j1x(cplx(t * rho, 0.0)), w * t * rho);
    if (!pass.follow(cplx(t, 0.0), weight)) return false;
  }
  return true;
}

// The tail rays of order 1: lambda J1 = lambda (H1_1 + H2_1)/2, each half decaying on its own
// ray. H2_1 is evaluated itself rather than conjugated from H1_1.
bool tail_j1(double rho, double P, const Placement& g, J1Pass& pass) {
  const std::size_t m = g.nodes.size();
  const auto ray_node = [&](std::size_t i, double sign) {
    const double t = g.nodes[i];
    return cplx(P + t * kC45, sign * (t * kS45));
  };
  const auto at_rho = [rho](cplx lam) { return cplx(lam.real() * rho, lam.imag() * rho); };
  if (rho == 0) {
    // J1(0) = 0: the one ray's nodes carry no J1 weight.
    for (std::size_t i = 0; i < m; ++i) {
      if (!pass.follow(ray_node(i, 1.0), cplx(0.0, 0.0))) return false;
    }
    return true;
  }
  for (std::size_t i = 0; i < m; ++i) {
    const double w = g.weights[i];
    const cplx lam = ray_node(i, 1.0);
    const cplx weight = cmul(cplx(w * kC45 * 0.5, w * kS45 * 0.5), kv680::hankel1_1(at_rho(lam)));
    if (!pass.follow(lam, weight)) return false;
  }
  for (std::size_t i = 0; i < m; ++i) {
    const double w = g.weights[i];
    const cplx lam = ray_node(i, -1.0);
    const cplx weight =
        cmul(cplx(w * kC45 * 0.5, -(w * kS45 * 0.5)), kv680::hankel2_1(at_rho(lam)));
    if (!pass.follow(lam, weight)) return false;
  }
  return true;
}

void place(Placement& g, double rho, bool refine, int p, const double* gx, const double* gw,
           std::size_t n) {
  if (refine) {
    kv899::sub_seed(g.breaks, rho, g.panels);
    kv899::fixed_gauss(g.panels, p, gx, gw, n, g.nodes, g.weights);
  } else {
    kv899::fixed_gauss(g.breaks, p, gx, gw, n, g.nodes, g.weights);
  }
}

// Sum over one block of E_j * f_j with four interleaved partial sums, so the loop vectorises
// without any reassociation the compiler would have to prove.
cplx block_sum(const double* e_re, const double* e_im, const double* f_re, const double* f_im,
               std::size_t len) {
  double acc_re[4] = {0, 0, 0, 0};
  double acc_im[4] = {0, 0, 0, 0};
  std::size_t j = 0;
  for (; j + 4 <= len; j += 4) {
    for (std::size_t l = 0; l < 4; ++l) {
      acc_re[l] += e_re[j + l] * f_re[j + l] - e_im[j + l] * f_im[j + l];
      acc_im[l] += e_re[j + l] * f_im[j + l] + e_im[j + l] * f_re[j + l];
    }
  }
  for (std::size_t l = 0; j < len; ++j, ++l) {
    acc_re[l] += e_re[j] * f_re[j] - e_im[j] * f_im[j];
    acc_im[l] += e_re[j] * f_im[j] + e_im[j] * f_re[j];
  }
  return cplx((acc_re[0] + acc_re[1]) + (acc_re[2] + acc_re[3]),
              (acc_im[0] + acc_im[1]) + (acc_im[2] + acc_im[3]));
}

}  // namespace

bool column_rule_j1(double rho, double k_p, cplx k_m, double dz, double lam_mult, int p,
                    double detour, const double* gx, const double* gw, std::size_t n,
                    kv899::Scratch& scratch, std::vector<cplx>& j1) {
  // First pass: the six-kernel rule's own nodes and J0 weights.
  const kv899::LambdaRange range = kv899::range_rule(k_p, k_m, dz, lam_mult);
  scratch.lam.clear();
  scratch.wj.clear();
  kv899::column_head_mid(rho, k_p, k_m, range.X, range.P, p, detour, gx, gw, n, scratch);
  kv899::column_tail(rho, dz, range.P, p, gx, gw, n, scratch);

  // Second pass: the same path again, J1 weights only where every node agrees.
  const kv899::LambdaRange r = kv899::range_rule(k_p, k_m, dz, lam_mult);
  const double h = kv_contour::detour_height(detour, rho, r.X);
  J1Pass pass(scratch.lam, j1);
  Placement g;
  head_breaks(k_p, k_m, r.X, g.breaks);
  place(g, rho, true, p, gx, gw, n);
  if (!head_j1(rho, r.X, h, g, pass)) return false;
  g.breaks = {r.X, r.P};
  place(g, rho, true, p, gx, gw, n);
  if (!middle_j1(rho, g, pass)) return false;
  tail_breaks(rho, dz, r.P, g.breaks);
  place(g, rho, false, p, gx, gw, n);
  if (!tail_j1(rho, r.P, g, pass)) return false;
  return pass.complete();
}

void point_factors(cplx k_p_c, cplx k_m, const std::vector<cplx>& j1, kv899::Scratch& s) {
  const cplx k_p2 = cmul(k_p_c, k_p_c);
  const cplx k_m2 = cmul(k_m, k_m);
  const std::size_t N = s.lam.size();
  for (std::vector<double>* table : {&s.gp_re, &s.gp_im, &s.gm_re, &s.gm_im}) table->resize(N);
  s.f_re.resize(kPointKeys * N);
  s.f_im.resize(kPointKeys * N);
  for (std::size_t j = 0; j < N; ++j) {
    const cplx lam = s.lam[j], W0 = s.wj[j], W1 = j1[j];
    const cplx gp = kv_branch::gamma_cut(lam, k_p_c);
    const cplx gm = kv_branch::gamma_cut(lam, k_m);
    const cplx J = cdiv(kv680::scaled(lam, 2.0), cmul(k_m2, gp) + cmul(k_p2, gm));
    const cplx keys[kPointKeys] = {
        cmul(cmul(-lam, J), W1),
        cmul(cmul(-gp, J), W0),
        cmul(cmul(cmul(-lam, gp - gm), J), W1),
        cmul(cmul(gm, J), W0),
    };
    for (std::size_t k = 0; k < kPointKeys; ++k) {
      s.f_re[k * N + j] = keys[k].real();
      s.f_im[k * N + j] = keys[k].imag();
    }
    s.gp_re[j] = gp.real();
    s.gp_im[j] = gp.imag();
    s.gm_re[j] = gm.real();
    s.gm_im[j] = gm.imag();
  }
}

void point_member(const kv899::Scratch& s, std::uint64_t N, double z, double zp,
                  cplx result[kPointKeys]) {
  cplx total[kPointKeys] = {};
  double x[kBlock], e_re[kBlock], e_im[kBlock];
  for (std::size_t start = 0; start < N; start += kBlock) {
    const std::size_t len = std::min<std::size_t>(kBlock, N - start);
    const double* gp_re = s.gp_re.data() + start;
    const double* gm_re = s.gm_re.data() + start;
    bool alive = false;
    for (std::size_t j = 0; j < len; ++j) {
      x[j] = std::fma(gm_re[j], zp, -(gp_re[j] * z));
      alive = alive || x[j] >= kExpFloor;
    }
    // A block whose every node has decayed below e^-746 contributes exactly nothing.
    if (!alive) continue;
    const double* gp_im = s.gp_im.data() + start;
    const double* gm_im = s.gm_im.data() + start;
    for (std::size_t j = 0; j < len; ++j) {
      const double phase = gm_im[j] * zp - gp_im[j] * z;
      const double mag = std::exp(x[j]);
      e_re[j] = mag * std::cos(phase);
      e_im[j] = mag * std::sin(phase);
    }
    for (std::size_t k = 0; k < kPointKeys; ++k) {
      total[k] +=
          block_sum(e_re, e_im, s.f_re.data() + k * N + start, s.f_im.data() + k * N + start, len);
    }
  }
  std::copy_n(total, kPointKeys, result);
}

}  // namespace kv1224

namespace ni_core {

namespace {

using cplx = std::complex<double>;

constexpr const char* kJ1Lost = "the J1 weights no longer follow _column_rule's nodes";

void require(bool ok, const char* message) {
  if (!ok) throw std::invalid_argument(message);
}

// T = OpenMP's maximum thread count, lowered to n_threads when 1 <= n_threads <= T; at least 1.
int thread_total(int n_threads) {
  int T = omp_get_max_threads();
  if (1 <= n_threads && n_threads <= T) T = n_threads;
  return std::max(T, 1);
}

struct Column {
  std::size_t index;
  std::size_t begin, end;  // member range
  double dz;               // smallest z - zp of its members
};

// The call's constants, read by every thread.
struct Call {
  double k_p;
  cplx k_m;
  const double* rho;
  const double* z;
  const double* zp;
  double lam_mult;
  int p;
  double detour;
  const double* gx;
  const double* gw;
  std::size_t ng;
  cplx* out;

  // The column's rule and factor tables; false when its J1 weights do not follow its nodes.
  bool build(const Column& c, kv899::Scratch& s, std::vector<cplx>& j1) const {
    if (!kv1224::column_rule_j1(rho[c.index], k_p, k_m, c.dz, lam_mult, p, detour, gx, gw, ng, s,
                                j1)) {
      return false;
    }
    kv1224::point_factors(cplx(k_p, 0.0), k_m, j1, s);
    return true;
  }
  void member(const kv899::Scratch& s, std::size_t j) const {
    kv1224::point_member(s, s.lam.size(), z[j], zp[j], out + kv1224::kPointKeys * j);
  }
};

}  // namespace

void check_column_offsets(const std::int64_t* offsets, std::size_t C, std::size_t n) {
  require(offsets[0] == 0 && offsets[C] == static_cast<std::int64_t>(n),
          "offsets must span 0 .. len(z)");
  for (std::size_t c = 0; c < C; ++c) {
    require(offsets[c] <= offsets[c + 1], "offsets must be non-decreasing");
  }
}

void check_lambda_end(double k_p, cplx k_m, double lam_mult) {
  require_lambda_end(k_p, k_m, lam_mult);
  // An infinite lambda end would refine the middle into ever more panels.
  require(std::isfinite(lam_mult * std::max(k_p, std::hypot(k_m.real(), k_m.imag()))),
          "lam_mult * max(k_p, |k_m|) must be finite");
}

void check_column_members(const double* rho, const std::int64_t* offsets, std::size_t C,
                          const double* z, const double* zp) {
  for (std::size_t c = 0; c < C; ++c) {
    for (auto j = offsets[c]; j < offsets[c + 1]; ++j) {
      if (const char* problem = point_problem(rho[c], z[j], zp[j])) {
        throw std::invalid_argument(problem);
      }
    }
  }
}

void point_columns(double k_p, cplx k_m, const double* rho, const std::int64_t* offsets,
                   std::size_t C, const double* z, const double* zp, std::size_t n, double lam_mult,
                   int p, double detour, int n_threads, const double* gx, const double* gw,
                   std::size_t ng, cplx* out) {
  const int T = thread_total(n_threads);
  const auto threads = static_cast<std::size_t>(T);
  const std::size_t unit_limit = (n + threads - 1) / threads;
  std::vector<Column> units, bigs;
  for (std::size_t c = 0; c < C; ++c) {
    const auto begin = static_cast<std::size_t>(offsets[c]);
    const auto end = static_cast<std::size_t>(offsets[c + 1]);
    if (begin == end) continue;
    double dz = z[begin] - zp[begin];
    for (std::size_t j = begin + 1; j < end; ++j) dz = std::min(dz, z[j] - zp[j]);
    (end - begin <= unit_limit ? units : bigs).push_back({c, begin, end, dz});
  }
  const Call call{k_p, k_m, rho, z, zp, lam_mult, p, detour, gx, gw, ng, out};

  std::atomic<bool> lost{false};  // some column's J1 weights did not follow its nodes
  RegionFailure failure;
  const auto unit_count = static_cast<std::ptrdiff_t>(units.size());
#pragma omp parallel for num_threads(T) schedule(nonmonotonic : dynamic, 1)
  for (std::ptrdiff_t i = 0; i < unit_count; ++i) {
    try {
      const Column& c = units[i];
      kv899::Scratch scratch;
      std::vector<cplx> j1;
      if (!call.build(c, scratch, j1)) {
        lost.store(true, std::memory_order_relaxed);
        continue;
      }
      for (std::size_t j = c.begin; j < c.end; ++j) call.member(scratch, j);
    } catch (...) {
      failure.capture();
    }
  }
  failure.rethrow_if_any();

  for (const Column& c : bigs) {
    if (lost.load(std::memory_order_relaxed)) break;
    kv899::Scratch scratch;
    std::vector<cplx> j1;
    if (!call.build(c, scratch, j1)) {
      lost.store(true, std::memory_order_relaxed);
      break;
    }
    const auto begin = static_cast<std::ptrdiff_t>(c.begin);
    const auto end = static_cast<std::ptrdiff_t>(c.end);
#pragma omp parallel for num_threads(T) schedule(nonmonotonic : dynamic, 32)
    for (std::ptrdiff_t j = begin; j < end; ++j) call.member(scratch, static_cast<std::size_t>(j));
  }
  if (lost.load(std::memory_order_relaxed)) throw std::runtime_error(kJ1Lost);
}

}  // namespace ni_core
