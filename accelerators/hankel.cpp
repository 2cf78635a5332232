// SciPy's AMOS Hankel routines behind the accelerators' own NaN rules.
#include "hankel.hpp"

#include <pybind11/pybind11.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace kv680 {
namespace {

namespace py = pybind11;

// Cython's __pyx_t_double_complex is C's double _Complex; GCC's __complex__ double is the same
// type in C++, so the call follows the C calling convention exactly.
using AmosHankel = __complex__ double (*)(double, __complex__ double, int);

constexpr const char* kSignature =
    "__pyx_t_double_complex (double, __pyx_t_double_complex, int __pyx_skip_dispatch)";

AmosHankel first_kind = nullptr;
AmosHankel second_kind = nullptr;

AmosHankel take_capsule(const py::dict& capi, const char* name) {
  const std::string where = std::string("scipy.special.cython_special.") + name;
  if (!capi.contains(name)) throw std::runtime_error(where + " is not exported as a C function");
  const py::object capsule = capi[name];
  if (!PyCapsule_CheckExact(capsule.ptr())) {
    throw std::runtime_error(where + " is not exported as a C function");
  }
  const char* signature = PyCapsule_GetName(capsule.ptr());
  if (signature == nullptr) throw py::error_already_set();
  if (std::strcmp(signature, kSignature) != 0) {
    throw std::runtime_error(where + " has the C signature \"" + signature + "\", expected \"" +
                             kSignature + "\"");
  }
  void* pointer = PyCapsule_GetPointer(capsule.ptr(), signature);
  if (pointer == nullptr) throw py::error_already_set();
  return reinterpret_cast<AmosHankel>(pointer);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

cplx call(AmosHankel routine, double order, cplx a) {
  if (std::isnan(a.real()) || std::isnan(a.imag())) return {kNaN, kNaN};
  __complex__ double argument;
  __real__ argument = a.real();
  __imag__ argument = a.imag();
  const __complex__ double value = routine(order, argument, 0);
  return {__real__ value, __imag__ value};
}

}  // namespace

void load_hankel() {
  // cython_special stays in sys.modules, so the function pointers stay valid for the process.
  const py::dict capi = py::module_::import("scipy.special.cython_special").attr("__pyx_capi__");
  first_kind = take_capsule(capi, "hankel1");
  second_kind = take_capsule(capi, "hankel2");
}

cplx hankel1_0(cplx a) { return call(first_kind, 0.0, a); }

cplx hankel2_0(cplx a) {
  if (a.real() == 0.0 && a.imag() == 0.0) return {kNaN, std::numeric_limits<double>::infinity()};
  return call(second_kind, 0.0, a);
}

cplx hankel1_1(cplx a) { return call(first_kind, 1.0, a); }

cplx hankel2_1(cplx a) { return call(second_kind, 1.0, a); }

}  // namespace kv680
