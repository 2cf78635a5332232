// The Python module _halbraum_point_accel: the compiled column twin of the kelvane solver's
// _halbraum.point_keys_columns, four point-key kernels for many columns at once. The solver
// falls back to its own array code without it.
#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <complex>
#include <cstdint>

#include "binding_checks.hpp"
#include "hankel.hpp"
#include "ni_core.hpp"
#include "point_columns.hpp"

namespace py = pybind11;

namespace {

using cplx = std::complex<double>;
using ni_core::DoubleArray;
using ni_core::length;
using ni_core::require;
using I64 = ni_core::IndexArray;

constexpr const char* kModuleDoc =
    "Compiled column twin of _halbraum.point_keys_columns (kelvane#1224). Optional; _halbraum "
    "falls back to the numpy route without it.";

constexpr const char* kPointColumnsDoc =
    "point_keys_columns over CONCATENATED columns -> (n, 4) complex in POINT_KEYS order. "
    "halbraum_six_columns' contract otherwise.";

// Checks every input while holding the interpreter lock, then allocates the result. It releases
// the lock only for ni_core::point_columns, which works on raw pointers taken beforehand. Any
// failing require() raises before the result array exists. p arrives as long long so that it can
// be range-checked before it is narrowed to int for the call.
py::array_t<cplx> halbraum_point_columns(double k_p, cplx k_m, const DoubleArray& rho,
                                         const I64& offsets, const DoubleArray& z,
                                         const DoubleArray& zp, double lam_mult, long long p,
                                         double detour, int n_threads, const DoubleArray& gx,
                                         const DoubleArray& gw) {
  // Dimensions are checked first, so the length comparisons below only ever see flat arrays.
  require(rho.ndim() == 1 && offsets.ndim() == 1 && z.ndim() == 1 && zp.ndim() == 1,
          "rho, offsets, z and zp must be 1-D");
  // rho holds one entry per column, and offsets holds one more than that. For example, rho of
  // length 2 needs 3 offsets.
  require(length(offsets) == length(rho) + 1, "offsets must have len(rho) + 1 entries");
  require(length(zp) == length(z), "z and zp must have the same length");
  const std::size_t C = length(rho), n = length(z);
  // C and n feed both the content checks and the output shape, and the same values are passed on
  // to point_columns.
  ni_core::check_column_offsets(offsets.data(), C, n);
  ni_core::require_gauss_rule(gx, gw);
  // Checked here, before static_cast<int>(p) at the call.
  require(0 <= p && p <= 20, "column p out of range");
  ni_core::check_lambda_end(k_p, k_m, lam_mult);
  ni_core::check_column_members(rho.data(), offsets.data(), C, z.data(), zp.data());

  // One row per point across all concatenated columns, with kv1224::kPointKeys complex values per
  // row.
  py::array_t<cplx> result({n, kv1224::kPointKeys});
  const double* rho_p = rho.data();
  const std::int64_t* offsets_p = offsets.data();
  const double* z_p = z.data();
  const double* zp_p = zp.data();
  const double* gx_p = gx.data();
  const double* gw_p = gw.data();
  // Every pointer is taken before the lock is released, because buffer access needs the
  // interpreter.
  cplx* out = result.mutable_data();
  {
    // Without the lock, point_columns may use its n_threads workers and the Hankel routines, which
    // load_hankel set up at import.
    py::gil_scoped_release unlocked;
    ni_core::point_columns(k_p, k_m, rho_p, offsets_p, C, z_p, zp_p, n, lam_mult,
                           static_cast<int>(p), detour, n_threads, gx_p, gw_p, length(gx), out);
  }
  return result;
}

}  // namespace

// load_hankel runs first. If it throws, the import fails before any attribute exists, so
// point_columns_1224 is true only when both Hankel routines loaded.
PYBIND11_MODULE(_halbraum_point_accel, m) {
  kv680::load_hankel();
  m.doc() = kModuleDoc;
  m.attr("point_columns_1224") = true;
  m.def("halbraum_point_columns", &halbraum_point_columns, kPointColumnsDoc, py::arg("k_p"),
        py::arg("k_m"), py::arg("rho"), py::arg("offsets"), py::arg("z"), py::arg("zp"),
        py::arg("lam_mult"), py::arg("p"), py::arg("detour"), py::arg("n_threads"), py::arg("gx"),
        py::arg("gw"));
}
