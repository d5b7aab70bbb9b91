// SPDX-License-Identifier: MIT
#include "vz_PyHold.h"

#include <array>
#include <unordered_map>

namespace py = pybind11;

namespace vzpy {
namespace {

constexpr std::size_t kSlotCount = static_cast<std::size_t>(Slot::Image) + 1;

std::size_t indexOf(Slot slot) { return static_cast<std::size_t>(slot); }

// The references of one owner, one per slot: the held object, or for a
// one-to-many slot a dict keyed by the objects' identities. All owned.
struct Entry {
    std::array<PyObject*, kSlotCount> held{};
    PyObject* ownerWatch = nullptr;  // owned weak reference, for owners without the release hook
};

// Keyed by the owner's address. An owner's entry goes while the owner dies
// (its type's release hook, or the weak reference's callback), before the
// address can be reused. Only touched with the GIL held.
std::unordered_map<PyObject*, Entry>& entries() {
    static auto* table = new std::unordered_map<PyObject*, Entry>();  // never destroyed: used until exit
    return *table;
}

std::unordered_map<PyObject*, PyObject*>& ownerOfWatch() {
    static auto* table = new std::unordered_map<PyObject*, PyObject*>();
    return *table;
}

// Drops every reference of the owner. The entry leaves the table first:
// releasing the held objects may reach the table again.
void forget(PyObject* owner) {
    auto it = entries().find(owner);
    if (it == entries().end()) return;
    Entry entry = it->second;
    entries().erase(it);
    if (entry.ownerWatch) {
        ownerOfWatch().erase(entry.ownerWatch);
        Py_DECREF(entry.ownerWatch);
    }
    for (PyObject* held : entry.held) Py_XDECREF(held);
}

// The deallocation every holding class had before the release hook wrapped
// it (pybind11's, the same for all its classes).
destructor boundDealloc = nullptr;

// The release hook: an owner's references go as it dies, without a weak
// reference per owner. The owner is taken off the collector's list first,
// as the freed references may start a collection.
void deallocHolding(PyObject* self) {
    PyObject_GC_UnTrack(self);
    forget(self);
    boundDealloc(self);
}

bool hasReleaseHook(PyObject* owner) {
    for (PyTypeObject* type = Py_TYPE(owner); type; type = type->tp_base)
        if (type->tp_dealloc == deallocHolding) return true;
    return false;
}

// Called with the dead weak reference once its owner is going.
PyObject* ownerGone(PyObject*, PyObject* watch) {
    auto it = ownerOfWatch().find(watch);
    if (it != ownerOfWatch().end()) forget(it->second);
    Py_RETURN_NONE;
}

PyMethodDef ownerGoneDef = {"_vz_owner_gone", ownerGone, METH_O, nullptr};

// The entry of an owner, made on first use.
Entry& entryOf(py::handle owner) {
    auto found = entries().find(owner.ptr());
    if (found != entries().end()) return found->second;
    PyObject* watch = nullptr;
    if (!hasReleaseHook(owner.ptr())) {
        static PyObject* callback = PyCFunction_New(&ownerGoneDef, nullptr);  // never destroyed
        watch = PyWeakref_NewRef(owner.ptr(), callback);
        if (!watch) throw py::error_already_set();
        ownerOfWatch()[watch] = owner.ptr();
    }
    Entry& entry = entries()[owner.ptr()];
    entry.ownerWatch = watch;
    return entry;
}

// The entry if the owner has one, else null.
Entry* existingEntryOf(py::handle owner) {
    auto it = entries().find(owner.ptr());
    return it == entries().end() ? nullptr : &it->second;
}

// Entries of a one-to-many slot are keyed by the object's identity, so any
// object (hashable or not) is held once however often it is added.
py::object keyOf(py::handle value) { return py::reinterpret_steal<py::object>(PyLong_FromVoidPtr(value.ptr())); }

int traverseHeld(PyObject* self, visitproc visit, void* arg) {
    if (Entry* entry = existingEntryOf(self))
        for (PyObject* held : entry->held) Py_VISIT(held);
    Py_VISIT(Py_TYPE(self));  // instances of heap types keep their type alive
    return 0;
}

int clearHeld(PyObject* self) {
    Entry* entry = existingEntryOf(self);
    if (!entry) return 0;
    std::array<PyObject*, kSlotCount> held = entry->held;
    entry->held.fill(nullptr);
    for (PyObject* object : held) Py_XDECREF(object);
    return 0;
}

}  // namespace

py::custom_type_setup holdsReferences() {
    return py::custom_type_setup([](PyHeapTypeObject* heapType) {
        PyTypeObject* type = &heapType->ht_type;
        type->tp_flags |= Py_TPFLAGS_HAVE_GC;
        type->tp_traverse = traverseHeld;
        type->tp_clear = clearHeld;
        // The type inherits its deallocation when it is readied, after this
        // runs: it is its base's (pybind11's object, or a holding class's).
        destructor inherited = type->tp_dealloc;
        if (inherited == nullptr && type->tp_base != nullptr) inherited = type->tp_base->tp_dealloc;
        if (inherited != deallocHolding) {
            if (inherited == nullptr || (boundDealloc != nullptr && inherited != boundDealloc))
                py::pybind11_fail("a holding class deallocates unlike the others");
            boundDealloc = inherited;
        }
        type->tp_dealloc = deallocHolding;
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
    PyObject*& held = entryOf(owner).held[indexOf(slot)];
    PyObject* before = held;
    held = value.inc_ref().ptr();
    Py_XDECREF(before);  // last: it may free objects that reach the table again
}

void holdIn(py::handle owner, Slot slot, py::handle value) {
    if (value.is_none()) return;
    Entry& entry = entryOf(owner);
    PyObject* held = entry.held[indexOf(slot)];
    if (!held) {
        held = PyDict_New();
        if (!held) throw py::error_already_set();
        entry.held[indexOf(slot)] = held;
    }
    if (PyDict_SetItem(held, keyOf(value).ptr(), value.ptr()) != 0) throw py::error_already_set();
}

void dropFrom(py::handle owner, Slot slot, py::handle value) {
    Entry* entry = existingEntryOf(owner);
    if (!entry || value.is_none()) return;
    PyObject* held = entry->held[indexOf(slot)];
    if (!held || !PyDict_Check(held)) return;
    py::object keepDict = py::reinterpret_borrow<py::object>(held);
    py::object key = keyOf(value);
    if (PyDict_Contains(held, key.ptr()) == 1) {
        py::object keep = py::reinterpret_borrow<py::object>(value);  // freed after the dict is consistent
        PyDict_DelItem(held, key.ptr());
    }
}

void dropAll(py::handle owner, Slot slot) {
    Entry* entry = existingEntryOf(owner);
    if (!entry) return;
    PyObject* held = entry->held[indexOf(slot)];
    entry->held[indexOf(slot)] = nullptr;
    Py_XDECREF(held);  // last: it may free objects that reach the table again
}

}  // namespace vzpy
