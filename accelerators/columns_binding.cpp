// The binding layer of ColumnCache and halbraum_six_columns: argument conversion and the
// wrapper's checks in their fixed order; the work itself is ni_core::six_columns.
#include "columns_binding.hpp"

#include <pybind11/complex.h>
#include <pybind11/numpy.h>

#include <complex>
#include <cstdint>
#include <stdexcept>

#include "binding_checks.hpp"
#include "column_cache.hpp"
#include "six_columns.hpp"

namespace py = pybind11;

namespace ni_core {

namespace {

using cplx = std::complex<double>;
using F64 = DoubleArray;
using I64 = IndexArray;

constexpr const char* kSixColumnsDoc =
    "six_columns over CONCATENATED columns -> (n, 6) complex. Column c owns members "
    "offsets[c]..offsets[c+1], all at rho[c]; the answer keeps the members' order. Parallel "
    "over columns, and over the MEMBERS of any column too big to be a unit, so a whole fill's "
    "grouping belongs in ONE call. `n_threads` <= 0 takes OpenMP's own count and is never "
    "raised above it. No rtol: the fixed rule's resolution is `p` and its extents the e^{-60} "
    "dead range.";

py::array_t<cplx> halbraum_six_columns(double k_p, cplx k_m, const F64& rho, const I64& offsets,
                                       const F64& z, const F64& zp, double lam_mult, long long p,
                                       double detour, int n_threads, const F64& gx, const F64& gw,
                                       long long cancel_flag, const py::object& cache, bool lanes) {
  require(rho.ndim() == 1 && offsets.ndim() == 1 && z.ndim() == 1 && zp.ndim() == 1,
          "rho, offsets, z and zp must be 1-D");
  require(length(offsets) == length(rho) + 1, "offsets must have len(rho) + 1 entries");
  require(length(z) == length(zp), "z and zp must have the same length");
  require_gauss_rule(gx, gw);
  require(0 <= p && p <= 20, "column p out of range");
  // The flag is read through this address while the call runs: it must at least be a place
  // where an int32 can live.
  require(cancel_flag >= 0 && cancel_flag % alignof(std::int32_t) == 0,
          "cancel_flag must be 0 or the address of an aligned 32-bit integer");
  // Resolved only now, so that every ValueError above comes before the cast error of a cache
  // that is not a ColumnCache.
  ColumnCache* const store = cache.is_none() ? nullptr : cache.cast<ColumnCache*>();

  const std::size_t n = length(z);
  py::array_t<cplx> result({n, std::size_t{6}});
  {
    py::gil_scoped_release nogil;
    six_columns(k_p, k_m, rho.data(), offsets.data(), length(rho), z.data(), zp.data(), n, lam_mult,
                static_cast<int>(p), detour, n_threads, gx.data(), gw.data(), length(gx),
                static_cast<std::uintptr_t>(cancel_flag), store, result.mutable_data(), lanes);
  }
  return result;
}

}  // namespace

void register_column_cache(py::module_& m) {
  py::class_<ColumnCache>(m, "ColumnCache")
      .def(py::init<std::uint64_t>(), py::arg("max_bytes"))
      .def_property_readonly("hits", &ColumnCache::hits)
      .def_property_readonly("misses", &ColumnCache::misses)
      .def_property_readonly("evictions", &ColumnCache::evictions)
      .def_property_readonly("entries", &ColumnCache::entries)
      .def_property_readonly("bytes", &ColumnCache::bytes)
      .def_property_readonly("max_bytes", &ColumnCache::max_bytes);
}

void register_six_columns(py::module_& m) {
  m.def("halbraum_six_columns", &halbraum_six_columns, kSixColumnsDoc, py::arg("k_p"),
        py::arg("k_m"), py::arg("rho"), py::arg("offsets"), py::arg("z"), py::arg("zp"),
        py::arg("lam_mult"), py::arg("p"), py::arg("detour"), py::arg("n_threads"), py::arg("gx"),
        py::arg("gw"), py::arg("cancel_flag") = 0, py::arg("cache") = py::none(),
        py::arg("lanes") = true);
}

}  // namespace ni_core
