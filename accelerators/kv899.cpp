// The fixed column rule: node lists, weights, factor tables and member sums.
#include "kv899.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bessel.hpp"
#include "complex_rules.hpp"
#include "hankel.hpp"
#include "kv_branch.hpp"
#include "kv_contour.hpp"

namespace kv899 {

using kv_contour::bessel_j0;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kSqrt2 = 1.4142135623730951;
// cos(pi/4) and sin(pi/4); the two differ in the last bit.
constexpr double kC45 = 0.7071067811865476;
constexpr double kS45 = 0.7071067811865475;
// exp() of anything below this is zero in double precision.
constexpr double kExpFloor = -746.0;
// Nodes per block in member_sum. The stack buffers x, e_re and e_im hold one block, and a block is
// skipped as a whole when it has decayed.
constexpr std::size_t kBlock = 64;

using kv680::cdiv;
using kv680::cmul;

// head_breakpoints writes into a stack buffer of kMaxHeadBreakpoints entries and returns the
// count. Only that many entries are copied into breaks.
void head_breaks(double k_p, cplx k_m, double X, std::vector<double>& breaks) {
  double points[kv_contour::kMaxHeadBreakpoints];
  breaks.assign(points, points + kv_contour::head_breakpoints(X, k_p, k_m, points));
}

// Appends to s.lam and s.wj, so callers clear them first. Each real Gauss node t becomes a
// detoured lambda, and its weight times J0(lambda rho) becomes wj.
void head_nodes(double rho, double X, double h, Scratch& s) {
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    const PathNode node = head_node(s.nodes[i], s.weights[i], X, h);
    const cplx arg(node.lam.real() * rho, node.lam.imag() * rho);
    s.lam.push_back(node.lam);
    s.wj.push_back(cmul(node.weight, bessel_j0(arg)));
  }
}

// The middle stays on the real axis, so each lambda is t + 0i, and J0 of a real argument is scaled
// by the real weight.
void middle_nodes(double rho, Scratch& s) {
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    const double t = s.nodes[i];
    s.lam.push_back(cplx(t, 0.0));
    s.wj.push_back(kv680::scaled(bessel_j0(cplx(t * rho, 0.0)), s.weights[i]));
  }
}

// Panel widths double from min(P, s0/4) until the last break reaches 60 s0, with s0 = sqrt2/(rho +
// dz). For rho = 1, dz = 1 and P = 10, s0 is about 0.707 and the first width about 0.177. The
// breaks run 0, 0.18, 0.53, 1.24, 2.65, 5.48, 11.14, 22.45, 45.08, stopping once past 42.43.
void tail_breaks(double rho, double dz, double P, std::vector<double>& breaks) {
  const double s0 = kSqrt2 / (rho + dz);
  double f = std::min(P, 0.25 * s0);
  breaks.clear();
  breaks.push_back(0.0);
  while (60 * s0 > breaks.back()) {
    breaks.push_back(breaks.back() + f);
    f = 2 * f;
  }
}

// Each f table holds six rows of N values, with row k starting at k*N, matching factor_range's
// stride and member_sum's reads.
void size_tables(Scratch& s, std::size_t N) {
  s.gp_re.resize(N);
  s.gp_im.resize(N);
  s.gm_re.resize(N);
  s.gm_im.resize(N);
  s.f_re.resize(6 * N);
  s.f_im.resize(6 * N);
}

std::shared_ptr<HeadMid> build_head_mid(double rho, cplx k_p_c, cplx k_m, double X, double P, int p,
                                        double detour, const double* gx, const double* gw,
                                        std::size_t n, Scratch& s) {
  s.lam.clear();
  s.wj.clear();
  // This fills s.lam and s.wj with head nodes followed by middle nodes. They are then factored
  // into a standalone table whose row stride is its own node count.
  column_head_mid(rho, k_p_c.real(), k_m, X, P, p, detour, gx, gw, n, s);
  const std::size_t count = s.lam.size();
  auto table = std::make_shared<HeadMid>();
  table->n_nodes = count;
  for (HeadMid::Table* t : {&table->gp_re, &table->gp_im, &table->gm_re, &table->gm_im}) {
    t->resize(count);
  }
  table->f_re.resize(6 * count);
  table->f_im.resize(6 * count);
  factor_range(k_p_c, k_m, cmul(k_p_c, k_p_c), cmul(k_m, k_m), s.lam.data(), s.wj.data(), count,
               table->f_re.data(), table->f_im.data(), count, table->gp_re.data(),
               table->gp_im.data(), table->gm_re.data(), table->gm_im.data());
  return table;
}

// Copies a cached head and middle into the first n entries of every table of an N-node column.
void copy_head_mid(const HeadMid& t, std::size_t N, Scratch& s) {
  // The cached rows have stride n and the column rows stride N. Copying row by row puts each
  // kernel's head and middle at the start of its row, leaving entries [n, N) for the tail.
  const std::size_t n = t.n_nodes;
  std::copy_n(t.gp_re.data(), n, s.gp_re.data());
  std::copy_n(t.gp_im.data(), n, s.gp_im.data());
  std::copy_n(t.gm_re.data(), n, s.gm_re.data());
  std::copy_n(t.gm_im.data(), n, s.gm_im.data());
  for (std::size_t k = 0; k < 6; ++k) {
    std::copy_n(t.f_re.data() + k * n, n, s.f_re.data() + k * N);
    std::copy_n(t.f_im.data() + k * n, n, s.f_im.data() + k * N);
  }
}

// Adds one block's sum over E_j * f_j to `total`, with four interleaved partial sums so that the
// loop vectorises without reassociating anything the compiler could not prove.
cplx block_sum(const double* e_re, const double* e_im, const double* f_re, const double* f_im,
               std::size_t len) {
  double acc_re[4] = {0, 0, 0, 0};
  double acc_im[4] = {0, 0, 0, 0};
  std::size_t j = 0;
  for (; j + 4 <= len; j += 4) {
    for (std::size_t l = 0; l < 4; ++l) {
      const double er = e_re[j + l], ei = e_im[j + l];
      const double fr = f_re[j + l], fi = f_im[j + l];
      acc_re[l] += er * fr - ei * fi;
      acc_im[l] += er * fi + ei * fr;
    }
  }
  // Up to three leftover nodes go to lanes 0, 1 and 2. The four lanes are then combined in a fixed
  // pairwise order, so the sum depends only on the data and len.
  for (std::size_t l = 0; j < len; ++j, ++l) {
    acc_re[l] += e_re[j] * f_re[j] - e_im[j] * f_im[j];
    acc_im[l] += e_re[j] * f_im[j] + e_im[j] * f_re[j];
  }
  return cplx((acc_re[0] + acc_re[1]) + (acc_re[2] + acc_re[3]),
              (acc_im[0] + acc_im[1]) + (acc_im[2] + acc_im[3]));
}

}  // namespace

// Panel widths are capped at 2 pi / rho. From a positive left end b, the step is b itself while b
// is below the cap and below the remaining distance, so widths double. Breaks {0.5, 10} with rho =
// 2 (cap about 3.14) give 0.5, 1, 2, 4, 7.14, 10. Each break is pushed exactly, and empty breaks
// give no panels.
void sub_seed(const std::vector<double>& breaks, double rho, std::vector<double>& panels) {
  const double cap = rho > 0 ? kTwoPi / rho : std::numeric_limits<double>::infinity();
  panels.clear();
  if (breaks.empty()) return;
  panels.push_back(breaks.front());
  for (std::size_t i = 1; i < breaks.size(); ++i) {
    const double v = breaks[i];
    for (;;) {
      const double b = panels.back();
      const double r = std::min(cap, v - b);
      const double step = (0 < b && b < r) ? b : r;
      // Without progress (a cap of 0 from an infinite rho) the panel runs straight to v.
      if (!(b + step < v) || !(b + step > b)) break;
      panels.push_back(b + step);
    }
    panels.push_back(v);
  }
}

// Each panel is cut into 2^p equal parts, and the n-point reference rule is mapped onto each part
// by mid + half*x. That gives (panels - 1) * 2^p * n nodes; for example, 4 entries, p = 1 and n =
// 5 give 30. Fewer than two entries or n = 0 leave both lists empty.
void fixed_gauss(const std::vector<double>& panels, int p, const double* gx, const double* gw,
                 std::size_t n, std::vector<double>& nodes, std::vector<double>& weights) {
  nodes.clear();
  weights.clear();
  if (panels.size() < 2 || n < 1) return;
  const std::size_t parts = std::size_t{1} << p;
  for (std::size_t i = 0; i + 1 < panels.size(); ++i) {
    const double a = panels[i];
    const double b = panels[i + 1];
    const double d = (b - a) / static_cast<double>(parts);
    for (std::size_t m = 0; m < parts; ++m) {
      const double left = a + static_cast<double>(m) * d;
      // The last part ends exactly at b, so neighbouring panels meet at the same endpoint despite
      // rounding in a + parts*d.
      const double right = m + 1 == parts ? b : a + static_cast<double>(m + 1) * d;
      const double mid = (left + right) * 0.5;
      const double half = (right - left) * 0.5;
      for (std::size_t k = 0; k < n; ++k) {
        nodes.push_back(mid + half * gx[k]);
        weights.push_back(half * gw[k]);
      }
    }
  }
}

void head_gauss(double rho, double k_p, cplx k_m, double X, int p, const double* gx,
                const double* gw, std::size_t n, Scratch& s) {
  head_breaks(k_p, k_m, X, s.breaks);
  sub_seed(s.breaks, rho, s.panels);
  fixed_gauss(s.panels, p, gx, gw, n, s.nodes, s.weights);
}

void middle_gauss(double rho, double X, double P, int p, const double* gx, const double* gw,
                  std::size_t n, Scratch& s) {
  s.breaks.assign({X, P});
  sub_seed(s.breaks, rho, s.panels);
  fixed_gauss(s.panels, p, gx, gw, n, s.nodes, s.weights);
}

void tail_gauss(double rho, double dz, double P, int p, const double* gx, const double* gw,
                std::size_t n, Scratch& s) {
  tail_breaks(rho, dz, P, s.breaks);
  // Tail breaks already double their widths, so no sub_seed split is applied here.
  fixed_gauss(s.breaks, p, gx, gw, n, s.nodes, s.weights);
}

// The path is lambda = t + i h sin(pi t / X), which lies on the real axis at t = 0 and t = X and
// is highest (h) at X/2. The weight is w times dlambda/dt, that is w (1 + i h (pi/X) cos(pi t/X)).
PathNode head_node(double t, double w, double X, double h) {
  const double slope = (kPi / X) * h;
  const double angle = (t * kPi) / X;
  const double sn = std::sin(angle);
  const double co = std::cos(angle);
  return {cplx(t, h * sn), cplx(w, slope * co * w)};
}

// The ray is lambda = P + t e^(+-i pi/4), with weight w/2 e^(+-i pi/4). The half is the factor of
// the Hankel split, and rho = 0 builds its own full weight instead.
PathNode tail_node(double P, double t, double w, bool up) {
  const double rise = t * kS45, half_rise = kS45 * w * 0.5;
  return {cplx(P + t * kC45, up ? rise : -rise), cplx(kC45 * w * 0.5, up ? half_rise : -half_rise)};
}

// Head nodes must be appended before middle_gauss reuses s.nodes and s.weights. The order also
// makes s.lam list the head first, then the middle.
void column_head_mid(double rho, double k_p, cplx k_m, double X, double P, int p, double detour,
                     const double* gx, const double* gw, std::size_t n, Scratch& s) {
  const double h = kv_contour::detour_height(detour, rho, X);
  head_gauss(rho, k_p, k_m, X, p, gx, gw, n, s);
  head_nodes(rho, X, h, s);
  middle_gauss(rho, X, P, p, gx, gw, n, s);
  middle_nodes(rho, s);
}

void column_tail(double rho, double dz, double P, int p, const double* gx, const double* gw,
                 std::size_t n, Scratch& s) {
  tail_gauss(rho, dz, P, p, gx, gw, n, s);
  const std::size_t m = s.nodes.size();
  if (rho == 0) {
    // J0(0) = 1: one ray, no Hankel split and no halving.
    for (std::size_t i = 0; i < m; ++i) {
      const double t = s.nodes[i], w = s.weights[i];
      s.lam.push_back(tail_node(P, t, w, true).lam);
      s.wj.push_back(cplx(kC45 * w, kS45 * w));
    }
    return;
  }
  // J0 = (H1 + H2)/2: H1 decays on the up-ray, H2 on the down-ray; H2 at the conjugate node is
  // the conjugate of H1, so the down-ray costs no Hankel evaluation.
  s.hankel.resize(m);
  for (std::size_t i = 0; i < m; ++i) {
    const PathNode node = tail_node(P, s.nodes[i], s.weights[i], true);
    const cplx H = kv680::hankel1_0(cplx(node.lam.real() * rho, node.lam.imag() * rho));
    s.hankel[i] = H;
    s.lam.push_back(node.lam);
    s.wj.push_back(cmul(node.weight, H));
  }
  for (std::size_t i = 0; i < m; ++i) {
    const PathNode node = tail_node(P, s.nodes[i], s.weights[i], false);
    s.lam.push_back(node.lam);
    s.wj.push_back(cmul(node.weight, std::conj(s.hankel[i])));
  }
}

// stride is the row length of the destination. This lets the tail be written at an offset inside
// an N-wide column table, as column_build does. The f rows omit the exponential, which member_sum
// applies later from the stored gamma parts.
void factor_range(cplx k_p, cplx k_m, cplx k_p2, cplx k_m2, const cplx* lam, const cplx* wj,
                  std::size_t count, double* f_re, double* f_im, std::size_t stride, double* gp_re,
                  double* gp_im, double* gm_re, double* gm_im) {
  for (std::size_t j = 0; j < count; ++j) {
    const cplx l = lam[j];
    const cplx W = wj[j];
    const cplx gp = kv_branch::gamma_cut(l, k_p);
    const cplx gm = kv_branch::gamma_cut(l, k_m);
    // 2 lambda stands in for T without its exponential, so the six values match CoreSix's kernels
    // divided by exp(gm zp - gp z).
    const cplx two_l = kv680::scaled(l, 2.0);
    const cplx A = cdiv(two_l, gp + gm);
    const cplx J = cdiv(two_l, cmul(k_m2, gp) + cmul(k_p2, gm));
    const cplx D = cmul(gp - gm, J);
    const cplx values[6] = {A, J, D, cmul(-gp, D), cmul(cmul(-gp, gm), J), cmul(gm, D)};
    for (std::size_t k = 0; k < 6; ++k) {
      const cplx v = cmul(values[k], W);
      f_re[k * stride + j] = v.real();
      f_im[k * stride + j] = v.imag();
    }
    gp_re[j] = gp.real();
    gp_im[j] = gp.imag();
    gm_re[j] = gm.real();
    gm_im[j] = gm.imag();
  }
}

// Returns the node count N. Without the cache, range_rule sets X and P and all N nodes are
// factored at once. With the cache, X and P come from the caller, and only the tail, the one part
// built from dz, is recomputed. A missing head/middle table is built once and handed out through
// out, so out must be non-null in that case.
std::uint64_t column_build(double rho, double k_p, cplx k_p_c, cplx k_m, double dz, double lam_mult,
                           int p, double detour, const double* gx, const double* gw, std::size_t n,
                           bool use_cache, double X, double P, const HeadMid* cached,
                           HeadMidRef* out, Scratch& s) {
  if (!use_cache) {
    const LambdaRange r = range_rule(k_p, k_m, dz, lam_mult);
    s.lam.clear();
    s.wj.clear();
    column_head_mid(rho, k_p, k_m, r.X, r.P, p, detour, gx, gw, n, s);
    column_tail(rho, dz, r.P, p, gx, gw, n, s);
    const std::size_t N = s.lam.size();
    size_tables(s, N);
    factor_range(k_p_c, k_m, cmul(k_p_c, k_p_c), cmul(k_m, k_m), s.lam.data(), s.wj.data(), N,
                 s.f_re.data(), s.f_im.data(), N, s.gp_re.data(), s.gp_im.data(), s.gm_re.data(),
                 s.gm_im.data());
    return N;
  }

  if (cached == nullptr) {
    *out = build_head_mid(rho, k_p_c, k_m, X, P, p, detour, gx, gw, n, s);
    cached = out->get();
  }
  s.lam.clear();
  s.wj.clear();
  column_tail(rho, dz, P, p, gx, gw, n, s);
  const std::size_t head = cached->n_nodes;
  const std::size_t tail = s.lam.size();
  const std::size_t N = head + tail;
  size_tables(s, N);
  copy_head_mid(*cached, N, s);
  // After this route, s.lam and s.wj hold only the tail nodes, while the tables hold all N.
  factor_range(k_p_c, k_m, cmul(k_p_c, k_p_c), cmul(k_m, k_m), s.lam.data(), s.wj.data(), tail,
               s.f_re.data() + head, s.f_im.data() + head, N, s.gp_re.data() + head,
               s.gp_im.data() + head, s.gm_re.data() + head, s.gm_im.data() + head);
  return N;
}

// Sums the first K rows of the factor tables against e_j = exp(gm_j zp - gp_j z), block by block.
// Only the real exponent decides whether a block is skipped.
template <std::size_t K>
void member_sum(const Scratch& s, std::uint64_t N, double z, double zp, cplx result[K]) {
  cplx total[K] = {};
  double x[kBlock], e_re[kBlock], e_im[kBlock];
  for (std::size_t start = 0; start < N; start += kBlock) {
    const std::size_t len = std::min<std::size_t>(kBlock, N - start);
    const double* gp_re = s.gp_re.data() + start;
    const double* gm_re = s.gm_re.data() + start;
    bool alive = false;
    for (std::size_t j = 0; j < len; ++j) {
      x[j] = std::fma(gm_re[j], zp, -(gp_re[j] * z));
      alive = alive || !(x[j] < kExpFloor);
    }
    // A block whose every node has decayed below e^-746 contributes exactly nothing. A NaN
    // exponent (a NaN wavenumber) keeps its block, so the NaN reaches the sums instead of a zero.
    if (!alive) continue;
    const double* gp_im = s.gp_im.data() + start;
    const double* gm_im = s.gm_im.data() + start;
    for (std::size_t j = 0; j < len; ++j) {
      const double phase = gm_im[j] * zp - gp_im[j] * z;
      // Magnitude and phase are formed separately because the tables store the real and imaginary
      // gamma parts apart.
      const double mag = std::exp(x[j]);
      e_re[j] = mag * std::cos(phase);
      e_im[j] = mag * std::sin(phase);
    }
    for (std::size_t k = 0; k < K; ++k) {
      total[k] +=
          block_sum(e_re, e_im, s.f_re.data() + k * N + start, s.f_im.data() + k * N + start, len);
    }
  }
  // result is written only after every block, so it may alias nothing the loop reads.
  for (std::size_t k = 0; k < K; ++k) result[k] = total[k];
}

// The six kernels of the column rule and the four point keys of the point columns.
template void member_sum<6>(const Scratch&, std::uint64_t, double, double, cplx[6]);
template void member_sum<4>(const Scratch&, std::uint64_t, double, double, cplx[4]);

}  // namespace kv899
