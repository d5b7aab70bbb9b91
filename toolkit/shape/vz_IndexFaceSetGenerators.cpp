// SPDX-License-Identifier: MIT
// The primitive generators of vz_IndexFaceSet: box, sphere, disc, prism and
// cone, with the operations that rebuild or reshape them. Shapes keep no
// dimensions of their own; reshaping reads them back from vertex positions.

#include <climits>
#include <cmath>
#include <vector>

#include <vz/base/vz_Allocation.h>
#include <vz/base/vz_Error.h>
#include <vz/math/vz_Constants.h>
#include <vz/math/vz_Tolerance.h>
#include <vz/shape/vz_IndexFaceSet.h>

namespace {

// Fills a face set with generated primitives and reshapes them afterwards. The division-based
// builders vet the count first, list vertices in a fixed order with faces that number them from 1,
// and hand both to buildGenerated; the box comes from constant tables instead. That vertex order
// is a contract within each family: the resize, scale and rebuild functions find a radius, height
// or ring by its 0-based vertex number, so a builder's order cannot change without them. Reshaping
// moves vertices and leaves the faces alone, while rebuilding reads the dimensions back and
// generates a new mesh.
const char* const kClassName = "vz_IndexFaceSet";

// Corner factors of the box: each coordinate is the factor times the edge
// length along its axis.
constexpr double kBoxCorners[8][3] = {
    {0.5, 0.5, 0.5},   {-0.5, 0.5, 0.5},   {0.5, -0.5, 0.5},   {-0.5, -0.5, 0.5},
    {0.5, 0.5, -0.5},  {-0.5, 0.5, -0.5},  {0.5, -0.5, -0.5},  {-0.5, -0.5, -0.5},
};

// 1-based corners of the six faces (+Z, -Z, +X, -X, +Y, -Y), counter-clockwise
// seen from outside.
constexpr int kBoxFaces[6 * 4] = {
    1, 2, 4, 3,  5, 7, 8, 6,  3, 7, 5, 1,  2, 6, 8, 4,  1, 5, 6, 2,  3, 4, 8, 7,
};

// A generated mesh is refused for division counts below 1 and for counts whose
// vertices or faces would not fit an int (evaluated in double so the test
// itself cannot overflow).
//
// A count that fits but whose mesh the process cannot hold is refused too
// (code 2), before anything is built: the generator's lists and the face
// set's arrays are estimated generously per vertex and per face and asked of
// the allocator as one block.
constexpr double kBytesPerVertex = 192.0;
constexpr double kBytesPerFace = 160.0;

// Callers pass the counts as doubles, worked out before any int arithmetic on the division. A
// prism of 100 divisions has 202 vertices and 400 faces, so 192 * 202 + 160 * 400 = 102784 bytes
// are asked for. The rebuild functions pass 0.0 for both counts, which leaves the test for a
// division below 1; the builder they call then checks the real size.
bool divisionAccepted(const char* method, int division, double vertices, double faces) {
    if (division < 1 || vertices > INT_MAX || faces > INT_MAX) {
        putError(kClassName, method, 1, "Division Count Error.");
        return false;
    }
    if (!vz_canAllocate(kBytesPerVertex * vertices + kBytesPerFace * faces)) {
        putError(kClassName, method, 2, "Memory Allocation Error.");
        return false;
    }
    return true;
}

// A radius read back from the vertices that cannot be divided by.
bool radiusAccepted(const char* method, double radius) {
    // The magnitude is tested, so a negative radius of sufficient size passes and can still be
    // divided by.
    if (std::fabs(radius) < kScaleTolerance) {
        putError(kClassName, method, 1, "Zero Radius Error.");
        return false;
    }
    return true;
}

// Angle 0 gives exactly (radius, 0, z). The disc, prism and cone start their rings there, which is
// why a radius can be read back as the x of a ring's first point.
vz_Vector onCircle(double radius, double angle, double z) {
    return vz_Vector(radius * std::cos(angle), radius * std::sin(angle), z);
}

}  // namespace

bool vz_IndexFaceSet::buildGenerated(const std::vector<vz_Vector>& points,
                                     const std::vector<std::vector<int>>& faces) {
    // Through the virtual build, so a shape that refines it sees generated
    // meshes too; the option asks for a complete build with normals.
    return buildFromLists(&points, &faces, nullptr, true);
}

// --- box ------------------------------------------------------------------------

bool vz_IndexFaceSet::buildBox(double sx, double sy, double sz) {
    vz_Vector points[8];
    for (int n = 0; n < 8; ++n) {
        points[n].set(sx * kBoxCorners[n][0], sy * kBoxCorners[n][1], sz * kBoxCorners[n][2]);
    }
    return buildFromArrays(6, 4, kBoxFaces, 8, points, 1);
}

// Places the corners from the lengths alone, centred on the origin: sx = 4 puts them at x = 2 and
// x = -2. It relies on the vertex order of buildBox and does not test for a box itself, so callers
// check isBox first.
bool vz_IndexFaceSet::moveBoxTo(double sx, double sy, double sz) {
    for (int n = 0; n < 8; ++n) {
        moveVertex(n, sx * kBoxCorners[n][0], sy * kBoxCorners[n][1], sz * kBoxCorners[n][2], 0);
    }
    return true;
}

bool vz_IndexFaceSet::resizeBox(double sx, double sy, double sz) {
    return isBox() && moveBoxTo(sx, sy, sz);
}

// Reads the three lengths back, replaces one and places the corners afresh. Lengths 2, 3, 4 with 5
// asked along Y become 2, 5, 4; an axis other than X, Y or Z keeps the lengths as read.
bool vz_IndexFaceSet::resizeBox(double length, vz_Axis axis) {
    if (!isBox()) {
        return false;
    }
    vz_Vector size = boxLengths();
    switch (axis) {
        case VZ_AXIS_X: size.x = length; break;
        case VZ_AXIS_Y: size.y = length; break;
        case VZ_AXIS_Z: size.z = length; break;
        default: break;
    }
    return moveBoxTo(size.x, size.y, size.z);
}

bool vz_IndexFaceSet::scaleBox(double fx, double fy, double fz) {
    if (!isBox()) {
        return false;
    }
    const vz_Vector size = boxLengths();
    return moveBoxTo(size.x * fx, size.y * fy, size.z * fz);
}

// An unknown axis scales by 1 in the default branch, so a set that is not a box still answers
// false.
bool vz_IndexFaceSet::scaleBox(double factor, vz_Axis axis) {
    switch (axis) {
        case VZ_AXIS_X: return scaleBox(factor, 1.0, 1.0);
        case VZ_AXIS_Y: return scaleBox(1.0, factor, 1.0);
        case VZ_AXIS_Z: return scaleBox(1.0, 1.0, factor);
        default: return scaleBox(1.0, 1.0, 1.0);
    }
}

bool vz_IndexFaceSet::scaleBox(double factor) { return scaleBox(factor, factor, factor); }

// --- sphere ---------------------------------------------------------------------

bool vz_IndexFaceSet::buildSphere(int a, double radius) {
    // Kept in double because the products grow with the square of a. The face count is the tighter
    // limit: a = 11585 still fits an int, 11586 does not. Once accepted, the int products below
    // cannot overflow.
    const double ringCount = 2.0 * a - 1.0;
    if (!divisionAccepted("buildSphere", a, 4.0 * a * ringCount + 2.0, 8.0 * a * ringCount)) {
        return false;
    }
    const int perRing = 4 * a;
    const int rings = 2 * a - 1;
    const int total = perRing * rings + 2;

    std::vector<vz_Vector> points;
    points.reserve(static_cast<std::size_t>(total));
    points.emplace_back(0.0, radius, 0.0);
    for (int i = 0; i < rings; ++i) {
        // The poles are left out of the rings: for a = 2 the angles from the +y axis are pi/4,
        // pi/2 and 3pi/4.
        const double phi = (i + 1) * kPi / (2.0 * a);
        const double rho = radius * std::sin(phi);
        const double y = radius * std::cos(phi);
        for (int j = 0; j < perRing; ++j) {
            const double theta = j * kPi / (2.0 * a);
            points.emplace_back(rho * std::cos(theta), y, rho * std::sin(theta));
        }
    }
    points.emplace_back(0.0, -radius, 0.0);

    // Faces number vertices from 1: the north pole is 1, ring i point j is
    // 2 + perRing * i + j, the south pole is total.
    std::vector<std::vector<int>> faces;
    faces.reserve(static_cast<std::size_t>(8 * a * rings));
    for (int h = 0; h < perRing; ++h) {
        // The last triangle closes the cap by returning to the ring's first point; for a = 2 and h
        // = 7 it is {1, 2, 9}.
        const int next = h == perRing - 1 ? 2 : h + 3;
        faces.push_back({1, next, h + 2});
    }
    const int lastRing = perRing * (rings - 1) + 2;
    for (int h = 0; h < perRing; ++h) {
        const int next = h == perRing - 1 ? lastRing : lastRing + h + 1;
        faces.push_back({total, lastRing + h, next});
    }
    // Each quad between neighbouring rings is split into two triangles. For a = 2, h = 0, k = 7
    // the wrap gives t = 9 and u = 2, hence {9, 2, 10} and {9, 10, 17}. With one ring the loop
    // does not run and the two caps meet.
    for (int h = 0; h + 1 < rings; ++h) {
        for (int k = 0; k < perRing; ++k) {
            const int t = perRing * h + k + 2;
            const int u = k == perRing - 1 ? perRing * h + 2 : t + 1;
            faces.push_back({t, u, u + perRing});
            faces.push_back({t, u + perRing, t + perRing});
        }
    }
    return buildGenerated(points, faces);
}

bool vz_IndexFaceSet::rebuildSphere(int a) {
    // Tested here as well so that a bad count is reported under this method's name and before a
    // vertex is read.
    if (!divisionAccepted("rebuildSphere", a, 0.0, 0.0)) {
        return false;
    }
    // Vertex 0 is the pole at (0, radius, 0), so its y is the radius.
    return buildSphere(a, getVertexPosition(0).y);
}

bool vz_IndexFaceSet::resizeSphere(double radius) {
    if (getVertexCount() == 0) {
        return false;
    }
    const double current = getVertexPosition(0).y;
    // The radius test must come first, as it guards the division. Going from radius 2 to 3 scales
    // by 1.5; a sphere shrunk to radius 0 has lost its shape and is refused.
    return radiusAccepted("resizeSphere", current) && scaleAll(radius / current, false, 0);
}

bool vz_IndexFaceSet::scaleSphere(double factor) {
    return getVertexCount() > 0 && scaleAll(factor, false, 0);
}

// Scales about the origin, from firstVertex to the end. The disc functions start at 1 to leave the
// centre vertex alone and set flattenZ, which puts the rim back into the plane z = 0.
bool vz_IndexFaceSet::scaleAll(double factor, bool flattenZ, int firstVertex) {
    for (int v = firstVertex; v < vertexCount; ++v) {
        const vz_Vector p = getVertexPosition(v);
        moveVertex(v, p.x * factor, p.y * factor, flattenZ ? 0.0 : p.z * factor, 0);
    }
    return true;
}

// --- disc -----------------------------------------------------------------------

bool vz_IndexFaceSet::buildDisc(int d, double radius) {
    if (!divisionAccepted("buildDisc", d, 4.0 * d + 1.0, 4.0 * d)) {
        return false;
    }
    const int rim = 4 * d;
    std::vector<vz_Vector> points;
    points.reserve(static_cast<std::size_t>(rim) + 1);
    points.emplace_back(0.0, 0.0, 0.0);
    for (int c = 0; c < rim; ++c) {
        points.push_back(onCircle(radius, c * kPi / (2.0 * d), 0.0));
    }
    std::vector<std::vector<int>> faces;
    faces.reserve(static_cast<std::size_t>(rim));
    for (int c = 0; c < rim; ++c) {
        // Vertex 1 is the centre and the rim starts at 2. With d = 1 the four triangles end with
        // {1, 5, 2}, which closes the rim.
        faces.push_back({1, c + 2, c == rim - 1 ? 2 : c + 3});
    }
    return buildGenerated(points, faces);
}

bool vz_IndexFaceSet::rebuildDisc(int d) {
    if (!divisionAccepted("rebuildDisc", d, 0.0, 0.0)) {
        return false;
    }
    return buildDisc(d, getVertexPosition(1).x);
}

bool vz_IndexFaceSet::resizeDisc(double radius) {
    if (getVertexCount() < 2) {
        return false;
    }
    const double current = getVertexPosition(1).x;
    return radiusAccepted("resizeDisc", current) && scaleAll(radius / current, true, 1);
}

bool vz_IndexFaceSet::scaleDisc(double factor) {
    return getVertexCount() >= 2 && scaleAll(factor, true, 1);
}

// --- prism ----------------------------------------------------------------------

bool vz_IndexFaceSet::buildPrism(int d, double farRadius, double nearRadius, double height) {
    if (!divisionAccepted("buildPrism", d, 2.0 * d + 2.0, 4.0 * d)) {
        return false;
    }
    // Index 0 is the near centre, left to the vector's initial value, 1 to d the near ring, d + 1
    // the far centre and d + 2 to 2d + 1 the far ring.
    std::vector<vz_Vector> points(static_cast<std::size_t>(2 * d + 2));
    points[static_cast<std::size_t>(d) + 1].set(0.0, 0.0, -height);
    for (int l = 0; l < d; ++l) {
        const double theta = 2.0 * kPi * l / d;
        points[static_cast<std::size_t>(l) + 1] = onCircle(nearRadius, theta, 0.0);
        points[static_cast<std::size_t>(d + l) + 2] = onCircle(farRadius, theta, -height);
    }
    std::vector<std::vector<int>> faces;
    faces.reserve(static_cast<std::size_t>(4 * d));
    for (int l = 0; l < d; ++l) {
        const bool last = l == d - 1;
        const int nearNext = last ? 2 : l + 3;
        const int farNext = last ? d + 3 : d + l + 4;
        faces.push_back({1, l + 2, nearNext});
        // The far cap runs the opposite way round to the near cap so that it faces -z for a
        // positive height. For d = 3 and l = 0 the caps are {1, 2, 3} and {5, 7, 6}, the side {2,
        // 6, 3} and {6, 7, 3}.
        faces.push_back({d + 2, farNext, d + l + 3});
        faces.push_back({l + 2, d + l + 3, nearNext});
        faces.push_back({d + l + 3, farNext, nearNext});
    }
    return buildGenerated(points, faces);
}

bool vz_IndexFaceSet::rebuildPrism(int d) {
    // Inverts the count 2d + 2: 14 vertices give 6 sides, an empty set gives -1. Fewer than 3
    // sides are refused without a report, although buildPrism accepts them.
    const int current = getVertexCount() / 2 - 1;
    if (current < 3) {
        return false;
    }
    if (!divisionAccepted("rebuildPrism", d, 0.0, 0.0)) {
        return false;
    }
    // With 6 sides these are vertex 8 for the far radius, 1 for the near radius and 7 for the
    // height, stored as a negative z.
    return buildPrism(d, getVertexPosition(current + 2).x, getVertexPosition(1).x,
                      -getVertexPosition(current + 1).z);
}

// Recomputes the ring from its angles instead of scaling it, so a ring collapsed to radius 0 can
// be opened again. The height is kept by reusing each vertex's z.
bool vz_IndexFaceSet::setPrismFarRadius(double radius) {
    const int d = getVertexCount() / 2 - 1;
    if (d < 1) {
        return false;
    }
    for (int l = 0; l < d; ++l) {
        const double z = getVertexPosition(d + l + 2).z;
        moveVertex(d + l + 2, onCircle(radius, 2.0 * kPi * l / d, z), 0);
    }
    return true;
}

bool vz_IndexFaceSet::setPrismNearRadius(double radius) {
    const int d = getVertexCount() / 2 - 1;
    if (d < 1) {
        return false;
    }
    for (int l = 0; l < d; ++l) {
        moveVertex(l + 1, onCircle(radius, 2.0 * kPi * l / d, 0.0), 0);
    }
    return true;
}

bool vz_IndexFaceSet::setPrismHeight(double height) {
    const int d = getVertexCount() / 2 - 1;
    if (d < 1) {
        return false;
    }
    // Covers the far centre and the far ring, vertices 7 to 13 for 6 sides; the near end stays at
    // z = 0.
    for (int v = d + 1; v <= 2 * d + 1; ++v) {
        const vz_Vector p = getVertexPosition(v);
        moveVertex(v, p.x, p.y, -height, 0);
    }
    return true;
}

// --- cone -----------------------------------------------------------------------

bool vz_IndexFaceSet::buildCone(int d, double radius, double height) {
    if (!divisionAccepted("buildCone", d, d + 2.0, 2.0 * d)) {
        return false;
    }
    std::vector<vz_Vector> points;
    points.reserve(static_cast<std::size_t>(d) + 2);
    points.emplace_back(0.0, 0.0, 0.0);
    points.emplace_back(0.0, 0.0, -height);
    for (int j = 0; j < d; ++j) {
        points.push_back(onCircle(radius, 2.0 * kPi * j / d, 0.0));
    }
    std::vector<std::vector<int>> faces;
    faces.reserve(static_cast<std::size_t>(2 * d));
    for (int j = 0; j < d; ++j) {
        const int next = j == d - 1 ? 3 : j + 4;
        faces.push_back({1, j + 3, next});
        faces.push_back({2, next, j + 3});
    }
    return buildGenerated(points, faces);
}

bool vz_IndexFaceSet::rebuildCone(int d) {
    if (!divisionAccepted("rebuildCone", d, 0.0, 0.0)) {
        return false;
    }
    return buildCone(d, getVertexPosition(2).x, -getVertexPosition(1).z);
}

// The rim is everything after the base centre and apex, hence the count less 2. Its points are
// placed anew by angle, so the old radius does not matter.
bool vz_IndexFaceSet::resizeCone(double radius) {
    const int d = getVertexCount() - 2;
    if (d < 1) {
        return false;
    }
    for (int j = 0; j < d; ++j) {
        moveVertex(j + 2, onCircle(radius, 2.0 * kPi * j / d, 0.0), 0);
    }
    return true;
}

// The apex is the one vertex that carries the height, so the base needs no change.
bool vz_IndexFaceSet::setConeHeight(double height) {
    return moveVertex(1, 0.0, 0.0, -height, 0);
}
