// SPDX-License-Identifier: MIT
#include "vz_PyHold.h"

namespace py = pybind11;

namespace vzpy {
namespace {

const char* nameOf(Slot slot) {
    switch (slot) {
        case Slot::Shape: return "_vz_shape";
        case Slot::Models: return "_vz_models";
        case Slot::Overlays: return "_vz_overlays";
        case Slot::Camera: return "_vz_camera";
        case Slot::LeftEye: return "_vz_left_eye";
        case Slot::RightEye: return "_vz_right_eye";
        case Slot::Scene: return "_vz_scene";
        case Slot::Manipulator: return "_vz_manipulator";
        case Slot::Texts: return "_vz_texts";
        case Slot::Anchor: return "_vz_anchor";
        case Slot::Image: return "_vz_image";
    }
    return "_vz_other";
}

// The owner's instance dictionary (made on first use).
py::dict dictOf(py::handle owner) {
    PyObject* d = PyObject_GenericGetDict(owner.ptr(), nullptr);
    if (!d) throw py::error_already_set();
    return py::reinterpret_steal<py::dict>(d);
}

// Entries of a one-to-many slot are keyed by the object's identity, so any
// object (hashable or not) is held once however often it is added.
py::object keyOf(py::handle value) { return py::reinterpret_steal<py::object>(PyLong_FromVoidPtr(value.ptr())); }

}  // namespace

py::handle callArgument(const py::detail::function_call& call, std::size_t n) {
    if (n == 1 && call.init_self) return call.init_self;
    if (n == 0 || n > call.args.size()) py::pybind11_fail("a held reference names an argument the call lacks");
    return call.args[n - 1];
}

void holdOne(py::handle owner, Slot slot, py::handle value) {
    py::dict d = dictOf(owner);
    if (value.is_none()) {
        if (d.contains(nameOf(slot))) PyDict_DelItemString(d.ptr(), nameOf(slot));
    } else {
        d[nameOf(slot)] = value;
    }
}

void holdIn(py::handle owner, Slot slot, py::handle value) {
    if (value.is_none()) return;
    py::dict d = dictOf(owner);
    PyObject* held = PyDict_GetItemString(d.ptr(), nameOf(slot));  // borrowed
    if (!held) {
        py::dict fresh;
        d[nameOf(slot)] = fresh;
        held = fresh.ptr();
    }
    if (PyDict_SetItem(held, keyOf(value).ptr(), value.ptr()) != 0) throw py::error_already_set();
}

void dropFrom(py::handle owner, Slot slot, py::handle value) {
    if (value.is_none()) return;
    py::dict d = dictOf(owner);
    PyObject* held = PyDict_GetItemString(d.ptr(), nameOf(slot));
    if (!held || !PyDict_Check(held)) return;
    py::object key = keyOf(value);
    if (PyDict_Contains(held, key.ptr()) == 1) PyDict_DelItem(held, key.ptr());
}

void dropAll(py::handle owner, Slot slot) {
    py::dict d = dictOf(owner);
    if (d.contains(nameOf(slot))) PyDict_DelItemString(d.ptr(), nameOf(slot));
}

std::size_t heldCount(py::handle owner, Slot slot) {
    py::dict d = dictOf(owner);
    PyObject* held = PyDict_GetItemString(d.ptr(), nameOf(slot));
    if (!held) return 0;
    return PyDict_Check(held) ? static_cast<std::size_t>(PyDict_Size(held)) : 1;
}

}  // namespace vzpy
