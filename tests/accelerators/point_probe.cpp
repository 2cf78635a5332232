// Test-only module _point_probe: opens the point-key rule (nodes, both weight lists, key tables)
// to the point-column tests. Never shipped.
#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <complex>
#include <vector>

#include "binding_checks.hpp"
#include "hankel.hpp"
#include "point_columns.hpp"

namespace py = pybind11;

namespace {

using cplx = std::complex<double>;
using F64 = ni_core::DoubleArray;

template <class T>
py::array_t<T> array(const std::vector<T>& v) {
  return py::array_t<T>(static_cast<py::ssize_t>(v.size()), v.data());
}

py::object complex_parts(const std::vector<double>& re, const std::vector<double>& im) {
  return array(re) + py::cast(cplx(0, 1)) * array(im);
}

// The same column through the uncached six-kernel build, for comparison: its nodes, J0 weights
// and exponent tables.
py::dict six_kernel_column(double rho, double k_p, cplx k_m, double dz, double lam_mult, int p,
                           double detour, const F64& gx, const F64& gw) {
  kv899::Scratch s;
  kv899::column_build(rho, k_p, cplx(k_p, 0), k_m, dz, lam_mult, p, detour, gx.data(), gw.data(),
                      static_cast<std::size_t>(gx.size()), false, 0, 0, nullptr, nullptr, s);
  py::dict d;
  d["lam"] = array(s.lam);
  d["wj"] = array(s.wj);
  d["gp"] = complex_parts(s.gp_re, s.gp_im);
  d["gm"] = complex_parts(s.gm_re, s.gm_im);
  return d;
}

// One column through the point-key rule into a fresh Scratch; the tables only when it succeeds.
py::dict rule(double rho, double k_p, cplx k_m, double dz, double lam_mult, int p, double detour,
              const F64& gx, const F64& gw) {
  kv899::Scratch s;
  std::vector<cplx> j1;
  const bool ok = kv1224::column_rule_j1(rho, k_p, k_m, dz, lam_mult, p, detour, gx.data(),
                                         gw.data(), static_cast<std::size_t>(gx.size()), s, j1);
  py::dict d;
  d["ok"] = ok;
  d["lam"] = array(s.lam);
  d["wj"] = array(s.wj);
  d["j1"] = array(j1);
  if (ok) {
    kv1224::point_factors(cplx(k_p, 0.0), k_m, j1, s);
    d["gp"] = complex_parts(s.gp_re, s.gp_im);
    d["gm"] = complex_parts(s.gm_re, s.gm_im);
    d["f"] = complex_parts(s.f_re, s.f_im);
  }
  return d;
}

}  // namespace

PYBIND11_MODULE(_point_probe, m) {
  kv680::load_hankel();
  m.def("lambda_end", [](double k_p, cplx k_m, double dz, double lam_mult) {
    return kv899::range_rule(k_p, k_m, dz, lam_mult).P;
  });
  m.def("six_kernel_column", &six_kernel_column, py::arg("rho"), py::arg("k_p"), py::arg("k_m"),
        py::arg("dz"), py::arg("lam_mult"), py::arg("p"), py::arg("detour"), py::arg("gx"),
        py::arg("gw"));
  m.def("rule", &rule, py::arg("rho"), py::arg("k_p"), py::arg("k_m"), py::arg("dz"),
        py::arg("lam_mult"), py::arg("p"), py::arg("detour"), py::arg("gx"), py::arg("gw"));
}
