// Interpolation of tabulated kernel sheets: the solver tabulates kernel values over cells in rho
// and s = z - zp of one sheet (a plane z' = fixed < 0, or a height z = fixed > 0), each cell a
// tensor grid of n x n Chebyshev nodes, every column k stored times R^rpow[k]. Knows nothing of
// Python.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>

namespace ni_core {

// The messages of the argument checks that both the Python wrapper and the driver make.
namespace grid_sheet_text {
inline constexpr const char* kRpowEntries = "rpow entries must be in 0..4";
inline constexpr const char* kHeightSheet = "a height sheet needs h > 0";
inline constexpr const char* kPlaneSheet = "a plane sheet needs zp < 0";
inline constexpr const char* kEdges = "edges must be 1-D with at least 2 entries";
inline constexpr const char* kNodes = "bad Chebyshev nodes (1..32)";
inline constexpr const char* kRhoEdges = "rho edges must rise";
inline constexpr const char* kSEdges = "s edges must rise";
}  // namespace grid_sheet_text

// Most interpolation nodes per direction and most table columns.
inline constexpr std::size_t kMaxSheetNodes = 32;
inline constexpr std::size_t kMaxSheetColumns = 16;

// Whether cell sums specialised for fixed node counts are built in. They are not: the one cell
// sum is the width-generic one, so the `generic` flag of grid_sheet selects nothing.
bool grid_sheet_fixed();

// Interpolates the rows sub[idx[e]] = (rho, z, zp) into out[idx[e]] (m rows of K values).
// rho_edges has a + 1 and s_edges b + 1 strictly rising entries; cell (i, j) owns the n*n table
// rows vals[cell_off[i*b + j] ...], row alpha*n + beta for rho node alpha and s node beta; x and
// bw are the n nodes on [-1, 1] and their barycentric weights. The caller guarantees the table
// offsets and idx (in range, no row twice); the remaining argument checks throw
// std::invalid_argument. A row off the sheet gets zeros, and once every row is written the call
// throws std::invalid_argument naming the off-sheet rule. The rows are split statically over the
// threads and each depends on its own row only, so the answer never depends on n_threads.
void grid_sheet(const double* sub, std::size_t m, const std::int64_t* idx, std::size_t n_idx,
                double fixed, bool height, const double* rho_edges, std::size_t a,
                const double* s_edges, std::size_t b, const std::int64_t* cell_off, const double* x,
                const double* bw, std::size_t n, const std::complex<double>* vals,
                std::complex<double>* out, int n_threads, const std::int64_t* rpow, std::size_t K,
                bool generic);

}  // namespace ni_core
