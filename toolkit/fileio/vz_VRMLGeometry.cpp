// SPDX-License-Identifier: MIT
#include <vz/fileio/vz_VRMLGeometry.h>

#include <cmath>
#include <cstddef>

namespace vz_modelread {
namespace {

// Turns shape parameters into polygon faces and appends them to a PrimitiveMesh the caller owns.
// The public functions first place points, singly or as rings, and then name them by index in
// faces, so a point must be added before a face can use it. Indices start from the current size of
// out.positions, so a mesh that already holds faces can take more. The height grid and the
// extrusion check their input before adding anything and report false; the other shapes have no
// failure result.
constexpr double kPi = 3.14159265358979323846;

int addPoint(PrimitiveMesh& out, double x, double y, double z) {
    out.positions.emplace_back(x, y, z);
    return static_cast<int>(out.positions.size()) - 1;
}

// Sizes and corners go into separate lists, so a face is found only by summing the sizes before
// it; the two lists must grow together.
void addFace(PrimitiveMesh& out, std::initializer_list<int> corners) {
    out.corners.insert(out.corners.end(), corners.begin(), corners.end());
    out.faceSizes.push_back(static_cast<int>(corners.size()));
}

// A ring of kRoundSegments points of the given radius at height y; the
// first point lies on +Z and the ring turns from +Z towards +X.
int addRing(PrimitiveMesh& out, double radius, double y) {
    // The ring's points are contiguous, so callers address point k as first + k. With 24 segments,
    // k = 6 gives a = pi/2 and the point (radius, y, 0).
    const int first = static_cast<int>(out.positions.size());
    for (int k = 0; k < kRoundSegments; ++k) {
        const double a = 2.0 * kPi * k / kRoundSegments;
        addPoint(out, radius * std::sin(a), y, radius * std::cos(a));
    }
    return first;
}

// A disc over a ring, seen from +Y (up) or -Y.
void addDisc(PrimitiveMesh& out, int ring, bool up) {
    for (int k = 0; k < kRoundSegments; ++k) {
        // Ring order is counter-clockwise seen from above, so a disc facing down takes the points
        // backwards: 23, 22, ... 0.
        out.corners.push_back(ring + (up ? k : kRoundSegments - 1 - k));
    }
    out.faceSizes.push_back(kRoundSegments);
}

// Rodrigues' rotation by axisAngle[3] radians. Turning (0, 0, 1) by pi/2 about (0, 1, 0) gives (1,
// 0, 0). An axis that cannot be made a unit vector leaves v unturned.
vz_Vector rotate(const vz_Vector& v, const double* axisAngle) {
    vz_Vector axis(axisAngle[0], axisAngle[1], axisAngle[2]);
    if (!axis.unitize()) return v;
    const double c = std::cos(axisAngle[3]), s = std::sin(axisAngle[3]);
    return v * c + cross(axis, v) * s + axis * (dot(axis, v) * (1 - c));
}

}  // namespace

void boxFaces(double sx, double sy, double sz, PrimitiveMesh& out) {
    const int b = static_cast<int>(out.positions.size());
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary
        // 101) is +x, -y, +z; the face lists below rely on this numbering.
        addPoint(out, (i & 1 ? 0.5 : -0.5) * sx, (i & 2 ? 0.5 : -0.5) * sy, (i & 4 ? 0.5 : -0.5) * sz);
    }
    addFace(out, {b + 4, b + 5, b + 7, b + 6});  // +Z
    addFace(out, {b + 1, b + 0, b + 2, b + 3});  // -Z
    addFace(out, {b + 5, b + 1, b + 3, b + 7});  // +X
    addFace(out, {b + 0, b + 4, b + 6, b + 2});  // -X
    addFace(out, {b + 6, b + 7, b + 3, b + 2});  // +Y
    addFace(out, {b + 0, b + 1, b + 5, b + 4});  // -Y
}

void sphereFaces(double radius, PrimitiveMesh& out) {
    const int top = addPoint(out, 0, radius, 0);
    std::vector<int> rings;
    // The poles are single points, so only the 11 inner circles become rings. In an empty mesh the
    // top is point 0, the rings start at 1, 25, ... 241, and the bottom is 265.
    for (int band = 1; band < kSphereBands; ++band) {
        const double polar = kPi * band / kSphereBands;
        rings.push_back(addRing(out, radius * std::sin(polar), radius * std::cos(polar)));
    }
    const int bottom = addPoint(out, 0, -radius, 0);
    const int n = kRoundSegments;
    for (int k = 0; k < n; ++k) {
        // Wraps the last segment back to the ring's first point, so the seam shares points instead
        // of doubling them.
        const int k1 = (k + 1) % n;
        addFace(out, {top, rings.front() + k, rings.front() + k1});
        for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
            addFace(out, {rings[r] + k, rings[r + 1] + k, rings[r + 1] + k1, rings[r] + k1});
        }
        addFace(out, {rings.back() + k, bottom, rings.back() + k1});
    }
}

void cylinderFaces(double radius, double height, bool bottom, bool side, bool top,
                   PrimitiveMesh& out) {
    // Both rings are added whichever parts are wanted; with a part switched off, its points may
    // stay in the mesh without a face.
    const int low = addRing(out, radius, -height / 2);
    const int high = addRing(out, radius, height / 2);
    const int n = kRoundSegments;
    if (side) {
        for (int k = 0; k < n; ++k) {
            const int k1 = (k + 1) % n;
            addFace(out, {low + k, low + k1, high + k1, high + k});
        }
    }
    if (top) addDisc(out, high, true);
    if (bottom) addDisc(out, low, false);
}

void coneFaces(double bottomRadius, double height, bool bottom, bool side, PrimitiveMesh& out) {
    const int low = addRing(out, bottomRadius, -height / 2);
    const int n = kRoundSegments;
    if (side) {
        // One apex point per side face, as each face has its own normal there.
        for (int k = 0; k < n; ++k) {
            const int apex = addPoint(out, 0, height / 2, 0);
            addFace(out, {low + k, low + (k + 1) % n, apex});
        }
    }
    if (bottom) addDisc(out, low, false);
}

bool elevationGridFaces(int xDimension, int zDimension, double xSpacing, double zSpacing,
                        const std::vector<double>& heights, PrimitiveMesh& out) {
    if (xDimension < 2 || zDimension < 2) return false;
    const std::size_t points = static_cast<std::size_t>(xDimension) * static_cast<std::size_t>(zDimension);
    // Surplus heights are ignored; only the first xDimension * zDimension are read.
    if (heights.size() < points) return false;
    const int b = static_cast<int>(out.positions.size());
    for (int j = 0; j < zDimension; ++j) {
        for (int i = 0; i < xDimension; ++i) {
            addPoint(out, i * xSpacing, heights[static_cast<std::size_t>(i + j * xDimension)], j * zSpacing);
        }
    }
    for (int j = 0; j + 1 < zDimension; ++j) {
        for (int i = 0; i + 1 < xDimension; ++i) {
            // In a 3 x 2 grid with b = 0 the cells become {0, 3, 4, 1} and {1, 4, 5, 2},
            // counter-clockwise seen from +Y.
            const int a = b + i + j * xDimension;
            addFace(out, {a, a + xDimension, a + xDimension + 1, a + 1});
        }
    }
    return true;
}

bool extrusionFaces(const std::vector<double>& crossSection, const std::vector<double>& spine,
                    const std::vector<double>& scale, const std::vector<double>& orientation,
                    bool beginCap, bool endCap, PrimitiveMesh& out) {
    const std::size_t nc = crossSection.size() / 2;
    const std::size_t ns = spine.size() / 3;
    if (nc < 2 || ns < 2) return false;
    std::vector<vz_Vector> sp;
    for (std::size_t i = 0; i < ns; ++i) sp.emplace_back(spine[3 * i], spine[3 * i + 1], spine[3 * i + 2]);
    const bool closedSpine = (sp.front() - sp.back()).isNull();
    const bool closedSection = std::fabs(crossSection[0] - crossSection[2 * nc - 2]) < 1e-12 &&
                               std::fabs(crossSection[1] - crossSection[2 * nc - 1]) < 1e-12;

    // The spine-aligned frame of each spine point: Y along the spine, Z
    // normal to the plane of the spine's turn, X = Y x Z.
    std::vector<vz_Vector> ys(ns), zs(ns);
    for (std::size_t i = 0; i < ns; ++i) {
        vz_Vector y, z;
        if (i == 0 || i == ns - 1) {
            // On a closed spine the first and last points coincide, so both ends look across the
            // seam to sp[1] and sp[ns - 2] and get the same raw frame.
            if (closedSpine) {
                y = sp[1] - sp[ns - 2];
                z = cross(sp[1] - sp[0], sp[ns - 2] - sp[0]);
            } else {
                y = i == 0 ? sp[1] - sp[0] : sp[ns - 1] - sp[ns - 2];
                if (ns > 2) {
                    // An open end has a neighbour on one side only, so it borrows the turn at the
                    // nearest inner point.
                    const std::size_t m = i == 0 ? 1 : ns - 2;
                    z = cross(sp[m + 1] - sp[m], sp[m - 1] - sp[m]);
                }
            }
        } else {
            y = sp[i + 1] - sp[i - 1];
            z = cross(sp[i + 1] - sp[i], sp[i - 1] - sp[i]);
        }
        y.unitize();
        z.unitize();
        ys[i] = y;
        zs[i] = z;
    }
    // Collinear points take the previous point's Z (the next one's at the
    // start); a wholly straight spine turns (0, 0, 1) as (0, 1, 0) turns to Y.
    std::size_t firstZ = ns;
    for (std::size_t i = 0; i < ns; ++i) {
        if (!zs[i].isNull()) {
            firstZ = i;
            break;
        }
    }
    // No point of the spine turns, so there is no plane to take Z from. For a spine along +Z, the
    // axis is (1, 0, 0), the angle pi/2, and Z becomes (0, -1, 0). A spine straight down has a
    // null axis and takes (0, 0, -1), which keeps X at (1, 0, 0).
    if (firstZ == ns) {
        for (std::size_t i = 0; i < ns; ++i) {
            vz_Vector y = ys[i].isNull() ? vz_Vector(0, 1, 0) : ys[i];
            const vz_Vector up(0, 1, 0);
            vz_Vector axis = cross(up, y);
            const double angle = std::atan2(axis.length(), dot(up, y));
            const double aa[4] = {axis.x, axis.y, axis.z, angle};
            zs[i] = axis.isNull() ? (dot(up, y) < 0 ? vz_Vector(0, 0, -1) : vz_Vector(0, 0, 1))
                                  : rotate(vz_Vector(0, 0, 1), aa);
            ys[i] = y;
        }
    } else {
        for (std::size_t i = 0; i < firstZ; ++i) zs[i] = zs[firstZ];
        // Runs forwards, as each Z is compared with the already settled one before it. Flipping a
        // Z that points the other way keeps the section from turning over where the spine bends
        // back.
        for (std::size_t i = firstZ + 1; i < ns; ++i) {
            if (zs[i].isNull()) zs[i] = zs[i - 1];
            else if (dot(zs[i], zs[i - 1]) < 0) zs[i] = -zs[i];
        }
    }

    const int b = static_cast<int>(out.positions.size());
    for (std::size_t i = 0; i < ns; ++i) {
        // A list too short for one entry per spine point falls back to its first entry for all of
        // them.
        const std::size_t si = scale.size() >= 2 * ns ? i : 0;
        const std::size_t oi = orientation.size() >= 4 * ns ? i : 0;
        const double sx = scale.size() >= 2 ? scale[2 * si] : 1.0;
        const double sz = scale.size() >= 2 ? scale[2 * si + 1] : 1.0;
        const double none[4] = {0, 0, 1, 0};
        const double* turn = orientation.size() >= 4 ? &orientation[4 * oi] : none;
        const vz_Vector x = cross(ys[i], zs[i]);
        for (std::size_t k = 0; k < nc; ++k) {
            // Scale comes first, then the orientation turn, both in the section's own plane
            // coordinates; the next line carries the result into the spine's frame.
            const vz_Vector local = rotate(vz_Vector(crossSection[2 * k] * sx, 0, crossSection[2 * k + 1] * sz), turn);
            const vz_Vector p = sp[i] + x * local.x + ys[i] * local.y + zs[i] * local.z;
            addPoint(out, p.x, p.y, p.z);
        }
    }
    const int n = static_cast<int>(nc);
    for (std::size_t i = 0; i + 1 < ns; ++i) {
        const int r0 = b + static_cast<int>(i) * n, r1 = r0 + n;
        for (int k = 0; k + 1 < n; ++k) addFace(out, {r0 + k, r0 + k + 1, r1 + k + 1, r1 + k});
    }
    // A closed section repeats its first point at the end, which a cap must not. The square of
    // five points gives four side faces per spine step and caps of four corners.
    const int capCorners = closedSection ? n - 1 : n;
    if (capCorners >= 3) {
        if (beginCap) {
            for (int k = capCorners - 1; k >= 0; --k) out.corners.push_back(b + k);
            out.faceSizes.push_back(capCorners);
        }
        if (endCap) {
            const int last = b + static_cast<int>(ns - 1) * n;
            for (int k = 0; k < capCorners; ++k) out.corners.push_back(last + k);
            out.faceSizes.push_back(capCorners);
        }
    }
    return true;
}

}  // namespace vz_modelread
