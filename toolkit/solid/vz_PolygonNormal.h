// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

#include <vz/math/vz_Vector.h>

// Newell's normal of a closed polygon of count corners, corner i at
// cornerAt(i): twice the polygon's vector area (not unit length), well
// defined for concave and slightly non-planar polygons.
template <class CornerAt>
vz_Vector vz_newellNormal(std::size_t count, CornerAt cornerAt) {
    vz_Vector n;
    for (std::size_t i = 0; i < count; ++i) {
        const vz_Vector& a = cornerAt(i);
        const vz_Vector& b = cornerAt((i + 1) % count);
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// The same for the corners in order.
inline vz_Vector vz_newellNormal(const std::vector<vz_Vector>& corners) {
    return vz_newellNormal(corners.size(), [&corners](std::size_t i) -> const vz_Vector& { return corners[i]; });
}
