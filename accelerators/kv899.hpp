// The fixed column rule: one node list in the complex lambda plane per column (members sharing
// one horizontal distance rho), with weights that already hold the Gauss weight, the path
// derivative and the Bessel factor, turned into per-node tables that every member sums with its
// own vertical exponential. Shared by both accelerator modules; knows nothing of Python.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "range_rule.hpp"

namespace kv899 {

using cplx = std::complex<double>;

// Like std::allocator, except that growing a vector leaves the new elements uninitialised: the
// cached tables are written element by element right after their resize.
template <class T>
struct NoFillAlloc : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = NoFillAlloc<U>;
  };
  NoFillAlloc() noexcept = default;
  template <class U>
  NoFillAlloc(const NoFillAlloc<U>&) noexcept {}

  template <class U>
  void construct(U* where) noexcept {
    ::new (static_cast<void*>(where)) U;
  }
  template <class U, class... Args>
  void construct(U* where, Args&&... args) {
    ::new (static_cast<void*>(where)) U(std::forward<Args>(args)...);
  }
};

// Work area of one column build, used by one thread at a time. Vectors keep their capacity, so a
// warm Scratch builds further columns without allocating. Tables are structure of arrays: part k
// of node j of an N-node column sits at k*N + j; node order is head, middle, tail (up-ray nodes
// before down-ray nodes).
struct Scratch {
  std::vector<double> breaks;
  std::vector<double> panels;
  std::vector<double> nodes;
  std::vector<double> weights;
  std::vector<cplx> lam;
  std::vector<cplx> wj;
  std::vector<cplx> hankel;  // H1_0(lambda*rho) at the up-ray tail nodes
  std::vector<double> gp_re, gp_im, gm_re, gm_im;
  std::vector<double> f_re, f_im;  // K kernel factors times the node weight, K*N each (K = 6 or 4)
};

// The head-and-middle tables of a column, immutable once built and shared between the column
// cache and the builds that use them. Depends on rho, X, P, the wavenumbers, p, detour and the
// Gauss rule, never on the members' heights. Charged 128 bytes (16 doubles) per node.
struct HeadMid {
  using Table = std::vector<double, NoFillAlloc<double>>;
  std::uint64_t n_nodes = 0;
  Table gp_re, gp_im, gm_re, gm_im;
  Table f_re, f_im;
};

using HeadMidRef = std::shared_ptr<const HeadMid>;

// Refines sorted breakpoints into panel ends: panels double away from the origin, capped at one
// period 2*pi/rho of J0(lambda*rho) and at the next breakpoint.
void sub_seed(const std::vector<double>& breaks, double rho, std::vector<double>& panels);

// Places 2^p equal parts of the Gauss rule (gx, gw; n nodes on [-1, 1]) in every panel.
void fixed_gauss(const std::vector<double>& panels, int p, const double* gx, const double* gw,
                 std::size_t n, std::vector<double>& nodes, std::vector<double>& weights);

// The Gauss nodes and weights (in scratch.nodes and scratch.weights) along the parameter t of the
// head [0, X] from its breakpoints, of the middle [X, P], and of the tail rays (t >= 0 from P,
// doubling steps out to the e^-60 decay of the member with the smallest dz).
void head_gauss(double rho, double k_p, cplx k_m, double X, int p, const double* gx,
                const double* gw, std::size_t n, Scratch& scratch);
void middle_gauss(double rho, double X, double P, int p, const double* gx, const double* gw,
                  std::size_t n, Scratch& scratch);
void tail_gauss(double rho, double dz, double P, int p, const double* gx, const double* gw,
                std::size_t n, Scratch& scratch);

// A node lambda of the path and its Gauss weight times d lambda / dt.
struct PathNode {
  cplx lam;
  cplx weight;
};

// Node t of the head contour lambda = t + i h sin(pi t / X) over [0, X].
PathNode head_node(double t, double w, double X, double h);

// Node t of the tail ray lambda = P + t e^(+-i pi/4), the up-ray or its mirror; the weight is
// halved, each ray carrying one of the two Hankel halves of a Bessel function.
PathNode tail_node(double P, double t, double w, bool up);

// Appends the head nodes (detoured contour over [0, X]) and the middle nodes (real axis from X to
// P) with their weights to scratch.lam and scratch.wj.
void column_head_mid(double rho, double k_p, cplx k_m, double X, double P, int p, double detour,
                     const double* gx, const double* gw, std::size_t n, Scratch& scratch);

// Appends the tail nodes beyond P: the rays at +-45 degrees carrying H1 and H2 (the conjugate of
// H1 at the conjugate node), or one ray without Hankel factor when rho is 0.
void column_tail(double rho, double dz, double P, int p, const double* gx, const double* gw,
                 std::size_t n, Scratch& scratch);

// Both vertical wavenumbers and the six height-free kernel factors (times the node weight) of
// `count` nodes; node j goes to position j of the exponent arrays and k*stride + j of f_re/f_im.
void factor_range(cplx k_p, cplx k_m, cplx k_p2, cplx k_m2, const cplx* lam, const cplx* wj,
                  std::size_t count, double* f_re, double* f_im, std::size_t stride, double* gp_re,
                  double* gp_im, double* gm_re, double* gm_im);

// Builds the whole column into scratch and returns its node count N. On the cached path
// (use_cache) the head and middle come from `cached`, or are built into a new HeadMid left in
// *out; X and P are then the caller's, otherwise the range rule's.
std::uint64_t column_build(double rho, double k_p, cplx k_p_c, cplx k_m, double dz, double lam_mult,
                           int p, double detour, const double* gx, const double* gw, std::size_t n,
                           bool use_cache, double X, double P, const HeadMid* cached,
                           HeadMidRef* out, Scratch& scratch);

// The K sums over the nodes of the member (z, zp) from the tables of a built N-node column
// (exponent tables gp/gm, K factor tables of N entries each in f_re/f_im): in blocks of 64 nodes,
// each block with four interleaved partial sums, a block skipped when every node has decayed
// below e^-746. Only reads the Scratch, so many threads may sum members of one column at once.
// Instantiated for K = 6 (the six kernels) and K = 4 (the point keys).
template <std::size_t K>
void member_sum(const Scratch& scratch, std::uint64_t N, double z, double zp, cplx result[K]);

}  // namespace kv899
