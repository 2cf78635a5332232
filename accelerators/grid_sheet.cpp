// Grid-sheet interpolation: cell look-up, barycentric weights in both directions, the n x n cell
// sum and the division by R^rpow[k], over the listed rows in a static OpenMP loop.
#include "grid_sheet.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "ni_core.hpp"

namespace ni_core {

namespace {

using cplx = std::complex<double>;
namespace text = grid_sheet_text;

constexpr const char* kOffSheet =
    "a row lies off the sheet (need z' == the plane's and z >= 0, or on a height sheet z == its h "
    "and z' <= 0; rho >= 0 and (rho, z - z') inside the table)";

bool rising(const double* edges, std::size_t count) {
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (!(edges[i + 1] > edges[i])) return false;  // a NaN edge fails too
  }
  return true;
}

// The cell of v among `cells` cells, or -1 when v lies outside the edges by more than the
// tolerance (a NaN always does). Just outside either end counts as the end cell; on an inner
// edge, as the cell that starts there.
std::ptrdiff_t cell_of(double v, const double* edges, std::size_t cells) {
  const double first = edges[0], last = edges[cells];
  const double tol = 1e-12 * std::max(std::fabs(last), 1.0);
  if (!(first - tol <= v && v <= last + tol)) return -1;
  const auto at_or_below = std::upper_bound(edges, edges + cells + 1, v) - edges;
  return std::clamp<std::ptrdiff_t>(at_or_below - 1, 0, static_cast<std::ptrdiff_t>(cells) - 1);
}

// Barycentric weights of the point u on [-1, 1] for the nodes x with weights bw: a unit vector
// when u sits on a node (the first such node), else bw_k / (u - x_k) normalised by their sum.
void barycentric(double u, const double* x, const double* bw, std::size_t n, double* w) {
  for (std::size_t k = 0; k < n; ++k) {
    if (std::fabs(u - x[k]) < 1e-15) {
      std::fill_n(w, n, 0.0);
      w[k] = 1.0;
      return;
    }
  }
  double sum = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    w[k] = bw[k] / (u - x[k]);
    sum += w[k];
  }
  const double scale = 1.0 / sum;
  for (std::size_t k = 0; k < n; ++k) w[k] *= scale;
}

// 1/R^power as g, g*g, g*(g*g), ... with g = 1/R; 1 for power 0.
double inverse_power(double g, std::int64_t power) {
  if (power == 0) return 1.0;
  double f = g;
  for (std::int64_t i = 1; i < power; ++i) f = g * f;
  return f;
}

struct Sheet {
  double fixed;
  bool height;
  const double* rho_edges;
  std::size_t a;
  const double* s_edges;
  std::size_t b;
  const std::int64_t* cell_off;
  const double* x;
  const double* bw;
  std::size_t n;
  const cplx* vals;
  const std::int64_t* rpow;
  std::size_t K;

  bool on_sheet(double rho, double z, double zp) const {
    const bool on_plane = height ? (zp <= 0 && z == fixed) : (z >= 0 && zp == fixed);
    return on_plane && rho >= 0;
  }

  // Interpolates one row into row_out; false (and zeros) when the row is off the sheet.
  bool row(const double* point, cplx* row_out) const {
    const double rho = point[0], z = point[1], zp = point[2];
    const double s = z - zp;
    const std::ptrdiff_t i = on_sheet(rho, z, zp) ? cell_of(rho, rho_edges, a) : -1;
    const std::ptrdiff_t j = i >= 0 ? cell_of(s, s_edges, b) : -1;
    if (j < 0) {
      std::fill_n(row_out, K, cplx(0.0, 0.0));
      return false;
    }
    const double e0 = rho_edges[i], e1 = rho_edges[i + 1];
    const double f0 = s_edges[j], f1 = s_edges[j + 1];
    const double u = ((rho + rho) - (e0 + e1)) / (e1 - e0);
    const double v = ((s + s) - (f0 + f1)) / (f1 - f0);
    double wu[kMaxSheetNodes], wv[kMaxSheetNodes];
    barycentric(u, x, bw, n, wu);
    barycentric(v, x, bw, n, wv);

    // Every column's sum runs beta within alpha, both in node order; the columns are carried
    // side by side so that the table rows are read once and in storage order.
    const cplx* cell = vals + cell_off[static_cast<std::size_t>(i) * b + j] * K;
    double acc_re[kMaxSheetColumns] = {}, acc_im[kMaxSheetColumns] = {};
    for (std::size_t alpha = 0; alpha < n; ++alpha) {
      double t_re[kMaxSheetColumns] = {}, t_im[kMaxSheetColumns] = {};
      for (std::size_t beta = 0; beta < n; ++beta) {
        const cplx* table_row = cell + (alpha * n + beta) * K;
        for (std::size_t k = 0; k < K; ++k) {
          t_re[k] += wv[beta] * table_row[k].real();
          t_im[k] += wv[beta] * table_row[k].imag();
        }
      }
      for (std::size_t k = 0; k < K; ++k) {
        acc_re[k] += wu[alpha] * t_re[k];
        acc_im[k] += wu[alpha] * t_im[k];
      }
    }
    // The table holds each column times R^rpow[k]; R > 0 on every sheet (s > 0).
    const double g = 1.0 / std::hypot(rho, s);
    for (std::size_t k = 0; k < K; ++k) {
      const double factor = inverse_power(g, rpow[k]);
      row_out[k] = cplx(acc_re[k] * factor, acc_im[k] * factor);
    }
    return true;
  }
};

}  // namespace

bool grid_sheet_fixed() { return false; }

void grid_sheet(const double* sub, std::size_t m, const std::int64_t* idx, std::size_t n_idx,
                double fixed, bool height, const double* rho_edges, std::size_t a,
                const double* s_edges, std::size_t b, const std::int64_t* cell_off, const double* x,
                const double* bw, std::size_t n, const cplx* vals, cplx* out, int n_threads,
                const std::int64_t* rpow, std::size_t K, bool generic) {
  (void)m;
  (void)generic;  // only the width-generic cell sum exists
  for (std::size_t k = 0; k < K; ++k) {
    check_argument(0 <= rpow[k] && rpow[k] <= 4, text::kRpowEntries);
  }
  if (height) {
    check_argument(fixed > 0, text::kHeightSheet);
  } else {
    check_argument(fixed < 0, text::kPlaneSheet);
  }
  check_argument(a >= 1 && b >= 1, text::kEdges);
  check_argument(1 <= n && n <= kMaxSheetNodes, text::kNodes);
  check_argument(rising(rho_edges, a + 1), text::kRhoEdges);
  check_argument(rising(s_edges, b + 1), text::kSEdges);

  const Sheet sheet{fixed, height, rho_edges, a, s_edges, b, cell_off, x, bw, n, vals, rpow, K};
  const int T = thread_count(n_threads);
  const auto count = static_cast<std::ptrdiff_t>(n_idx);
  bool off_sheet = false;
#pragma omp parallel for num_threads(T) schedule(static) reduction(|| : off_sheet)
  for (std::ptrdiff_t e = 0; e < count; ++e) {
    const auto r = static_cast<std::size_t>(idx[e]);
    if (!sheet.row(sub + 3 * r, out + K * r)) off_sheet = true;
  }
  check_argument(!off_sheet, kOffSheet);
}

}  // namespace ni_core
