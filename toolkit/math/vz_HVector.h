// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Vector.h>

// Homogeneous 4-vector: w = 1 marks a point (translations apply), w = 0 a
// direction (they do not). The inherited vz_Vector operations act on x, y, z
// only and leave w alone.
class VZ_EXPORT vz_HVector : public vz_Vector {
public:
    // Homogeneous weight: 1 for a point, 0 for a direction.
    double w = 1.0;

    vz_HVector() = default;  // (0, 0, 0, 1)
    // x, y, z with the given weight w.
    vz_HVector(const vz_Vector& v, double nw) : vz_Vector(v.x, v.y, v.z), w(nw) {}
    vz_HVector(double nx, double ny, double nz, double nw) : vz_Vector(nx, ny, nz), w(nw) {}
    // Copies all four components.
    vz_HVector(const vz_HVector&) = default;
    // Virtual through vz_Vector; nothing to release.
    ~vz_HVector() override = default;

    // Assigns all four components, or a plain vector's three with w = 1.
    vz_HVector& operator=(const vz_HVector&) = default;
    vz_HVector& operator=(const vz_Vector& v);  // w becomes 1

    void set(double nx, double ny, double nz) override;  // w becomes 1
    // Sets x, y, z and w.
    void set(double nx, double ny, double nz, double nw);
    void set(const vz_Vector& v, double nw);
    void set(const vz_Vector& v);  // w becomes 1
    // Sets the weight alone.
    void setW(double nw) { w = nw; }
    // Makes the vector a point (w = 1), which translations move.
    void markAsPoint() { w = 1.0; }
    // Makes the vector a direction (w = 0), which translations leave alone.
    void markAsDirection() { w = 0.0; }
    // x, y, z without the weight and without dividing by it.
    vz_Vector getXYZ() const { return vz_Vector(x, y, z); }
    // Resets to the origin as a point.
    void clear() override;  // (0, 0, 0, 1)

    // Message-only reports through the error channel: x, y, z and w, with the
    // tag in brackets when given.
    void Print(std::string tag) const override;
    void Print() const override;
};

// x, y, z equal by the vz_Vector rule and w within kEqualityTolerance.
VZ_EXPORT bool operator==(const vz_HVector& a, const vz_HVector& b);
// Not equal by the rule of operator==.
VZ_EXPORT bool operator!=(const vz_HVector& a, const vz_HVector& b);
// Four-component dot product.
VZ_EXPORT double dot(const vz_HVector& a, const vz_HVector& b);
