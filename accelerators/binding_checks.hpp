// Argument conversion and checks shared by the Python wrappers of the accelerators.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <complex>
#include <cstddef>
#include <cstdint>

namespace ni_core {

namespace py = pybind11;

// Input arrays arrive as C-contiguous arrays of the stated element type, with any numeric cast.
using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;
using ComplexArray = py::array_t<std::complex<double>, py::array::c_style | py::array::forcecast>;
using IndexArray = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;

// Throws ValueError with the message unless ok.
inline void require(bool ok, const char* message) {
  if (!ok) throw py::value_error(message);
}

// The length of a one-dimensional array.
inline std::size_t length(const py::array& a) { return static_cast<std::size_t>(a.shape(0)); }

// gx and gw one-dimensional, of equal length, not empty: else ValueError "bad Gauss rule".
inline void require_gauss_rule(const DoubleArray& gx, const DoubleArray& gw) {
  if (gx.ndim() != 1 || gw.ndim() != 1 || gx.shape(0) != gw.shape(0) || gx.shape(0) == 0) {
    throw py::value_error("bad Gauss rule");
  }
}

}  // namespace ni_core
