// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Vector.h>

// A vertex animation attached to a face set (the DirectX reader makes one):
// maps each vertex's rest position to where it is at a given time.
class VZ_EXPORT vz_MeshAnimation {
public:
    // Not copied: the clones of a face set share its animation.
    vz_MeshAnimation() = default;
    vz_MeshAnimation(const vz_MeshAnimation&) = delete;
    vz_MeshAnimation& operator=(const vz_MeshAnimation&) = delete;
    // Destroyed with the last face set sharing it.
    virtual ~vz_MeshAnimation() = default;

    // Where vertex number `vertex`, at `rest` (model units) when not
    // animated, is at `time` seconds into the animation.
    virtual vz_Vector transform(int vertex, const vz_Vector& rest, double time) const = 0;
};
