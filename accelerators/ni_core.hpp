// Shared pieces of the accelerators' drivers: the cancellation error, the argument checks that
// every driver repeats, and the carrying of failures out of OpenMP regions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "complex_rules.hpp"

namespace ni_core {

// A column computation found the caller's cancel flag set; Python sees AcceleratorAborted.
struct Aborted : std::runtime_error {
  Aborted() : std::runtime_error("accelerator solve aborted") {}
};

// The message for a point pair that no integral exists for, or nullptr: z >= 0 >= zp (a NaN
// fails) and R > 0 with rho >= 0.
inline const char* point_problem(double rho, double z, double zp) {
  if (!(z >= 0 && zp <= 0)) return "need z >= 0 >= zp";
  if (rho < 0 || z - zp + rho <= 0) return "need R > 0";
  return nullptr;
}

// Throws std::invalid_argument (a ValueError) with the message unless ok.
void check_argument(bool ok, const char* message);

// A lambda end P = lam_mult * max(k_p, |k_m|) <= 0 would integrate nothing and leave the tail
// panels without an end; such arguments are refused (std::invalid_argument, a ValueError).
void require_lambda_end(double k_p, kv680::cplx k_m, double lam_mult);

// The column checks of the column drivers that look at values, each throwing
// std::invalid_argument with the module's message: offsets span 0 .. n and never decrease; the
// lambda end is positive (require_lambda_end) and finite; every member of every non-empty column
// has z >= 0 >= zp and R > 0.
void check_column_offsets(const std::int64_t* offsets, std::size_t C, std::size_t n);
void check_lambda_end(double k_p, kv680::cplx k_m, double lam_mult);
void check_column_members(const double* rho, const std::int64_t* offsets, std::size_t C,
                          const double* z, const double* zp);

// The arguments of one column-driver call that every column build and member sum reads.
struct ColumnArgs {
  double k_p;
  kv680::cplx k_m;
  const double* rho;
  const double* z;
  const double* zp;
  double lam_mult;
  int p;
  double detour;
  const double* gx;
  const double* gw;
  std::size_t ng;
  kv680::cplx* out;
};

// T = OpenMP's maximum thread count, lowered to n_threads when 1 <= n_threads <= T; at least 1.
int thread_count(int n_threads);

// A non-empty column c: members begin .. end-1, dz the smallest z - zp among them.
struct ColumnSpan {
  std::size_t index;
  std::size_t begin, end;
  double dz;
};

// The non-empty columns of concatenated columns (column c owns offsets[c] .. offsets[c+1]-1).
std::vector<ColumnSpan> column_spans(const std::int64_t* offsets, std::size_t C, const double* z,
                                     const double* zp);

// Columns with at most one thread's share of the n members are units, each run whole on one
// thread; bigger ones are built once and their members shared by all T threads.
template <class Column>
void split_columns(const std::vector<Column>& columns, std::size_t n, int T,
                   std::vector<Column>& units, std::vector<Column>& bigs) {
  const auto threads = static_cast<std::size_t>(T);
  const std::size_t unit_limit = (n + threads - 1) / threads;
  for (const Column& c : columns) (c.end - c.begin <= unit_limit ? units : bigs).push_back(c);
}

// An exception thrown inside an OpenMP region must not leave it (that ends the process): each
// loop body catches into this, the first failure is kept, and it is thrown again after the loop.
class RegionFailure {
 public:
  void capture() noexcept;
  void rethrow_if_any() const;

 private:
  mutable std::mutex lock_;
  std::exception_ptr first_;
};

}  // namespace ni_core
