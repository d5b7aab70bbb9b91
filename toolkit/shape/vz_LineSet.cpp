// SPDX-License-Identifier: MIT
#include <vz/shape/vz_LineSet.h>

#include <cmath>

#include <vz/base/vz_Error.h>

namespace {

// Stores line segments as a position list plus pairs of indices into it. Both setters check their
// whole input, through this coordinate test first, before they touch the members, so a refused
// call leaves the previous segments intact and the two lists stay consistent with each other.
bool finite(const std::vector<vz_Vector>& points) {
    for (const vz_Vector& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    return true;
}

}  // namespace

vz_LineSet::vz_LineSet() : vz_Shape(VZ_LINESET) { palette = &ownPalette; }

bool vz_LineSet::setPolyline(const std::vector<vz_Vector>& points) {
    if (!finite(points)) {
        putError("vz_LineSet", "setPolyline", 1, "Coordinate Error.");
        return false;
    }
    positions.assign(points.begin(), points.end());
    segmentIndices.clear();
    // Starting at 1 lets empty and single-point lists pass without a segment. Four points give the
    // pairs 0 1, 1 2, 2 3.
    for (std::size_t i = 1; i < points.size(); ++i) {
        segmentIndices.push_back(static_cast<int>(i - 1));
        segmentIndices.push_back(static_cast<int>(i));
    }
    return true;
}

bool vz_LineSet::setSegments(const std::vector<vz_Vector>& points, const std::vector<int>& pairs) {
    if (!finite(points)) {
        putError("vz_LineSet", "setSegments", 1, "Coordinate Error.");
        return false;
    }
    // An empty pair list is even and passes, leaving positions without segments.
    bool indicesFit = pairs.size() % 2 == 0;
    for (int index : pairs)
        if (index < 0 || static_cast<std::size_t>(index) >= points.size()) indicesFit = false;
    if (!indicesFit) {
        putError("vz_LineSet", "setSegments", 2, "Index Error.");
        return false;
    }
    positions.assign(points.begin(), points.end());
    segmentIndices = pairs;
    return true;
}

void vz_LineSet::clear() {
    positions.clear();
    segmentIndices.clear();
}
