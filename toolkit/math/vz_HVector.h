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
    double w = 1.0;

    vz_HVector() = default;  // (0, 0, 0, 1)
    vz_HVector(const vz_Vector& v, double nw) : vz_Vector(v.x, v.y, v.z), w(nw) {}
    vz_HVector(double nx, double ny, double nz, double nw) : vz_Vector(nx, ny, nz), w(nw) {}
    vz_HVector(const vz_HVector&) = default;
    ~vz_HVector() override = default;

    vz_HVector& operator=(const vz_HVector&) = default;
    vz_HVector& operator=(const vz_Vector& v);  // w becomes 1

    void set(double nx, double ny, double nz) override;  // w becomes 1
    void set(double nx, double ny, double nz, double nw);
    void set(const vz_Vector& v, double nw);
    void set(const vz_Vector& v);  // w becomes 1
    void setW(double nw) { w = nw; }
    void markAsPoint() { w = 1.0; }
    void markAsDirection() { w = 0.0; }
    vz_Vector getXYZ() const { return vz_Vector(x, y, z); }
    void clear() override;  // (0, 0, 0, 1)

    void Print(std::string tag) const override;
    void Print() const override;
};

// x, y, z equal by the vz_Vector rule and w within kEqualityTolerance.
VZ_EXPORT bool operator==(const vz_HVector& a, const vz_HVector& b);
VZ_EXPORT bool operator!=(const vz_HVector& a, const vz_HVector& b);
// Four-component dot product.
VZ_EXPORT double dot(const vz_HVector& a, const vz_HVector& b);
