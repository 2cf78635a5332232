// Python bindings of the column cache and the column driver, registered by the module
// definition at their places in its order.
#pragma once

#include <pybind11/pybind11.h>

namespace ni_core {

void register_column_cache(pybind11::module_& m);
void register_six_columns(pybind11::module_& m);

}  // namespace ni_core
