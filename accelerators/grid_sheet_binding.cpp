// The binding layer of halbraum_grid_sheet: argument conversion and the wrapper's checks in their
// fixed order; the interpolation itself is ni_core::grid_sheet.
#include "grid_sheet_binding.hpp"

#include <pybind11/numpy.h>

#include <complex>
#include <cstdint>
#include <vector>

#include "binding_checks.hpp"
#include "grid_sheet.hpp"

namespace py = pybind11;

namespace ni_core {

namespace {

using cplx = std::complex<double>;
using I64 = IndexArray;
using OutArray = py::array_t<cplx, py::array::c_style>;
namespace text = grid_sheet_text;

constexpr const char* kGridSheetDoc =
    "Interpolate the rows sub[idx] (rho, z, zp) of one sheet -- the plane z' = fixed < 0, or "
    "with height=True the height z = fixed > 0 -- from a _halbraum.PlaneSheet strip grid into "
    "out[idx] ((m, len(rpow)) complex, KEYS order; column k was tabulated times R^rpow[k]). "
    "Row-parallel; the answer does not depend on the thread count. `generic` (TEST-ONLY) takes "
    "the width-generic cell sum, the reference the fixed-width ones are gated against.";

// A non-1-D array gives 0 and an empty one gives -1, so both fail the kEdges check below.
py::ssize_t cells(const py::array& edges) { return edges.ndim() == 1 ? edges.shape(0) - 1 : 0; }

// `out` is written in place, so it is taken as it is: a converted copy would take the results
// and never give them back to the caller.
py::array_t<cplx> writable_out(const py::object& out, py::ssize_t m, py::ssize_t K) {
  require(py::isinstance<py::array>(out), "out must be a writeable (m, len(rpow)) complex array");
  const auto array = py::reinterpret_borrow<py::array>(out);
  require(array.ndim() == 2 && array.shape(0) == m && array.shape(1) == K && array.writeable(),
          "out must be a writeable (m, len(rpow)) complex array");
  // check_ confirms complex128 and C order without converting, so the driver writes straight into
  // the caller's buffer.
  require(OutArray::check_(array) && (array.flags() & py::detail::npy_api::NPY_ARRAY_ALIGNED_),
          "out must be an aligned, C-contiguous complex128 array (it is written in place)");
  // A borrowed reference shares the caller's array, so the results stay visible after return.
  return py::reinterpret_borrow<py::array_t<cplx>>(out);
}

// Every cell's n*n table rows inside vals; written so that no offset can overflow.
bool cells_inside(const I64& cell_off, py::ssize_t n, py::ssize_t rows) {
  // n <= 32 by the time this runs, so block is at most 1024.
  const py::ssize_t block = n * n;
  const std::int64_t* o = cell_off.data();
  for (py::ssize_t c = 0; c < cell_off.size(); ++c) {
    // Tests o > rows - block rather than o + block > rows, so a huge offset cannot overflow. With
    // rows = 100 and n = 3, offset 91 passes (rows 91..99) and 92 fails.
    if (o[c] < 0 || rows < block || o[c] > rows - block) return false;
  }
  return true;
}

// Every listed row in range; checked before the duplicates, whose marks index by row.
bool rows_in_range(const I64& idx, py::ssize_t m) {
  const std::int64_t* r = idx.data();
  for (py::ssize_t e = 0; e < idx.size(); ++e) {
    if (r[e] < 0 || r[e] >= m) return false;
  }
  return true;
}

// A row listed twice would be written by two threads at once.
bool rows_unique(const I64& idx, py::ssize_t m) {
  // One mark per row of sub. The indexing below relies on rows_in_range having passed first.
  std::vector<unsigned char> seen(static_cast<std::size_t>(m), 0);
  const std::int64_t* r = idx.data();
  for (py::ssize_t e = 0; e < idx.size(); ++e) {
    unsigned char& mark = seen[static_cast<std::size_t>(r[e])];
    if (mark != 0) return false;
    mark = 1;
  }
  return true;
}

void halbraum_grid_sheet(const DoubleArray& sub, const I64& idx, double fixed, bool height,
                         const DoubleArray& rho_edges, const DoubleArray& s_edges,
                         const I64& cell_off, const DoubleArray& x, const DoubleArray& bw,
                         const ComplexArray& vals, const py::object& out_object, int n_threads,
                         const I64& rpow, bool generic) {
  require(sub.ndim() == 2 && sub.shape(1) == 3, "sub must be (m, 3)");
  const py::ssize_t m = sub.shape(0);
  require(rpow.ndim() == 1 && rpow.shape(0) >= 1 &&
              rpow.shape(0) <= static_cast<py::ssize_t>(kMaxSheetColumns),
          "rpow must be 1-D with 1..16 entries");
  const py::ssize_t K = rpow.shape(0);
  for (py::ssize_t k = 0; k < K; ++k) {
    // Repeats the driver's check here, so this error comes before any check on out.
    require(0 <= rpow.data()[k] && rpow.data()[k] <= 4, text::kRpowEntries);
  }
  py::array_t<cplx> out = writable_out(out_object, m, K);
  require(idx.ndim() == 1, "idx must be 1-D");
  require(height ? fixed > 0 : fixed < 0, height ? text::kHeightSheet : text::kPlaneSheet);
  const py::ssize_t a = cells(rho_edges), b = cells(s_edges);
  require(a >= 1 && b >= 1, text::kEdges);
  require(cell_off.ndim() == 2 && cell_off.shape(0) == a && cell_off.shape(1) == b,
          "cell_off must be (len(rho_edges) - 1, len(s_edges) - 1)");
  // One-dimensional nodes only: an (n, 0) array would pass a look at its first dimension with
  // no values behind it.
  const py::ssize_t n = x.ndim() == 1 ? x.shape(0) : 0;
  // The upper bound matches the fixed node buffers that each row uses for its barycentric weights.
  require(
      1 <= n && n <= static_cast<py::ssize_t>(kMaxSheetNodes) && bw.ndim() == 1 && bw.shape(0) == n,
      text::kNodes);
  // vals has one row per table node and K columns; cells_inside then bounds every offset by its
  // row count.
  require(vals.ndim() == 2 && vals.shape(1) == K, "vals must be (nodes, len(rpow))");
  const double* rho_e = rho_edges.data();
  const double* s_e = s_edges.data();
  // A NaN edge fails, since the comparison is false.
  for (py::ssize_t i = 0; i < a; ++i) require(rho_e[i + 1] > rho_e[i], text::kRhoEdges);
  for (py::ssize_t j = 0; j < b; ++j) require(s_e[j + 1] > s_e[j], text::kSEdges);
  require(cells_inside(cell_off, n, vals.shape(0)), "inconsistent sheet cells");
  require(rows_in_range(idx, m), "idx out of range");
  require(rows_unique(idx, m), "idx must not list a row twice");

  // All pointers and sizes are taken while the interpreter lock is still held.
  const double* sub_p = sub.data();
  const std::int64_t* idx_p = idx.data();
  const std::int64_t* off_p = cell_off.data();
  const double* x_p = x.data();
  const double* bw_p = bw.data();
  const cplx* vals_p = vals.data();
  const std::int64_t* rpow_p = rpow.data();
  cplx* out_p = out.mutable_data();
  const auto size = [](py::ssize_t v) { return static_cast<std::size_t>(v); };
  // The release lasts to the end of the function, so the lock is taken back while a
  // std::invalid_argument from the driver unwinds; pybind11 then raises it as ValueError.
  py::gil_scoped_release unlocked;
  grid_sheet(sub_p, size(m), idx_p, size(idx.shape(0)), fixed, height, rho_e, size(a), s_e, size(b),
             off_p, x_p, bw_p, size(n), vals_p, out_p, n_threads, rpow_p, size(K), generic);
}

}  // namespace

void register_grid_sheet(py::module_& m) {
  m.attr("grid_sheet_1173") = true;
  m.attr("grid_sheet_width_1221") = true;
  // Reports false, because only the width-generic cell sum exists.
  m.attr("grid_sheet_fixed_1290") = grid_sheet_fixed();
  m.def("halbraum_grid_sheet", &halbraum_grid_sheet, kGridSheetDoc, py::arg("sub"), py::arg("idx"),
        py::arg("fixed"), py::arg("height"), py::arg("rho_edges"), py::arg("s_edges"),
        py::arg("cell_off"), py::arg("x"), py::arg("bw"), py::arg("vals"), py::arg("out"),
        py::arg("n_threads"), py::arg("rpow"), py::arg("generic") = false);
}

}  // namespace ni_core
