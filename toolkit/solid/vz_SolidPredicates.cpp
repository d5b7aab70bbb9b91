// SPDX-License-Identifier: MIT
#include <vz/solid/vz_SolidPredicates.h>

#include <cmath>
#include <vector>

namespace {

using Expansion = std::vector<double>;  // non-overlapping components, smallest first, no zeros

// a + b = x + y exactly, x the rounded sum.
void twoSum(double a, double b, double& x, double& y) {
    // bv and av are the parts of b and a that reached x, and y collects what each lost. With a = 1
    // and b = 2^-60, x is 1, bv is 0 and y is 2^-60. The operations must run as written:
    // simplified algebraically, y would always be 0.
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

// a * b = x + y exactly (the fused multiply-add gives the rounding error).
void twoProduct(double a, double b, double& x, double& y) {
    x = a * b;
    y = std::fma(a, b, -x);
}

// e + b, b a double.
Expansion grow(const Expansion& e, double b) {
    Expansion h;
    h.reserve(e.size() + 1);
    // q carries the running sum upwards while rounding errors drop out as finished components.
    // Adding 1 to {2^-60, 1} first emits 2^-60, then leaves q = 2, giving {2^-60, 2}.
    double q = b;
    for (double c : e) {
        double sum, err;
        twoSum(q, c, sum, err);
        // Skipping zeros keeps the last component nonzero, which signOf relies on; an empty
        // expansion means zero.
        if (err != 0.0) h.push_back(err);
        q = sum;
    }
    if (q != 0.0) h.push_back(q);
    return h;
}

Expansion add(const Expansion& a, const Expansion& b) {
    Expansion h = a;
    for (double c : b) h = grow(h, c);
    return h;
}

Expansion scale(const Expansion& e, double b) {
    Expansion h;
    for (double c : e) {
        double p, err;
        twoProduct(c, b, p, err);
        // The smaller part goes in first; a zero factor adds nothing, so h stays empty.
        h = grow(grow(h, err), p);
    }
    return h;
}

Expansion multiply(const Expansion& a, const Expansion& b) {
    Expansion h;
    for (double c : b) h = add(h, scale(a, c));
    return h;
}

Expansion negate(Expansion e) {
    for (double& c : e) c = -c;
    return e;
}

Expansion difference(double a, double b) {
    double x, y;
    twoSum(a, -b, x, y);
    Expansion e;
    // Equal coordinates give an empty expansion, others one or two components, error first.
    if (y != 0.0) e.push_back(y);
    if (x != 0.0) e.push_back(x);
    return e;
}

int signOf(const Expansion& e) {
    // The largest component decides: the others are smaller than its last bit.
    if (e.empty()) return 0;
    return e.back() > 0 ? 1 : (e.back() < 0 ? -1 : 0);
}

// The filter's relative error bound for orient3d, (7 + 56 eps) eps with eps = 2^-53.
constexpr double kOrient3dBound = 7.7715611723761027e-16;

}  // namespace

// Gives the sign of the determinant of a, b and c taken relative to d, 0 when the four points are
// coplanar. With d at the origin and a, b, c the unit points on x, y and z, det is 1 and so is the
// result.
int vz_SolidPredicates::orient3d(const vz_Vector& a, const vz_Vector& b, const vz_Vector& c, const vz_Vector& d) {
    const double adx = a.x - d.x, ady = a.y - d.y, adz = a.z - d.z;
    const double bdx = b.x - d.x, bdy = b.y - d.y, bdz = b.z - d.z;
    const double cdx = c.x - d.x, cdy = c.y - d.y, cdz = c.z - d.z;
    const double bc = bdx * cdy - cdx * bdy, ca = cdx * ady - adx * cdy, ab = adx * bdy - bdx * ady;
    const double det = adz * bc + bdz * ca + cdz * ab;
    // The determinant's terms with absolute values, so cancellation can't hide how large the
    // rounding errors may be.
    const double permanent = (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) * std::fabs(adz) +
                             (std::fabs(cdx * ady) + std::fabs(adx * cdy)) * std::fabs(bdz) +
                             (std::fabs(adx * bdy) + std::fabs(bdx * ady)) * std::fabs(cdz);
    // The comparison is strict, so a det of 0 always goes on to the exact path.
    if (std::isfinite(det) && std::fabs(det) > kOrient3dBound * permanent) return det > 0 ? 1 : -1;
    // Starts again from the coordinates, because adx and the others are already rounded.
    const Expansion ex = difference(a.x, d.x), ey = difference(a.y, d.y), ez = difference(a.z, d.z);
    const Expansion fx = difference(b.x, d.x), fy = difference(b.y, d.y), fz = difference(b.z, d.z);
    const Expansion gx = difference(c.x, d.x), gy = difference(c.y, d.y), gz = difference(c.z, d.z);
    // m1, m2 and m3 are bc, ca and ab without rounding.
    const Expansion m1 = add(multiply(fx, gy), negate(multiply(gx, fy)));
    const Expansion m2 = add(multiply(gx, ey), negate(multiply(ex, gy)));
    const Expansion m3 = add(multiply(ex, fy), negate(multiply(fx, ey)));
    return signOf(add(add(multiply(ez, m1), multiply(fz, m2)), multiply(gz, m3)));
}
