// SPDX-License-Identifier: MIT
// Links the ground floors alone (math, base, material, image, shape, model):
// no FLTK, GL or X11 in the link. Without the file module's operations
// installed, a face set's export reports so and returns false.
#include <cstdio>

#include <vz/base/vz_Error.h>
#include <vz/math/vz_Vector.h>
#include <vz/model/vz_Model.h>
#include <vz/shape/vz_Block.h>

int main() {
    const vz_Vector v(3.0, 4.0, 0.0);
    vz_Block block(2.0, 2.0, 2.0);
    vz_Model model;
    model.attachShape(&block);
    model.glPlace(v);
    setErrorOutput(VZ_ERROR_STDOUT);
    const bool exported = block.exportSTL("/dev/null");
    std::printf("length %g, export %s\n", v.length(), exported ? "written" : "refused");
    return v.length() == 5.0 && !exported ? 0 : 1;
}
