// SPDX-License-Identifier: MIT
// The math and base modules alone: a rotation and an error report.
#include <cstdio>

#include <vz/base/vz_Error.h>
#include <vz/math/vz_Matrix.h>
#include <vz/math/vz_Vector.h>

int main() {
    setErrorOutput(VZ_ERROR_STDOUT);
    const vz_Vector v(3.0, 4.0, 0.0);
    std::printf("length %g\n", v.length());
    return v.length() == 5.0 ? 0 : 1;
}
