// The point-key columns: four Sommerfeld-type kernels of the solver whose integrands carry either
// J0(lambda rho) or lambda J1(lambda rho), on the nodes of the six-kernel column rule. A second
// weight list (the J1 weights) is built on the same nodes and checked node by node against them.
// Knows nothing of Python.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kv899.hpp"

namespace kv1224 {

using cplx = std::complex<double>;

// Number of point keys; their order is the solver's POINT_KEYS order.
inline constexpr std::size_t kPointKeys = 4;

// Builds the column's nodes and J0 weights into scratch.lam and scratch.wj exactly as the
// uncached six-kernel build does, then the J1 weights (lambda-free: w * J1(lambda rho), halved
// Hankel functions of order 1 on the tail rays) into j1, rebuilding every node on the way. False
// when a rebuilt node differs from the one in scratch.lam (a NaN node always does) or the counts
// differ: the J1 weights would then not belong to the nodes.
bool column_rule_j1(double rho, double k_p, cplx k_m, double dz, double lam_mult, int p,
                    double detour, const double* gx, const double* gw, std::size_t n,
                    kv899::Scratch& scratch, std::vector<cplx>& j1);

// The exponent tables (N each) and the four key factors times their weights (4*N; key k of node
// j at k*N + j) from the nodes and both weight lists.
void point_factors(cplx k_p_c, cplx k_m, const std::vector<cplx>& j1, kv899::Scratch& scratch);

}  // namespace kv1224

namespace ni_core {

// The four point keys of every member of concatenated columns: column c owns members
// offsets[c] .. offsets[c+1]-1, all at rho[c]; out holds n rows of four values in the members'
// order. The arguments must have passed ni_core's column checks. Throws std::runtime_error when a
// column's J1 weights do not follow its nodes (no row is then to be used), std::bad_alloc when
// memory runs out.
void point_columns(double k_p, std::complex<double> k_m, const double* rho,
                   const std::int64_t* offsets, std::size_t C, const double* z, const double* zp,
                   std::size_t n, double lam_mult, int p, double detour, int n_threads,
                   const double* gx, const double* gw, std::size_t ng, std::complex<double>* out);

}  // namespace ni_core
