// Shared checks and failure carrying of the accelerators' drivers.
#include "ni_core.hpp"

#include <omp.h>

#include <algorithm>
#include <cmath>

namespace ni_core {

void check_argument(bool ok, const char* message) {
  if (!ok) throw std::invalid_argument(message);
}

void require_lambda_end(double k_p, kv680::cplx k_m, double lam_mult) {
  // The negated comparisons refuse only values that compare <= 0; a NaN passes here and is refused
  // by check_lambda_end's finiteness test.
  check_argument(!(lam_mult <= 0), "lam_mult must be > 0");
  check_argument(!(std::max(k_p, std::hypot(k_m.real(), k_m.imag())) <= 0),
                 "need max(k_p, |k_m|) > 0");
}

// offsets must hold C + 1 entries; with C = 0 this requires n = 0.
void check_column_offsets(const std::int64_t* offsets, std::size_t C, std::size_t n) {
  check_argument(offsets[0] == 0 && offsets[C] == static_cast<std::int64_t>(n),
                 "offsets must span 0 .. len(z)");
  for (std::size_t c = 0; c < C; ++c) {
    check_argument(offsets[c] <= offsets[c + 1], "offsets must be non-decreasing");
  }
}

void check_lambda_end(double k_p, kv680::cplx k_m, double lam_mult) {
  require_lambda_end(k_p, k_m, lam_mult);
  // An infinite lambda end would refine the middle into ever more panels.
  check_argument(std::isfinite(lam_mult * std::max(k_p, std::hypot(k_m.real(), k_m.imag()))),
                 "lam_mult * max(k_p, |k_m|) must be finite");
}

// Each member is checked with its column's rho; empty columns have no members to check.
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

// A request of 0, a negative count or one above OpenMP's maximum leaves the maximum in place.
int thread_count(int n_threads) {
  int T = omp_get_max_threads();
  if (1 <= n_threads && n_threads <= T) T = n_threads;
  return std::max(T, 1);
}

// The casts rely on offsets already having passed check_column_offsets; dz is the smallest z - zp,
// which is what tail_gauss uses to set how far the column's tail reaches.
std::vector<ColumnSpan> column_spans(const std::int64_t* offsets, std::size_t C, const double* z,
                                     const double* zp) {
  std::vector<ColumnSpan> spans;
  for (std::size_t c = 0; c < C; ++c) {
    const auto begin = static_cast<std::size_t>(offsets[c]);
    const auto end = static_cast<std::size_t>(offsets[c + 1]);
    if (begin == end) continue;
    double dz = z[begin] - zp[begin];
    for (std::size_t j = begin + 1; j < end; ++j) dz = std::min(dz, z[j] - zp[j]);
    spans.push_back({c, begin, end, dz});
  }
  return spans;
}

// Any thread may call this, hence the lock. Only the first exception is kept, and later ones are
// dropped.
void RegionFailure::capture() noexcept {
  const std::lock_guard<std::mutex> guard(lock_);
  if (!first_) first_ = std::current_exception();
}

void RegionFailure::rethrow_if_any() const {
  const std::lock_guard<std::mutex> guard(lock_);
  if (first_) std::rethrow_exception(first_);
}

}  // namespace ni_core
