#pragma once

#include <pybind11/pybind11.h>

// One function per family of classes, called in this order by the module.
namespace vzpy {
void bindMath(pybind11::module_& m);
void bindScene(pybind11::module_& m);  // materials, shapes, models, lights, scenes
void bindView(pybind11::module_& m);   // off-screen view, picking, readers and writers
void bindSolid(pybind11::module_& m);  // solids and their history, curves
}  // namespace vzpy
