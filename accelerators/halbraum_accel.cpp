// The Python module _halbraum_accel: compiled twins of two array walks of the kelvane solver's
// _halbraum module (six_point and six_columns), a grid-sheet interpolator, a column cache and a
// test of the Hankel conjugation identity. The solver works without it and reads the capability
// attributes before it uses a feature.
#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstring>

#include "binding_checks.hpp"
#include "columns_binding.hpp"
#include "grid_sheet_binding.hpp"
#include "hankel.hpp"
#include "ni_core.hpp"
#include "six_batch.hpp"

namespace py = pybind11;

namespace {

using kv680::cplx;
using ni_core::ComplexArray;
using ni_core::DoubleArray;

constexpr const char* kModuleDoc =
    "Compiled twins of _halbraum.six_point and _halbraum.six_columns (kelvane#680 U2 and #899 "
    "item 1). Optional; _halbraum falls back to the numpy walks without it.";

// Kept for the life of the process: the translator of every later call raises it.
PyObject* accelerator_aborted = nullptr;

void register_aborted(py::module_& m) {
  accelerator_aborted =
      PyErr_NewException("_halbraum_accel.AcceleratorAborted", PyExc_Exception, nullptr);
  if (accelerator_aborted == nullptr) throw py::error_already_set();
  m.add_object("AcceleratorAborted", py::handle(accelerator_aborted));
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const ni_core::Aborted& aborted) {
      PyErr_SetString(accelerator_aborted, aborted.what());
    }
  });
}

std::uint64_t bits(double value) {
  std::uint64_t pattern;
  std::memcpy(&pattern, &value, sizeof pattern);
  return pattern;
}

// How many w break H2_0(conj w) == conj(H1_0(w)) bit for bit; holds the interpreter lock.
std::uint64_t hankel_conj_mismatches(const ComplexArray& w) {
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  const cplx* values = w.data();
  std::uint64_t count = 0;
  for (py::ssize_t i = 0; i < w.size(); ++i) {
    const cplx h1 = kv680::hankel1_0(values[i]);
    const cplx h2 = kv680::hankel2_0(std::conj(values[i]));
    if (bits(h2.real()) != bits(h1.real()) || bits(h2.imag()) != (bits(h1.imag()) ^ kSign)) {
      ++count;
    }
  }
  return count;
}

py::array_t<cplx> six_batch(double k_p, cplx k_m, const DoubleArray& rho, const DoubleArray& z,
                            const DoubleArray& zp, double rtol, double lam_mult, int depth,
                            double detour, const DoubleArray& gx, const DoubleArray& gw) {
  // shape(0) of a zero-dimensional array is pybind11's own IndexError.
  const py::ssize_t n = rho.shape(0);
  if (z.shape(0) != n || zp.shape(0) != n) {
    throw py::value_error("rho, z and zp must have the same length");
  }
  // Only one-dimensional point arrays: a (5, 0) array would pass the length test with no data.
  if (rho.ndim() != 1 || z.ndim() != 1 || zp.ndim() != 1) {
    throw py::value_error("rho, z and zp must be 1-D");
  }
  ni_core::require_gauss_rule(gx, gw);
  py::array_t<cplx> out({n, py::ssize_t{6}});
  const double* rho_p = rho.data();
  const double* z_p = z.data();
  const double* zp_p = zp.data();
  const double* gx_p = gx.data();
  const double* gw_p = gw.data();
  cplx* out_p = out.mutable_data();
  {
    py::gil_scoped_release unlocked;
    ni_core::six_batch(k_p, k_m, rho_p, z_p, zp_p, n, rtol, lam_mult, depth, detour, gx_p, gw_p,
                       gx.shape(0), out_p);
  }
  return out;
}

// Registration in the order the solver's tests read the module.
void define_module(py::module_& m) {
  register_aborted(m);
  m.doc() = kModuleDoc;
  m.attr("halbraum_680") = true;
  m.attr("halbraum_columns_899") = true;
  m.def("halbraum_hankel_conj_mismatches", &hankel_conj_mismatches, py::arg("w"),
        "How many w break H2_0(conj w) == conj(H1_0(w)) as uint64 -- the identity the column "
        "tail's down-ray rests on (TEST-ONLY).");
  ni_core::register_column_cache(m);
  m.def("halbraum_six_batch", &six_batch, py::arg("k_p"), py::arg("k_m"), py::arg("rho"),
        py::arg("z"), py::arg("zp"), py::arg("rtol"), py::arg("lam_mult"), py::arg("depth"),
        py::arg("detour"), py::arg("gx"), py::arg("gw"),
        "six_point over parallel (rho, z, zp) arrays -> (n, 6) complex. k_p/k_m arrive derived "
        "(k_medium keeps the branch choice); the U1 memo layer in Python hands this UNIQUE "
        "triples only.");
  ni_core::register_six_columns(m);
  m.attr("six_columns_lanes_1441") = true;
  ni_core::register_grid_sheet(m);
}

// The module definition of multi-phase initialisation. A Python error while registering becomes
// ImportError "initialization failed" raised from it; any other failure an ImportError with its
// message.
int pybind11_exec__halbraum_accel(PyObject* module) {
  try {
    kv680::load_hankel();
    auto m = py::reinterpret_borrow<py::module_>(module);
    define_module(m);
    return 0;
  } catch (py::error_already_set& e) {
    py::raise_from(e, PyExc_ImportError, "initialization failed");
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_ImportError, e.what());
  }
  return -1;
}

PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&pybind11_exec__halbraum_accel)},
    {0, nullptr},
};

PyModuleDef module_definition = {
    .m_base = PyModuleDef_HEAD_INIT,
    .m_name = "_halbraum_accel",
    .m_doc = nullptr,
    .m_size = 0,
    .m_methods = nullptr,
    .m_slots = module_slots,
    .m_traverse = nullptr,
    .m_clear = nullptr,
    .m_free = nullptr,
};

}  // namespace

// Refuses an interpreter other than the one built for, with pybind11's own version check.
extern "C" PYBIND11_EXPORT PyObject* PyInit__halbraum_accel() {
  PYBIND11_CHECK_PYTHON_VERSION
  PYBIND11_ENSURE_INTERNALS_READY
  return PyModuleDef_Init(&module_definition);
}
