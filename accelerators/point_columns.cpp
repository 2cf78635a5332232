// The point-key column rule (nodes, J0 and J1 weights, four key factors, member sums) and the
// driver of halbraum_point_columns: unit columns whole on one thread, big columns built once and
// their members shared by all threads.
#include "point_columns.hpp"

#include <atomic>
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
using kv_contour::bessel_j1x;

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

cplx at_rho(cplx lam, double rho) { return cplx(lam.real() * rho, lam.imag() * rho); }

bool head_j1(double rho, double X, double h, const kv899::Scratch& g, J1Pass& pass) {
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    const kv899::PathNode node = kv899::head_node(g.nodes[i], g.weights[i], X, h);
    const cplx arg = at_rho(node.lam, rho);
    if (!pass.follow(node.lam, cmul(cmul(node.weight, arg), bessel_j1x(arg)))) return false;
  }
  return true;
}

bool middle_j1(double rho, const kv899::Scratch& g, J1Pass& pass) {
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
bool tail_j1(double rho, double P, const kv899::Scratch& g, J1Pass& pass) {
  const std::size_t m = g.nodes.size();
  const auto ray_node = [&](std::size_t i, bool up) {
    return kv899::tail_node(P, g.nodes[i], g.weights[i], up);
  };
  if (rho == 0) {
    // J1(0) = 0: the one ray's nodes carry no J1 weight.
    for (std::size_t i = 0; i < m; ++i) {
      if (!pass.follow(ray_node(i, true).lam, cplx(0.0, 0.0))) return false;
    }
    return true;
  }
  for (const bool up : {true, false}) {
    for (std::size_t i = 0; i < m; ++i) {
      const kv899::PathNode node = ray_node(i, up);
      const cplx arg = at_rho(node.lam, rho);
      const cplx hankel = up ? kv680::hankel1_1(arg) : kv680::hankel2_1(arg);
      if (!pass.follow(node.lam, cmul(node.weight, hankel))) return false;
    }
  }
  return true;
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
  const double h = kv_contour::detour_height(detour, rho, range.X);
  J1Pass pass(scratch.lam, j1);
  kv899::head_gauss(rho, k_p, k_m, range.X, p, gx, gw, n, scratch);
  if (!head_j1(rho, range.X, h, scratch, pass)) return false;
  kv899::middle_gauss(rho, range.X, range.P, p, gx, gw, n, scratch);
  if (!middle_j1(rho, scratch, pass)) return false;
  kv899::tail_gauss(rho, dz, range.P, p, gx, gw, n, scratch);
  if (!tail_j1(rho, range.P, scratch, pass)) return false;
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

}  // namespace kv1224

namespace ni_core {

namespace {

using cplx = std::complex<double>;

constexpr const char* kJ1Lost = "the J1 weights no longer follow _column_rule's nodes";

using Column = ColumnSpan;

// The call's constants, read by every thread.
struct Call : ColumnArgs {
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
    kv899::member_sum<kv1224::kPointKeys>(s, s.lam.size(), z[j], zp[j],
                                          out + kv1224::kPointKeys * j);
  }
};

}  // namespace

void point_columns(double k_p, cplx k_m, const double* rho, const std::int64_t* offsets,
                   std::size_t C, const double* z, const double* zp, std::size_t n, double lam_mult,
                   int p, double detour, int n_threads, const double* gx, const double* gw,
                   std::size_t ng, cplx* out) {
  const int T = thread_count(n_threads);
  std::vector<Column> units, bigs;
  split_columns(column_spans(offsets, C, z, zp), n, T, units, bigs);
  const Call call{{k_p, k_m, rho, z, zp, lam_mult, p, detour, gx, gw, ng, out}};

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
