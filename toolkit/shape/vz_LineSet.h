// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_FVector.h>
#include <vz/math/vz_Vector.h>
#include <vz/shape/vz_Palette.h>
#include <vz/shape/vz_Shape.h>

// A shape of straight line segments between shared positions, such as a
// polyline, a wire frame or a curve's tessellation. The line renderer draws
// its segments as it draws a face set's edges (one colour, the model's line
// width) and a pick pass names segment k as edge k. A model carrying one
// starts in line mode.
class VZ_EXPORT vz_LineSet : public vz_Shape {
public:
    // An empty set; a model carrying it starts in line mode.
    vz_LineSet();
    // Virtual through vz_Shape.
    ~vz_LineSet() override = default;

    // Segments between consecutive points: n points give n - 1 segments
    // (none for fewer than two). Refused with a report for a NaN or infinite
    // coordinate; the set is then unchanged.
    bool setPolyline(const std::vector<vz_Vector>& points);
    // Segment k joins positions pairs[2k] and pairs[2k + 1]. Refused with a
    // report for an odd pair list, an index outside the positions or a NaN
    // or infinite coordinate.
    bool setSegments(const std::vector<vz_Vector>& points, const std::vector<int>& pairs);
    // Removes every position and segment.
    void clear();

    // The number of positions, and of segments between them.
    int getPositionCount() const { return static_cast<int>(positions.size()); }
    int getSegmentCount() const { return static_cast<int>(segmentIndices.size() / 2); }

    // What the renderers read, laid out as a face set's positions and edge
    // list: GL_FLOAT triples and GL_UNSIGNED_INT pairs.
    const std::vector<vz_FVector>& getPositions() const { return positions; }
    const std::vector<int>& getEdgeIndices() const { return segmentIndices; }

private:
    vz_Palette ownPalette;  // owned; vz_Shape::palette points here
    std::vector<vz_FVector> positions;
    std::vector<int> segmentIndices;  // pairs of indices into positions
};
