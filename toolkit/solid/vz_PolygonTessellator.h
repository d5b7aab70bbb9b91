// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Vector.h>

struct GLUtesselator;

// Splits a planar polygon with holes, convex or concave, into triangles.
//
// The polygon is given as loops of 3-D points: the outer loop first, then any
// number of holes. The outer loop's Newell normal is the face normal; every
// loop is projected onto the plane at right angles to it. A region belongs to
// the polygon when an odd number of loops surround it, so a hole is a hole
// whichever way it runs (a solid's inner rings run clockwise). Triangles come
// out counter-clockwise seen from the side the normal points to, as index
// triples into the concatenated input points.
//
// A triangle passes as it is and a strictly convex loop without holes is cut
// into a fan; everything else goes through GLU's tessellator, which needs no
// GL context. Normally no point is added. Where loops touch or cross each
// other, GLU merges or intersects edges: a merged point that coincides with
// an input point keeps that point's index, and a true crossing adds a point
// (where the edges cross in the face's plane). Added points follow the
// input points in the numbering and are listed by getAddedPoints().
// Where three points of the face lie on one line, GLU may return a triangle
// of no area along it; the triangles still cover the face exactly.
//
// Refused with a report (class vz_PolygonTessellator, method tessellate),
// results cleared:
//   1 "Too Few Points."     a loop of fewer than 3 points, or no loop;
//   2 "Degenerate Loop."    a loop of (next to) zero area;
//   3 "Non-Planar Face."    a point farther from the plane than the tolerance;
//   4 "Tessellation Error." GLU refused the polygon.
class VZ_EXPORT vz_PolygonTessellator {
public:
    // Planarity tolerance relative to the size (bounding-box diagonal) of the
    // polygon.
    static constexpr double kDefaultPlanarity = 1e-6;

    // No GL context is needed: GLU's tessellator object is made on first use
    // and deleted with this one. Not copyable.
    vz_PolygonTessellator();
    ~vz_PolygonTessellator();
    vz_PolygonTessellator(const vz_PolygonTessellator&) = delete;
    vz_PolygonTessellator& operator=(const vz_PolygonTessellator&) = delete;

    // points holds every loop one after another; loopSizes the number of
    // points of each loop, the outer loop first.
    bool tessellate(const std::vector<vz_Vector>& points, const std::vector<int>& loopSizes);
    // The same with one list per loop, the outer loop first.
    bool tessellate(const std::vector<std::vector<vz_Vector>>& loops);

    // Index triples, three per triangle, of the last call; cleared when a
    // call is refused.
    const std::vector<int>& getTriangles() const { return triangles; }
    int getTriangleCount() const { return static_cast<int>(triangles.size() / 3); }
    // Points GLU added where loops cross: index inputCount + i is addedPoints[i].
    const std::vector<vz_Vector>& getAddedPoints() const { return addedPoints; }
    // Unit normal of the last polygon accepted.
    const vz_Vector& getNormal() const { return normal; }
    // Area of the polygon (outer loop less holes) from the triangles.
    double getArea() const { return area; }

    // Relative tolerance; refused (false, unchanged) unless positive.
    bool setPlanarityTolerance(double relative);
    double getPlanarityTolerance() const { return planarity; }

    // For GLU's callbacks only (they reach the tessellator through these);
    // not for direct use.
    void gluBegin(unsigned int primitive);
    void gluVertex(void* data);
    void gluCombine(const double coords[3], void* data[4], const float* weights, void** out);
    void gluError(unsigned int code);

private:
    bool refuse(int code, const char* message);
    bool tessellateWithGlu(const std::vector<int>& loopSizes);
    bool isStrictlyConvex(int count) const;
    double triangleArea(int a, int b, int c) const;

    GLUtesselator* tess = nullptr;  // owned; made on first use of GLU
    double planarity = kDefaultPlanarity;

    const std::vector<vz_Vector>* input = nullptr;  // the points of the current call
    std::vector<double> plane;      // (u, v, 0) per input point, then per added point
    std::vector<vz_Vector> addedPoints;
    std::vector<int> triangles;
    vz_Vector normal;
    vz_Vector origin, axisU, axisV;  // the plane's frame: point = origin + u axisU + v axisV
    double area = 0.0;
    unsigned int gluFault = 0;
};
