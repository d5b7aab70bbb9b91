// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Matrix.h>

// The GL state a pick of faces depends on: culling and polygon offset as
// the drawing leaves them for a model.
struct vz_PickDrawState {
    // Whether face culling is on, and which side it removes.
    bool cullEnabled = true;
    bool cullFront = false;  // false: back faces are culled
    // Polygon offset for filled faces: on or off, factor (times the depth
    // slope) and units (times kOffsetUnitDepth), as glPolygonOffset takes them.
    bool offsetEnabled = false;
    double offsetFactor = 0.0;
    double offsetUnits = 0.0;
};

// The pick volume in one model's coordinates: the six planes that the pick
// matrix, the projection, the camera and the model's world matrix make of
// clip space, and the tests GL's clipper applies to what is drawn in a
// selection pass. A vertex inside or on the planes is hit, an edge whose
// clipped part has length, a face (a fan of triangles) whose clipped
// polygon keeps three corners after back-face culling. Each test widens a
// depth range by the window depths (0 near ... 1 far) of what it keeps,
// faces with the polygon offset in force. Pure math: no GL.
class VZ_EXPORT vz_PickVolume {
public:
    // The depth step GL's selection pass scales the polygon offset's units
    // by. It is its clipper's own, not the depth buffer's, and Mesa leaves it
    // at zero there: only the slope term moves the depths of picked faces.
    static constexpr double kOffsetUnitDepth = 0.0;
    // The search planes lie this fraction of w outside the test planes, so a
    // vertex exactly on a plane cannot be lost to rounding in a box test.
    static constexpr double kSearchSlack = 1e-6;

    // The least and greatest window depth of what a test kept.
    struct DepthRange {
        // Nothing kept yet: near above 1, far below 0 and hit false.
        double nearDepth = 2.0;
        double farDepth = -1.0;
        // Whether any depth was added.
        bool hit = false;
        // Widens the range by one window depth.
        void add(double depth) {
            if (depth < nearDepth) nearDepth = depth;
            if (depth > farDepth) farDepth = depth;
            hit = true;
        }
    };

    // The planes and rows; a plane (a, b, c, d) keeps the points with
    // a x + b y + c z + d >= 0.
    struct Planes {
        double planes[6][4];  // left, right, bottom, top, near, far
        double search[6][4];  // the same, slightly wider, for hierarchies
        // The clip-space z and w rows of the matrix: window depth is
        // (z / w + 1) / 2.
        double zRow[4];
        double wRow[4];
        double xRow[4];  // picked clip x and y, for the facing of faces
        double yRow[4];
        double cullTolerance;  // relative |det| below which facing is undecided
        // The view size in pixels, for the polygon offset's depth slope.
        double viewWidth;
        double viewHeight;
    };

    // clip maps the model's coordinates to the pick's clip coordinates.
    // margin widens (positive) or narrows (negative) the volume by that
    // fraction of its half-size, and decides faces seen within it of
    // edge-on as facing either way (wide) or culled (narrow).
    void set(const vz_Matrix& clip, double margin, int viewWidth, int viewHeight);

    // Widens range by the window depth of the point (model coordinates) when it
    // lies inside or on the planes.
    void testPoint(double x, double y, double z, DepthRange& range) const;
    // Widens range by the depths of the segment's part inside the volume, when
    // that part has length.
    void testSegment(const double* p0, const double* p1, DepthRange& range) const;
    // A face of count corners, as GL's polygon draw splits it: a fan from
    // corner 0, each triangle culled and offset as state says.
    void testPolygon(const vz_PickDrawState& state, const double (*corners)[3], int count,
                     DepthRange& range) const;
    // Whether the sphere (model coordinates) lies wholly outside one of the
    // search planes: nothing in it can be hit, so a hierarchy skips it.
    bool sphereOutside(const double* centre, double radius) const;
    // The six search planes (left, right, bottom, top, near, far), as set.
    const double (*getSearchPlanes() const)[4] { return v.search; }

private:
    Planes v{};
    double margin = 0.0;
};
