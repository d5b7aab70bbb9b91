// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/base/vz_BaseObject.h>
#include <vz/math/vz_Vector.h>

// An infinite plane: a base point, two unit in-plane axes and the unit
// normal along axisU x axisV. The view queries intersect view lines with it.
// A definition either redefines the plane completely or, refused on
// degenerate input, leaves it as it was.
class VZ_EXPORT vz_Plane : public vz_BaseObject {
public:
    // The plane z = 0 through the coordinate origin: axes x and y, normal +z.
    vz_Plane() : vz_BaseObject(VZ_PLANE) {}
    // Plain value copies (the distance cache included).
    vz_Plane(const vz_Plane&) = default;
    vz_Plane& operator=(const vz_Plane&) = default;
    virtual ~vz_Plane() = default;

    // Through origin with the given normal (any length, made unit); the axes
    // are chosen perpendicular to it. False for a null normal. A normal
    // along z gets the axes x and +-y.
    bool defineByNormal(const vz_Vector& origin, const vz_Vector& normal);
    // Through p0, p1, p2 with the axes along p1 - p0 and p2 - p0 (not
    // necessarily perpendicular). False for (nearly) collinear points.
    bool defineByPoints(const vz_Vector& p0, const vz_Vector& p1, const vz_Vector& p2);
    // Spanned by u and by v made perpendicular to u. False for (nearly)
    // parallel axes.
    bool defineByAxes(const vz_Vector& origin, const vz_Vector& u, const vz_Vector& v);

    // The base point and the unit axes and normal, in the coordinates the plane
    // was defined in (world coordinates for the view queries).
    vz_Vector getOrigin() const { return origin; }
    vz_Vector getAxisU() const { return axisU; }
    vz_Vector getAxisV() const { return axisV; }
    vz_Vector getPlaneNormal() const { return normal; }

    // Distance of the coordinate origin from the plane.
    double distanceFromOrigin() const;
    // Unsigned distance of a point from the plane.
    double distanceTo(const vz_Vector& point) const;
    // origin + a * axisU + b * axisV.
    vz_Vector pointAt(double a, double b) const;

    // Whether a direction lies in the plane, the planes are parallel (normals
    // along one line, either sense) or the planes are perpendicular. The
    // tolerance is kScaleTolerance on the dot or squared cross product of unit
    // normals with v as given, so v should be of unit length.
    bool isParallelToVector(const vz_Vector& v) const;
    bool isParallelToPlane(const vz_Plane& other) const;
    bool isPerpendicularTo(const vz_Plane& other) const;

    // The crossings of the unbounded line through p0 and p1, where t = 0 at
    // p0 and 1 at p1, and (a, b) are plane coordinates along axisU and axisV
    // from the origin. All are false, with the outputs unwritten, for a line
    // parallel to the plane (or lying in it). A null output is skipped.
    // lineParameter gives t alone, intersectLine the crossing point,
    // intersectLineUV the point, t and (a, b) at once, lineUV (a, b) alone.
    bool lineParameter(const vz_Vector& p0, const vz_Vector& p1, double* t) const;
    bool intersectLine(const vz_Vector& p0, const vz_Vector& p1, vz_Vector* out) const;
    bool intersectLineUV(const vz_Vector& p0, const vz_Vector& p1, vz_Vector* out, double* t,
                         double* a, double* b) const;
    bool lineUV(const vz_Vector& p0, const vz_Vector& p1, double* a, double* b) const;

private:
    void updateOriginDistance() const;

    vz_Vector origin{0.0, 0.0, 0.0};
    vz_Vector axisU{1.0, 0.0, 0.0};
    vz_Vector axisV{0.0, 1.0, 0.0};
    vz_Vector normal{0.0, 0.0, 1.0};
    // A cache of normal . origin, filled by the first query that needs it, so
    // the queries stay usable on a const plane.
    mutable double originDistance = 0.0;
    mutable bool originDistanceValid = false;
};
