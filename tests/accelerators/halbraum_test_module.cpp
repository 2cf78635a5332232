// _halbraum_test: the accelerators' internal routines, vectorised for the pytest suite. Kept out
// of _halbraum_accel so that module registers exactly its own interface.
#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <new>
#include <utility>
#include <vector>

#include "bessel.hpp"
#include "binding_checks.hpp"
#include "hankel.hpp"
#include "kv680.hpp"
#include "kv_branch.hpp"
#include "kv_contour.hpp"
#include "ni_core.hpp"
#include "range_rule.hpp"

namespace py = pybind11;

namespace {

using kv680::cplx;
using kv680::Six;
using ni_core::ComplexArray;
using ni_core::DoubleArray;

template <typename In, typename F>
py::array_t<cplx> each(const In& values, F f) {
  py::array_t<cplx> out(values.request().shape);
  const auto* in = values.data();
  cplx* o = out.mutable_data();
  for (py::ssize_t i = 0; i < values.size(); ++i) o[i] = f(in[i]);
  return out;
}

template <typename In, typename F>
py::array_t<cplx> each_six(const In& values, F f) {
  py::array_t<cplx> out({values.size(), py::ssize_t{6}});
  const auto* in = values.data();
  cplx* o = out.mutable_data();
  for (py::ssize_t i = 0; i < values.size(); ++i) {
    const Six six = f(in[i]);
    for (int k = 0; k < 6; ++k) o[6 * i + k] = six[k];
  }
  return out;
}

std::pair<py::array_t<cplx>, py::array_t<cplx>> bessel(const ComplexArray& z) {
  py::array_t<cplx> j1x(z.request().shape);
  cplx* second = j1x.mutable_data();
  py::ssize_t i = 0;
  auto j0 = each(z, [&](cplx v) {
    cplx a, b;
    kv_contour::bessel_j0_j1x(v, a, b);
    second[i++] = b;
    return a;
  });
  return {j0, j1x};
}

template <typename F>
py::array_t<cplx> pairwise(const ComplexArray& a, const ComplexArray& b, F f) {
  if (a.size() != b.size()) throw py::value_error("need arrays of one size");
  py::ssize_t i = 0;
  return each(a, [&](cplx x) { return f(x, b.data()[i++]); });
}

Six as_six(const ComplexArray& values) {
  if (values.size() != 6) throw py::value_error("need six values");
  Six six;
  for (int k = 0; k < 6; ++k) six[k] = values.data()[k];
  return six;
}

py::array_t<cplx> from_six(const Six& six) {
  py::array_t<cplx> out(6);
  for (int k = 0; k < 6; ++k) out.mutable_data()[k] = six[k];
  return out;
}

}  // namespace

PYBIND11_MODULE(_halbraum_test, m) {
  kv680::load_hankel();
  m.def("bessel_j0_j1x", &bessel, py::arg("z"));
  m.def(
      "gamma_cut",
      [](const ComplexArray& lam, cplx k) {
        return each(lam, [k](cplx l) { return kv_branch::gamma_cut(l, k); });
      },
      py::arg("lam"), py::arg("k"));
  m.def("cmul",
        [](const ComplexArray& a, const ComplexArray& b) { return pairwise(a, b, kv680::cmul); });
  m.def("cdiv",
        [](const ComplexArray& a, const ComplexArray& b) { return pairwise(a, b, kv680::cdiv); });
  m.def("hankel1_0", [](const ComplexArray& a) { return each(a, kv680::hankel1_0); });
  m.def("hankel2_0", [](const ComplexArray& a) { return each(a, kv680::hankel2_0); });
  m.def("hankel1_1", [](const ComplexArray& a) { return each(a, kv680::hankel1_1); });
  m.def("hankel2_1", [](const ComplexArray& a) { return each(a, kv680::hankel2_1); });
  m.def(
      "core_six",
      [](double z, double zp, double k_p, cplx k_m, const ComplexArray& lam) {
        const kv680::CoreSix core = kv680::core_six(z, zp, k_p, k_m);
        return each_six(lam, [&](cplx l) { return core(l); });
      },
      py::arg("z"), py::arg("zp"), py::arg("k_p"), py::arg("k_m"), py::arg("lam"));
  m.def(
      "j0_core",
      [](double z, double zp, double k_p, cplx k_m, double rho, const ComplexArray& lam) {
        const kv680::CoreSix core = kv680::core_six(z, zp, k_p, k_m);
        const kv680::J0Core j0core{core, rho};
        return each_six(lam, [&](cplx l) { return j0core(l); });
      },
      py::arg("z"), py::arg("zp"), py::arg("k_p"), py::arg("k_m"), py::arg("rho"), py::arg("lam"));
  m.def(
      "ray_integrand",
      [](double z, double zp, double k_p, cplx k_m, cplx start, cplx direction, double rho,
         int kind, const DoubleArray& t) {
        const kv680::CoreSix core = kv680::core_six(z, zp, k_p, k_m);
        const kv680::RayIntegrand ray{core, start, direction, rho, kind};
        return each_six(t, [&](double s) { return ray(s); });
      },
      py::arg("z"), py::arg("zp"), py::arg("k_p"), py::arg("k_m"), py::arg("start"),
      py::arg("direction"), py::arg("rho"), py::arg("kind"), py::arg("t"));
  m.def("head_segment",
        [](double z, double zp, double k_p, cplx k_m, double rho, double X, double h, double a,
           double b, const DoubleArray& gx, const DoubleArray& gw) {
          ni_core::require_gauss_rule(gx, gw);
          const kv680::CoreSix core = kv680::core_six(z, zp, k_p, k_m);
          const kv680::J0Core j0core{core, rho};
          return from_six(kv_contour::gauss_segment(kv_contour::HeadWrap{j0core, X, h}, a, b,
                                                    gx.data(), gw.data(), gx.size()));
        });
  m.def("middle_adaptive", [](double z, double zp, double k_p, cplx k_m, double rho, double a,
                              double b, double rtol, int depth, const DoubleArray& gx,
                              const DoubleArray& gw, const py::object& whole) {
    ni_core::require_gauss_rule(gx, gw);
    const kv680::CoreSix core = kv680::core_six(z, zp, k_p, k_m);
    const kv680::J0Core j0core{core, rho};
    std::optional<Six> estimate;
    if (!whole.is_none()) estimate = as_six(whole.cast<ComplexArray>());
    return from_six(kv_contour::adaptive_segment(kv_contour::TailWrap{j0core}, a, b, rtol, depth,
                                                 gx.data(), gw.data(), gx.size(), estimate, 0.0));
  });
  // An OpenMP loop whose row fail_at runs out of memory: the failure must leave the region and
  // reach Python as MemoryError, the other rows done.
  m.def(
      "rows_with_failure",
      [](long n, long fail_at) {
        std::vector<int> done(n, 0);
        ni_core::RegionFailure failure;
        {
          py::gil_scoped_release unlocked;
#pragma omp parallel for schedule(nonmonotonic : dynamic, 1)
          for (long i = 0; i < n; ++i) {
            try {
              if (i == fail_at) throw std::bad_alloc();
              done[i] = 1;
            } catch (...) {
              failure.capture();
            }
          }
        }
        failure.rethrow_if_any();
        long count = 0;
        for (const int d : done) count += d;
        return count;
      },
      py::arg("n"), py::arg("fail_at"));
  m.def(
      "head_breakpoints",
      [](double X, double k_p, cplx k_m) {
        double out[kv_contour::kMaxHeadBreakpoints];
        const int count = kv_contour::head_breakpoints(X, k_p, k_m, out);
        return std::vector<double>(out, out + count);
      },
      py::arg("X"), py::arg("k_p"), py::arg("k_m"));
  m.def(
      "range_rule",
      [](double k_p, cplx k_m, double dz, double lam_mult) {
        const auto [X, P] = kv899::range_rule(k_p, k_m, dz, lam_mult);
        return std::make_pair(X, P);
      },
      py::arg("k_p"), py::arg("k_m"), py::arg("dz"), py::arg("lam_mult"));
}
