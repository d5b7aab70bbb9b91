// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Vector.h>

class vz_Solid;

// Surface area, volume, centroid and inertia tensor of a closed body of unit
// density, by the divergence theorem over its boundary triangles: each
// triangle spans a signed tetrahedron with a reference point, and the body's
// integrals are the sums of the tetrahedra's.
//
// The inertia tensor is taken about the centroid in the tensor convention
// (angular momentum = J * angular velocity):
//   J_xx = integral of (y^2 + z^2),  J_xy = -integral of (x * y),  and so on,
// with coordinates measured from the centroid. Multiply by the density for a
// body of another density.
//
// A failed computation reports (class vz_MassProperties, method compute) and
// leaves every value at zero:
//   1 "Open Solid."          the solid is empty, has a filler face closing an
//                            open surface, or fails its integrity check;
//   2 "Tessellation Error."  a face could not be tessellated (its own report
//                            comes first);
//   3 "Index Error."         a triangle corner outside the positions;
//   4 "Empty Volume."        the boundary encloses no volume, or a negative
//                            one (turned inside out): the centroid and the
//                            tensor are undefined.
class VZ_EXPORT vz_MassProperties {
public:
    // Every face of the solid tessellated (vz_SolidTessellation); the solid
    // must be closed (vz_Solid::isClosed) and pass its integrity check.
    bool compute(const vz_Solid& solid);
    // A closed triangle mesh, triangles counter-clockwise seen from outside:
    // three indices into positions per triangle. Closedness is the caller's
    // promise (a solid gives it); only the indices are checked.
    bool compute(const std::vector<vz_Vector>& positions, const std::vector<int>& triangles);

    // Volume alone (no report): the signed sum of the tetrahedra, negative for
    // a mesh turned inside out; indices are not checked.
    static double meshVolume(const std::vector<vz_Vector>& positions,
                             const std::vector<int>& triangles);

    // Results of the last compute, in the units of the input coordinates:
    // surface area, volume and centroid. All zero after a failed compute.
    double getArea() const { return area; }
    double getVolume() const { return volume; }
    const vz_Vector& getCentroid() const { return centroid; }
    // Row and column 0 to 2 (x, y, z); 0 outside.
    double getInertia(int row, int column) const;
    // The eigenvalues of the inertia tensor (the moments about the principal
    // axes through the centroid), ascending, i = 0 ... 2; 0 outside.
    double getPrincipalMoment(int i) const;
    // The unit principal axis of moment i (0 ... 2); the three form a
    // right-handed frame (axis 2 = axis 0 x axis 1). (0, 0, 0) outside. Where
    // moments are equal the axes among them are any orthonormal choice.
    vz_Vector getPrincipalAxis(int i) const;

private:
    // The integrals over the boundary, summed about a reference point; the
    // computations fill one and finish with it.
    struct Sums {
        vz_Vector reference;
        double area = 0.0;
        double volume = 0.0;           // 6 x the volume
        double first[3] = {0, 0, 0};   // 24 x the first moments
        double second[6] = {0, 0, 0, 0, 0, 0};  // 120 x xx, yy, zz, xy, yz, zx
        void add(const vz_Vector& a, const vz_Vector& b, const vz_Vector& c);
    };

    void clear();
    bool finish(const Sums& sums);

    double area = 0.0;
    double volume = 0.0;
    vz_Vector centroid;
    double inertia[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double moments[3] = {0, 0, 0};
    vz_Vector axes[3];  // filled with moments by finish()
};
