// SPDX-License-Identifier: MIT
// The Python module `vz`.
#include <pybind11/pybind11.h>

#include <vz/fileio/vz_FaceSetFileOps.h>
#include <vz/material/vz_DefaultMaterials.h>
#include "vz_Bindings.h"
#include "vz_PyErrors.h"
#include <vz/vz_Version.h>

PYBIND11_MODULE(vz, m) {
    m.doc() = "VZ, a retained-mode 3-D graphics toolkit";
    // A face set reaches its file readers and writers only once they are
    // installed; a script never has to do it itself.
    installFaceSetFileOps();
    vzpy::bindErrors(m);
    vzpy::bindMath(m);
    vzpy::bindScene(m);
    vzpy::bindView(m);
    vzpy::bindShapes(m);
    vzpy::bindText(m);
    vzpy::bindSolid(m);
    vzpy::bindWindow(m);
    m.attr("__version__") = VZ_VERSION_STRING;
}
