// SPDX-License-Identifier: MIT
#include <vz/model/vz_SphereBoundary.h>

#include <cmath>

#include <vz/math/vz_Tolerance.h>

namespace {

// Offset at the start (d) and relative motion from start to end (v) of other
// as seen from self, and the squared touching distance.
struct RelativeMotion {
    vz_Vector d;
    vz_Vector v;
    double reachSq;
};

RelativeMotion relativeMotion(const vz_SphereBoundary& self, const vz_SphereBoundary& other) {
    const vz_Vector d = other.getStartCenter() - self.getStartCenter();
    const vz_Vector v = (other.getEndCenter() - self.getEndCenter()) - d;
    const double reach = self.getRadius() + other.getRadius();
    return {d, v, reach * reach};
}

}  // namespace

void vz_SphereBoundary::setRadius(double r) { radius = r < -kScaleTolerance ? 0.0 : r; }

bool vz_SphereBoundary::overlaps(const vz_SphereBoundary& other) const {
    const double reach = radius + other.radius;
    return reach * reach >= (startCenter - other.startCenter).lengthSq();
}

bool vz_SphereBoundary::sweptOverlaps(const vz_SphereBoundary& other) const {
    const RelativeMotion m = relativeMotion(*this, other);
    if (m.reachSq >= m.d.lengthSq()) return true;
    const double vSq = m.v.lengthSq();
    if (vSq < kScaleTolerance) return false;
    const double dv = dot(m.d, m.v);
    const double closestSq = m.d.lengthSq() - dv * dv / vSq;
    return m.reachSq >= closestSq;
}

double vz_SphereBoundary::sweptContactTime(const vz_SphereBoundary& other) const {
    const RelativeMotion m = relativeMotion(*this, other);
    const double vSq = m.v.lengthSq();
    if (vSq < kScaleTolerance) return 0.0;
    const double dv = dot(m.d, m.v);
    const double discriminant = dv * dv - (m.d.lengthSq() - m.reachSq) * vSq;
    // |d + t v|^2 = R^2 has no root when the paths never come that close;
    // the closest approach is then the most useful answer, and not a NaN.
    if (discriminant < 0.0) return -dv / vSq;
    return (-dv - std::sqrt(discriminant)) / vSq;
}
