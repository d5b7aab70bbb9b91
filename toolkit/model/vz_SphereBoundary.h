// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Vector.h>

// A bounding sphere moving from a start centre to an end centre, for contact
// tests between moving objects. The swept tests treat the start as time 0 and
// the end as time 1.
class VZ_EXPORT vz_SphereBoundary {
public:
    // A sphere of radius 0 at the origin that does not move.
    vz_SphereBoundary() = default;
    // Nothing to release.
    virtual ~vz_SphereBoundary() = default;

    // A radius below -kScaleTolerance becomes 0; anything else is kept.
    void setRadius(double r);
    double getRadius() const { return radius; }
    // The centres at the start (time 0) and at the end (time 1) of the motion.
    void setStartCenter(const vz_Vector& v) { startCenter = v; }
    void setEndCenter(const vz_Vector& v) { endCenter = v; }
    vz_Vector getStartCenter() const { return startCenter; }
    vz_Vector getEndCenter() const { return endCenter; }

    // The spheres at their start centres touch or overlap.
    bool overlaps(const vz_SphereBoundary& other) const;
    // The spheres come within touching distance anywhere on the infinite line
    // of their relative motion, not only between start and end. Without
    // relative motion only the start counts.
    bool sweptOverlaps(const vz_SphereBoundary& other) const;
    // The earlier time at which the spheres touch (0 at the start, 1 at the
    // end; it may lie outside 0..1). 0 without relative motion. For spheres
    // that never touch, the time of closest approach.
    double sweptContactTime(const vz_SphereBoundary& other) const;

private:
    double radius = 0.0;
    vz_Vector startCenter;
    vz_Vector endCenter;
};
