// Python binding of the grid-sheet interpolator: its three capability flags and the function,
// registered together at their place in _halbraum_accel's order.
#pragma once

#include <pybind11/pybind11.h>

namespace ni_core {

void register_grid_sheet(pybind11::module_& m);

}  // namespace ni_core
