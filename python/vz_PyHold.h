// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include <pybind11/pybind11.h>

// References a bound object keeps on the Python side for the relations a
// later call can end: a scene's models and camera, a model's shape, a view's
// scene, texts and manipulator, a texture's image. The C++ objects point at
// each other with plain pointers (and leave each other's lists when they
// die), so the references only decide how long the Python objects live:
// a model stays alive while a scene lists it, and is freed once it is
// removed and the script drops it.
//
// The references are kept per owner object beside it, dropped when the owner
// goes, and shown to the garbage collector as the owner's (the owner classes
// are bound with holdsReferences()), so cycles through them are collected.
// The call policies below take the argument numbers of py::keep_alive (1 is
// self, 2 the first argument) and act only when the bound call returned
// without raising.
namespace vzpy {

// Where a relation's references are kept in the owner's dictionary.
enum class Slot {
    Shape,        // a model's shape
    Models,       // a scene's models and lights (one entry per model)
    Overlays,     // a scene's overlay models
    Camera,       // a scene's camera
    LeftEye,      // a scene's stereo eye cameras
    RightEye,
    Scene,        // a view's or manipulator's scene
    Manipulator,  // an interactive view's manipulator
    Texts,        // a view's texts
    Anchor,       // the model a label follows
    Image,        // the image a texture shows
};

// The class option of every class whose objects hold references.
pybind11::custom_type_setup holdsReferences();

// owner.<slot> := value; None drops the reference.
void holdOne(pybind11::handle owner, Slot slot, pybind11::handle value);
// value joins (leaves) the references of a one-to-many relation.
void holdIn(pybind11::handle owner, Slot slot, pybind11::handle value);
void dropFrom(pybind11::handle owner, Slot slot, pybind11::handle value);
// Drops every reference of the slot.
void dropAll(pybind11::handle owner, Slot slot);

// Call policies.
template <Slot S, std::size_t Arg = 2>
struct HoldOne {};
template <Slot S, std::size_t Arg = 2>
struct HoldIn {};
template <Slot S, std::size_t Arg = 2>
struct DropFrom {};
template <Slot S>
struct DropAll {};

// Argument n of a bound call as keep_alive counts them.
pybind11::handle callArgument(const pybind11::detail::function_call& call, std::size_t n);

}  // namespace vzpy

namespace pybind11 {
namespace detail {

template <vzpy::Slot S, std::size_t A>
struct process_attribute<vzpy::HoldOne<S, A>> : process_attribute_default<vzpy::HoldOne<S, A>> {
    static void postcall(function_call& call, handle) {
        vzpy::holdOne(vzpy::callArgument(call, 1), S, vzpy::callArgument(call, A));
    }
};
template <vzpy::Slot S, std::size_t A>
struct process_attribute<vzpy::HoldIn<S, A>> : process_attribute_default<vzpy::HoldIn<S, A>> {
    static void postcall(function_call& call, handle) {
        vzpy::holdIn(vzpy::callArgument(call, 1), S, vzpy::callArgument(call, A));
    }
};
template <vzpy::Slot S, std::size_t A>
struct process_attribute<vzpy::DropFrom<S, A>> : process_attribute_default<vzpy::DropFrom<S, A>> {
    static void postcall(function_call& call, handle) {
        vzpy::dropFrom(vzpy::callArgument(call, 1), S, vzpy::callArgument(call, A));
    }
};
template <vzpy::Slot S>
struct process_attribute<vzpy::DropAll<S>> : process_attribute_default<vzpy::DropAll<S>> {
    static void postcall(function_call& call, handle) { vzpy::dropAll(vzpy::callArgument(call, 1), S); }
};

}  // namespace detail
}  // namespace pybind11
