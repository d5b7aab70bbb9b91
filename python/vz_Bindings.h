// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <vz/math/vz_Vector.h>

class vz_Image;
class vz_PickData;

namespace pybind11 {
namespace detail {

// A vz.Vector argument also takes a tuple or list of three Python numbers,
// read straight into the argument (no Python Vector object is made for it)
// and in the first overload pass, so an overload taking a vector wins for a
// triple as it does for a Vector. Anything else (NumPy arrays, other
// sequences) goes through the registered class's conversions.
template <>
class type_caster<vz_Vector> : public type_caster_base<vz_Vector> {
public:
    bool load(handle src, bool convert) {
        if (loadTriple(src)) return true;
        return type_caster_base<vz_Vector>::load(src, convert);
    }

private:
    bool loadTriple(handle src) {
        PyObject* obj = src.ptr();
        if (!PyTuple_Check(obj) && !PyList_Check(obj)) return false;
        if (PySequence_Fast_GET_SIZE(obj) != 3) return false;
        PyObject** items = PySequence_Fast_ITEMS(obj);
        double v[3];
        for (int i = 0; i < 3; ++i) {
            if (PyFloat_Check(items[i])) {
                v[i] = PyFloat_AS_DOUBLE(items[i]);
            } else if (PyLong_Check(items[i])) {
                v[i] = PyLong_AsDouble(items[i]);
                if (v[i] == -1.0 && PyErr_Occurred()) {
                    PyErr_Clear();
                    return false;
                }
            } else {
                return false;
            }
        }
        triple = vz_Vector(v[0], v[1], v[2]);
        value = &triple;
        return true;
    }

    vz_Vector triple;  // what value points at after a triple was read
};

}  // namespace detail
}  // namespace pybind11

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

// (model, id, type, near, far) for every entry of a pick, as both view kinds'
// pickElements return them.
pybind11::list pickEntriesOf(const vz_PickData& data);
}  // namespace vzpy
