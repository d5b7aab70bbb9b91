// SPDX-License-Identifier: MIT
#include <vz/render/vz_Plane.h>

#include <cmath>

#include <vz/math/vz_Matrix.h>
#include <vz/math/vz_Tolerance.h>

namespace {

// A unit normal with |z| above this is taken as the z axis itself: the
// general axis construction below would lose precision there.
constexpr double kNormalAlongZ = 0.99999999;

}  // namespace

bool vz_Plane::defineByNormal(const vz_Vector& newOrigin, const vz_Vector& n) {
    if (n.isNull()) return false;
    origin = newOrigin;
    normal = n;
    normal.unitize();
    // A normal tilted less than about 1.4e-4 radians from z is replaced by exactly +z or -z, so
    // the small tilt is dropped and not kept in the stored plane.
    if (std::fabs(normal.z) > kNormalAlongZ) {
        axisU = vz_Vector(1.0, 0.0, 0.0);
        if (normal.z > 0.0) {
            axisV = vz_Vector(0.0, 1.0, 0.0);
            normal = vz_Vector(0.0, 0.0, 1.0);
        } else {
            // V flips along with the normal so that axisU x axisV still equals it: x cross -y is
            // -z.
            axisV = vz_Vector(0.0, -1.0, 0.0);
            normal = vz_Vector(0.0, 0.0, -1.0);
        }
    } else {
        // normal x (normal + z) = normal x z: horizontal and never null here.
        const vz_Vector t(normal.x, normal.y, normal.z + 1.0);
        // For a normal of (1, 0, 0), t is (1, 0, 1), which gives U = (0, -1, 0) and V = (0, 0,
        // -1), and U x V is the normal again.
        axisU = cross(normal, t);
        axisU.unitize();
        axisV = cross(normal, axisU);
        axisV.unitize();
    }
    originDistanceValid = false;
    return true;
}

bool vz_Plane::defineByPoints(const vz_Vector& p0, const vz_Vector& p1, const vz_Vector& p2) {
    vz_Vector u = p1 - p0;
    vz_Vector v = p2 - p0;
    // This runs before any member is written, so a refusal keeps the old plane. The edges are not
    // yet unit length, so tiny triangles fail as well as thin ones: perpendicular edges of 0.01
    // give only 1e-8.
    if (cross(u, v).lengthSq() < kScaleTolerance) return false;
    u.unitize();
    v.unitize();
    origin = p0;
    axisU = u;
    axisV = v;
    // The unit edges may meet at any angle, so their cross product has the sine of that angle as
    // its length (0.5 at 30 degrees) and must be made unit.
    normal = cross(u, v);
    normal.unitize();
    originDistanceValid = false;
    return true;
}

bool vz_Plane::defineByAxes(const vz_Vector& newOrigin, const vz_Vector& u, const vz_Vector& v) {
    if (cross(u, v).lengthSq() < kScaleTolerance) return false;
    origin = newOrigin;
    axisU = u;
    axisU.unitize();
    axisV = v.rejectFrom(axisU);
    axisV.unitize();
    normal = cross(axisU, axisV);
    originDistanceValid = false;
    return true;
}

void vz_Plane::updateOriginDistance() const {
    if (originDistanceValid) return;
    // Kept signed because lineParameter needs the side; distanceFromOrigin drops the sign itself.
    originDistance = dot(normal, origin);
    originDistanceValid = true;
}

double vz_Plane::distanceFromOrigin() const {
    updateOriginDistance();
    return std::fabs(originDistance);
}

double vz_Plane::distanceTo(const vz_Vector& point) const {
    return std::fabs(dot(normal, point - origin));
}

vz_Vector vz_Plane::pointAt(double a, double b) const { return origin + a * axisU + b * axisV; }

bool vz_Plane::isParallelToVector(const vz_Vector& v) const {
    return std::fabs(dot(normal, v)) < kScaleTolerance;
}

bool vz_Plane::isParallelToPlane(const vz_Plane& other) const {
    return cross(normal, other.normal).lengthSq() < kScaleTolerance;
}

bool vz_Plane::isPerpendicularTo(const vz_Plane& other) const {
    return std::fabs(dot(normal, other.normal)) < kScaleTolerance;
}

bool vz_Plane::lineParameter(const vz_Vector& p0, const vz_Vector& p1, double* t) const {
    const vz_Vector d = p1 - p0;
    // d keeps its length, so a line also counts as parallel when p0 and p1 differ in height over
    // the plane by less than the tolerance, however steep it is.
    if (isParallelToVector(d)) return false;
    updateOriginDistance();
    // Solves normal . (p0 + t * d) = originDistance. For the plane z = 0 with p0 at z = 2 and p1
    // at z = 1, t = (0 - 2) / -1 = 2.
    if (t != nullptr) *t = (originDistance - dot(normal, p0)) / dot(normal, d);
    return true;
}

bool vz_Plane::intersectLine(const vz_Vector& p0, const vz_Vector& p1, vz_Vector* out) const {
    double t = 0.0;
    if (!lineParameter(p0, p1, &t)) return false;
    if (out != nullptr) *out = p0 * (1.0 - t) + p1 * t;
    return true;
}

bool vz_Plane::intersectLineUV(const vz_Vector& p0, const vz_Vector& p1, vz_Vector* out,
                               double* t, double* a, double* b) const {
    // Reversed from lineParameter's d, so that the t term stands on the left of the equation with
    // a plus sign.
    const vz_Vector d = p0 - p1;
    if (isParallelToVector(d)) return false;
    // Solve a * axisU + b * axisV + t * d = p0 - origin.
    vz_Matrix m;
    // A full solve is needed because defineByPoints can leave the axes skewed, and plain dot
    // products with them would then give wrong a and b.
    m.setCol(0, axisU);
    m.setCol(1, axisV);
    m.setCol(2, d);
    if (!m.invert()) return false;
    vz_Vector solution = p0 - origin;
    solution *= m;
    if (out != nullptr) *out = p0 * (1.0 - solution.z) + p1 * solution.z;
    if (t != nullptr) *t = solution.z;
    if (a != nullptr) *a = solution.x;
    if (b != nullptr) *b = solution.y;
    return true;
}

bool vz_Plane::lineUV(const vz_Vector& p0, const vz_Vector& p1, double* a, double* b) const {
    return intersectLineUV(p0, p1, nullptr, nullptr, a, b);
}
