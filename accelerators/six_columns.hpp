// The column driver: all columns of one fill in one call, small columns whole on one thread,
// big columns built once and their members shared by all threads, cancellable through a
// caller-owned 32-bit flag, with an optional column cache.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>

#include "column_cache.hpp"
#include "ni_core.hpp"

namespace ni_core {

// Column c owns members offsets[c] .. offsets[c+1]-1, all at rho[c]; out holds n rows of six
// kernel values in the members' order. cancel_flag is 0 or the address of an aligned int32
// that cancels the call once it becomes non-zero. Bad arguments throw std::invalid_argument.
void six_columns(double k_p, std::complex<double> k_m, const double* rho,
                 const std::int64_t* offsets, std::size_t C, const double* z, const double* zp,
                 std::size_t n, double lam_mult, int p, double detour, int n_threads,
                 const double* gx, const double* gw, std::size_t ng, std::uintptr_t cancel_flag,
                 ColumnCache* cache, std::complex<double>* out, bool lanes);

}  // namespace ni_core
