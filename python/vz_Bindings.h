// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

class vz_Image;

// One function per family of classes, called in this order by the module.
namespace vzpy {
void bindMath(pybind11::module_& m);
void bindScene(pybind11::module_& m);  // materials, shapes, models, lights, scenes
void bindView(pybind11::module_& m);   // off-screen view, picking, readers and writers
void bindShapes(pybind11::module_& m); // point sets, texture shapes and their readers
void bindText(pybind11::module_& m);   // fonts, texts, text layers, the statistics readout
void bindSolid(pybind11::module_& m);  // solids and their history, curves
void bindWindow(pybind11::module_& m); // windows, the frame loop, events, manipulators

// (height, width, 4) uint8, the top row first (a copy: the picture's buffer
// may be wider than the picture).
pybind11::array_t<std::uint8_t> pixelsOf(const vz_Image& image);
}  // namespace vzpy
