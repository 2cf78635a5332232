// Test-only module _columns_probe: opens the column rule's internals (panel refinement, Gauss
// placement, node lists and tables, the thread-count rule) to the column tests. Never shipped.
#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <complex>
#include <cstdint>
#include <vector>

#include "binding_checks.hpp"
#include "hankel.hpp"
#include "kv899.hpp"
#include "six_columns.hpp"

namespace py = pybind11;

namespace {

using cplx = std::complex<double>;
using F64 = ni_core::DoubleArray;

template <class T, class A>
py::array_t<T> array(const std::vector<T, A>& v, std::size_t count) {
  return py::array_t<T>(static_cast<py::ssize_t>(count), v.data());
}

std::vector<double> sub_seed(const std::vector<double>& breaks, double rho) {
  std::vector<double> panels;
  kv899::sub_seed(breaks, rho, panels);
  return panels;
}

py::tuple fixed_gauss(const std::vector<double>& panels, int p, const F64& gx, const F64& gw) {
  std::vector<double> nodes, weights;
  kv899::fixed_gauss(panels, p, gx.data(), gw.data(), static_cast<std::size_t>(gx.size()), nodes,
                     weights);
  return py::make_tuple(array(nodes, nodes.size()), array(weights, weights.size()));
}

// The whole column built into a fresh Scratch: node list, weights and every table. With
// `cached`, the head and middle go through a HeadMid first (built, then reused by a second
// build, which is the one returned).
py::dict column(double rho, double k_p, cplx k_m, double dz, double lam_mult, int p, double detour,
                const F64& gx, const F64& gw, bool cached) {
  const auto n = static_cast<std::size_t>(gx.size());
  const kv899::LambdaRange r = kv899::range_rule(k_p, k_m, dz, lam_mult);
  kv899::Scratch s;
  std::uint64_t N = 0;
  if (cached) {
    kv899::HeadMidRef table;
    kv899::column_build(rho, k_p, cplx(k_p, 0), k_m, dz, lam_mult, p, detour, gx.data(), gw.data(),
                        n, true, r.X, r.P, nullptr, &table, s);
    N = kv899::column_build(rho, k_p, cplx(k_p, 0), k_m, dz, lam_mult, p, detour, gx.data(),
                            gw.data(), n, true, r.X, r.P, table.get(), nullptr, s);
  } else {
    N = kv899::column_build(rho, k_p, cplx(k_p, 0), k_m, dz, lam_mult, p, detour, gx.data(),
                            gw.data(), n, false, 0, 0, nullptr, nullptr, s);
  }
  py::dict d;
  d["N"] = N;
  d["lam"] = array(s.lam, s.lam.size());
  d["wj"] = array(s.wj, s.wj.size());
  d["gp_re"] = array(s.gp_re, N);
  d["gp_im"] = array(s.gp_im, N);
  d["gm_re"] = array(s.gm_re, N);
  d["gm_im"] = array(s.gm_im, N);
  d["f_re"] = array(s.f_re, 6 * N);
  d["f_im"] = array(s.f_im, 6 * N);
  return d;
}

// The head-and-middle nodes alone, for a given X and P.
py::tuple head_mid(double rho, double k_p, cplx k_m, double X, double P, int p, double detour,
                   const F64& gx, const F64& gw) {
  kv899::Scratch s;
  kv899::column_head_mid(rho, k_p, k_m, X, P, p, detour, gx.data(), gw.data(),
                         static_cast<std::size_t>(gx.size()), s);
  return py::make_tuple(array(s.lam, s.lam.size()), array(s.wj, s.wj.size()));
}

}  // namespace

PYBIND11_MODULE(_columns_probe, m) {
  kv680::load_hankel();
  m.def("sub_seed", &sub_seed);
  m.def("fixed_gauss", &fixed_gauss);
  m.def("column", &column, py::arg("rho"), py::arg("k_p"), py::arg("k_m"), py::arg("dz"),
        py::arg("lam_mult"), py::arg("p"), py::arg("detour"), py::arg("gx"), py::arg("gw"),
        py::arg("cached") = false);
  m.def("head_mid", &head_mid);
  m.def("thread_count", &ni_core::thread_count);
}
