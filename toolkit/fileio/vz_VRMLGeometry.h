// SPDX-License-Identifier: MIT
#pragma once

// Faces of the VRML 97 geometry nodes that are not face sets: Box, Sphere,
// Cylinder, Cone, ElevationGrid and Extrusion, in the node's own
// coordinates, with the node's field defaults and dimensions. Faces run
// counter-clockwise seen from outside (a ccw FALSE node is the caller's to
// reverse). Internal to the file module.

#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Vector.h>

namespace vz_modelread {

// Subdivision of the round primitives: points around the Y axis, and
// bands of a sphere from pole to pole.
constexpr int kRoundSegments = 24;
constexpr int kSphereBands = 12;

struct PrimitiveMesh {
    std::vector<vz_Vector> positions;
    std::vector<int> corners;    // 0-based, face after face
    std::vector<int> faceSizes;  // corners of each face (3 or more)
};

// A box of the given sides centred on the origin: 8 corners, 6 quadrilaterals.
VZ_EXPORT void boxFaces(double sx, double sy, double sz, PrimitiveMesh& out);
// A sphere about the origin; triangles at the poles, quadrilaterals between.
VZ_EXPORT void sphereFaces(double radius, PrimitiveMesh& out);
// Y is the axis; the bottom lies at -height/2, the top at +height/2.
VZ_EXPORT void cylinderFaces(double radius, double height, bool bottom, bool side, bool top,
                   PrimitiveMesh& out);
// The apex at +height/2, the base of the given radius at -height/2.
VZ_EXPORT void coneFaces(double bottomRadius, double height, bool bottom, bool side, PrimitiveMesh& out);
// xDimension x zDimension heights, row after row along X; false (nothing
// added) when fewer heights than points are given or a dimension is below 2.
VZ_EXPORT bool elevationGridFaces(int xDimension, int zDimension, double xSpacing, double zSpacing,
                        const std::vector<double>& heights, PrimitiveMesh& out);
// crossSection: (x, z) pairs; spine: points; scale: (x, z) pairs (one for
// all spine points, or one per point); orientation: axis-angle quadruples
// (likewise). False (nothing added) for fewer than two cross-section or
// spine points.
VZ_EXPORT bool extrusionFaces(const std::vector<double>& crossSection, const std::vector<double>& spine,
                    const std::vector<double>& scale, const std::vector<double>& orientation,
                    bool beginCap, bool endCap, PrimitiveMesh& out);

}  // namespace vz_modelread
