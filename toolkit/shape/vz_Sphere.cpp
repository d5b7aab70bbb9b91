// SPDX-License-Identifier: MIT
#include <vz/shape/vz_Sphere.h>

// Tags the face set as a sphere, then builds its triangles.
vz_Sphere::vz_Sphere(int division, double radius) {
    setType(VZ_SPHERE);
    buildSphere(division, radius);
}

vz_Sphere::~vz_Sphere() = default;
