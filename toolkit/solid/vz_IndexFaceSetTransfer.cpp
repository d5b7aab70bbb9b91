// SPDX-License-Identifier: MIT
// The face set's hand-over to a half-edge solid. The face set sits below the
// solid, so this member of vz_IndexFaceSet is defined in the solid library:
// calling it needs vz_solid linked.

#include <vector>

#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/solid/vz_Solid.h>

bool vz_IndexFaceSet::transferToSolid(vz_Solid* solid) const {
    if (!solid || faceKind == VZ_FACE_NONE) return false;
    std::vector<vz_Vector> points(positions.begin(), positions.end());
    return solid->buildFromArrays(getFaceCount(), getCornerCount(), faceIndices.data(), getVertexCount(),
                                  points.data(), 0);
}
