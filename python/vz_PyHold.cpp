// SPDX-License-Identifier: MIT
#include "vz_PyHold.h"

#include <unordered_map>

namespace py = pybind11;

namespace vzpy {
namespace {

const char* nameOf(Slot slot) {
    switch (slot) {
        case Slot::Shape: return "shape";
        case Slot::Models: return "models";
        case Slot::Overlays: return "overlays";
        case Slot::Camera: return "camera";
        case Slot::LeftEye: return "leftEye";
        case Slot::RightEye: return "rightEye";
        case Slot::Scene: return "scene";
        case Slot::Manipulator: return "manipulator";
        case Slot::Texts: return "texts";
        case Slot::Anchor: return "anchor";
        case Slot::Image: return "image";
    }
    return "other";
}

// The references of one owner: slot name -> the held object, or for a
// one-to-many slot a dict keyed by the objects' identities. The weak
// reference to the owner removes the entry once the owner is gone.
struct Entry {
    PyObject* slots = nullptr;      // owned dict; null once the collector cleared it
    PyObject* ownerWatch = nullptr; // owned weak reference to the owner
};

// Keyed by the owner's address (an owner's entry goes before the address can
// be reused: the weak reference's callback runs while the owner dies). Only
// touched with the GIL held.
std::unordered_map<PyObject*, Entry>& entries() {
    static auto* table = new std::unordered_map<PyObject*, Entry>();  // never destroyed: used until exit
    return *table;
}
std::unordered_map<PyObject*, PyObject*>& ownerOfWatch() {
    static auto* table = new std::unordered_map<PyObject*, PyObject*>();
    return *table;
}

void forget(PyObject* owner) {
    auto it = entries().find(owner);
    if (it == entries().end()) return;
    Entry entry = it->second;
    entries().erase(it);
    ownerOfWatch().erase(entry.ownerWatch);
    Py_XDECREF(entry.ownerWatch);
    Py_XDECREF(entry.slots);  // may free held objects, which may reach this table again
}

// Called with the dead weak reference once its owner is going.
PyObject* ownerGone(PyObject*, PyObject* watch) {
    auto it = ownerOfWatch().find(watch);
    if (it != ownerOfWatch().end()) forget(it->second);
    Py_RETURN_NONE;
}
PyMethodDef ownerGoneDef = {"_vz_owner_gone", ownerGone, METH_O, nullptr};

// The slots dict of an owner, made on first use.
PyObject* slotsOf(py::handle owner) {
    Entry& entry = entries()[owner.ptr()];
    if (!entry.ownerWatch) {
        static PyObject* callback = PyCFunction_New(&ownerGoneDef, nullptr);  // never destroyed
        entry.ownerWatch = PyWeakref_NewRef(owner.ptr(), callback);
        if (!entry.ownerWatch) {
            entries().erase(owner.ptr());
            throw py::error_already_set();
        }
        ownerOfWatch()[entry.ownerWatch] = owner.ptr();
    }
    if (!entry.slots) entry.slots = PyDict_New();
    if (!entry.slots) throw py::error_already_set();
    return entry.slots;
}

// The slots dict if the owner has one (borrowed), else null.
PyObject* existingSlotsOf(py::handle owner) {
    auto it = entries().find(owner.ptr());
    return it == entries().end() ? nullptr : it->second.slots;
}

// Entries of a one-to-many slot are keyed by the object's identity, so any
// object (hashable or not) is held once however often it is added.
py::object keyOf(py::handle value) { return py::reinterpret_steal<py::object>(PyLong_FromVoidPtr(value.ptr())); }

int traverseHeld(PyObject* self, visitproc visit, void* arg) {
    if (PyObject* slots = existingSlotsOf(self)) Py_VISIT(slots);
    Py_VISIT(Py_TYPE(self));  // instances of heap types keep their type alive
    return 0;
}

int clearHeld(PyObject* self) {
    auto it = entries().find(self);
    if (it != entries().end()) Py_CLEAR(it->second.slots);
    return 0;
}

}  // namespace

py::custom_type_setup holdsReferences() {
    return py::custom_type_setup([](PyHeapTypeObject* heapType) {
        PyTypeObject* type = &heapType->ht_type;
        type->tp_flags |= Py_TPFLAGS_HAVE_GC;
        type->tp_traverse = traverseHeld;
        type->tp_clear = clearHeld;
    });
}

py::handle callArgument(const py::detail::function_call& call, std::size_t n) {
    if (n == 1 && call.init_self) return call.init_self;
    if (n == 0 || n > call.args.size()) py::pybind11_fail("a held reference names an argument the call lacks");
    return call.args[n - 1];
}

void holdOne(py::handle owner, Slot slot, py::handle value) {
    if (value.is_none()) {
        dropAll(owner, slot);
        return;
    }
    if (PyDict_SetItemString(slotsOf(owner), nameOf(slot), value.ptr()) != 0) throw py::error_already_set();
}

void holdIn(py::handle owner, Slot slot, py::handle value) {
    if (value.is_none()) return;
    PyObject* slots = slotsOf(owner);
    PyObject* held = PyDict_GetItemString(slots, nameOf(slot));  // borrowed
    if (!held) {
        py::dict fresh;
        if (PyDict_SetItemString(slots, nameOf(slot), fresh.ptr()) != 0) throw py::error_already_set();
        held = fresh.ptr();
    }
    if (PyDict_SetItem(held, keyOf(value).ptr(), value.ptr()) != 0) throw py::error_already_set();
}

void dropFrom(py::handle owner, Slot slot, py::handle value) {
    PyObject* slots = existingSlotsOf(owner);
    if (!slots || value.is_none()) return;
    PyObject* held = PyDict_GetItemString(slots, nameOf(slot));
    if (!held || !PyDict_Check(held)) return;
    py::object key = keyOf(value);
    if (PyDict_Contains(held, key.ptr()) == 1) {
        py::object keep = py::reinterpret_borrow<py::object>(value);  // freed after the dict is consistent
        PyDict_DelItem(held, key.ptr());
    }
}

void dropAll(py::handle owner, Slot slot) {
    PyObject* slots = existingSlotsOf(owner);
    if (!slots) return;
    py::object keep = py::reinterpret_borrow<py::object>(slots);  // the dict may lose its last user meanwhile
    if (PyDict_GetItemString(slots, nameOf(slot))) PyDict_DelItemString(slots, nameOf(slot));
}

}  // namespace vzpy
