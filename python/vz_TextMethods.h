// SPDX-License-Identifier: MIT
#pragma once

#include <pybind11/pybind11.h>

#include <vz/text/vz_Text.h>
#include <vz/text/vz_TextLayer.h>
#include "vz_PyErrors.h"
#include "vz_PyHold.h"

namespace vzpy {

// The text methods of a view class (the window and the off-screen view
// share them): layerOf(view) gives the view's text layer. The view holds
// the texts it lists; removing one lets go of it.
template <class View, class Cls, class LayerOf>
void defTextMethods(Cls& cls, LayerOf layerOf) {
    namespace py = pybind11;
    cls.def("addText",
            [layerOf](py::object self, py::object text) {
                layerOf(self.cast<View&>()).addText(text.cast<vz_Text*>());
                holdIn(self, Slot::Texts, text);
            },
            py::arg("text"), Checked())
        .def("removeText",
             [layerOf](py::object self, py::object text) {
                 layerOf(self.cast<View&>()).removeText(text.cast<vz_Text*>());
                 dropFrom(self, Slot::Texts, text);
             },
             py::arg("text"), Checked())
        .def("setStatisticsShown", [layerOf](View& v, bool on) { layerOf(v).setStatisticsShown(on); },
             py::arg("on"))
        .def("isStatisticsShown", [layerOf](View& v) { return layerOf(v).isStatisticsShown(); })
        .def("getTextLayer", [layerOf](View& v) -> vz_TextLayer& { return layerOf(v); },
             py::return_value_policy::reference_internal, "Fonts, measuring and the statistics readout");
}

}  // namespace vzpy
