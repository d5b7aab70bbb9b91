// SPDX-License-Identifier: MIT
#pragma once

// Curves the curve tests share, and a comparison of representations.

#include <cmath>
#include <vector>

#include <vz/curve/vz_Curve.h>

namespace curve_test {

// The quarter of the unit circle from (1, 0, 0) to (0, 1, 0) as a rational
// quadratic Bezier curve.
inline vz_Curve quarterCircle() {
    vz_Curve c;
    c.setNurbs(2, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, std::sqrt(0.5), 1}, {0, 0, 0, 1, 1, 1});
    return c;
}

// The whole circle of the radius around the origin in the XY plane: nine
// control points, four quadratic arcs, parameter 0 ... 4.
inline vz_Curve unitCircle(double radius) {
    const double s = std::sqrt(0.5);
    const double r = radius;
    vz_Curve c;
    c.setNurbs(2,
               {{r, 0, 0}, {r, r, 0}, {0, r, 0}, {-r, r, 0}, {-r, 0, 0}, {-r, -r, 0}, {0, -r, 0}, {r, -r, 0},
                {r, 0, 0}},
               {1, s, 1, s, 1, s, 1, s, 1}, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4});
    return c;
}

// Space curves with uneven knots (a repeated inner knot among them from
// degree 2 on).
inline std::vector<vz_Vector> wavyPoints(int count) {
    std::vector<vz_Vector> p;
    for (int i = 0; i < count; ++i)
        p.emplace_back(i, std::sin(1.7 * i) * 2.0, std::cos(0.9 * i) + 0.1 * i * i);
    return p;
}

inline std::vector<double> wavyKnots(int degree, int count) {
    std::vector<double> k(static_cast<std::size_t>(degree + 1), 0.0);
    const int inner = count - degree - 1;
    double v = 0.0;
    for (int i = 0; i < inner; ++i) {
        if (i != 2 || degree < 2) v += 0.5 + 0.37 * ((i * 7) % 5);  // the third inner knot repeats the second
        k.push_back(v);
    }
    k.insert(k.end(), static_cast<std::size_t>(degree + 1), v + 1.25);
    return k;
}

inline vz_Curve wavyBSpline(int degree, int count = 11) {
    vz_Curve c;
    c.setBSpline(degree, wavyPoints(count), wavyKnots(degree, count));
    return c;
}

inline vz_Curve wavyNurbs(int degree, int count = 11) {
    std::vector<double> w;
    for (int i = 0; i < count; ++i) w.push_back(0.5 + 0.3 * ((i * 3) % 7));
    vz_Curve c;
    c.setNurbs(degree, wavyPoints(count), w, wavyKnots(degree, count));
    return c;
}

inline bool sameRepresentation(const vz_Curve& a, const vz_Curve& b) {
    if (a.getDegree() != b.getDegree() || a.getKnots() != b.getKnots() ||
        a.getControlPointCount() != b.getControlPointCount())
        return false;
    for (int i = 0; i < a.getControlPointCount(); ++i) {
        const vz_Vector pa = a.getControlPoint(i), pb = b.getControlPoint(i);
        if (pa.x != pb.x || pa.y != pb.y || pa.z != pb.z || a.getWeight(i) != b.getWeight(i)) return false;
    }
    return true;
}

// Largest distance between the two curves at `samples` parameters spread
// over the domain of a (which b must share).
inline double largestGap(const vz_Curve& a, const vz_Curve& b, int samples = 200) {
    double worst = 0.0;
    for (int i = 0; i <= samples; ++i) {
        const double u = a.getStart() + (a.getEnd() - a.getStart()) * i / samples;
        worst = std::fmax(worst, (a.pointAt(u) - b.pointAt(u)).length());
    }
    return worst;
}

}  // namespace curve_test
