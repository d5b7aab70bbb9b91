// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/shape/vz_IndexFaceSet.h>

// Sphere of triangles around the Y axis. The radius lives only in the vertex
// positions; rebuildSphere, resizeSphere and scaleSphere of vz_IndexFaceSet
// read it back from the north pole.
class VZ_EXPORT vz_Sphere : public vz_IndexFaceSet {
public:
    // A division below 1 is refused with a report and leaves the sphere empty.
    vz_Sphere(int division, double radius);
    // Nothing beyond the face set to release.
    ~vz_Sphere() override;
};
