// SPDX-License-Identifier: MIT
// Evaluation against SISL, an independent spline library: points and first
// and second derivatives of polynomial and rational B-splines of degree 1 to
// 7 at many parameters, and at knots of every multiplicity.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "curve/CurveTestSupport.h"
#include <vz/curve/vz_Curve.h>

#ifdef VZ_HAVE_SISL
#include <sisl.h>

namespace {

// A SISL curve with the same knots and control points (homogeneous ones for
// a rational curve).
SISLCurve* toSisl(const vz_Curve& c) {
    std::vector<double> knots = c.getKnots();
    std::vector<double> coef;
    for (int i = 0; i < c.getControlPointCount(); ++i) {
        const vz_Vector p = c.getControlPoint(i);
        const double w = c.getWeight(i);
        if (c.isRational()) {
            coef.insert(coef.end(), {p.x * w, p.y * w, p.z * w, w});
        } else {
            coef.insert(coef.end(), {p.x, p.y, p.z});
        }
    }
    return newCurve(c.getControlPointCount(), c.getDegree() + 1, knots.data(), coef.data(),
                    c.isRational() ? 2 : 1, 3, 1);
}

}  // namespace

TEST(CurveSisl, PointsAndDerivativesAgreeWithSisl) {
    for (int degree = 1; degree <= 7; ++degree) {
        for (bool rational : {false, true}) {
            const vz_Curve c = rational ? curve_test::wavyNurbs(degree, 14) : curve_test::wavyBSpline(degree, 14);
            ASSERT_FALSE(c.isEmpty());
            ASSERT_EQ(c.isRational(), rational);
            SISLCurve* s = toSisl(c);
            ASSERT_NE(s, nullptr);
            int left = 0;
            for (int k = 0; k <= 300; ++k) {
                // Parameters in the open domain: at a knot SISL takes the
                // right-hand derivatives, as this curve does.
                const double u = c.getStart() + (c.getEnd() - c.getStart()) * (k + 0.5) / 301.5;
                double d[9];
                int status = 0;
                s1221(s, 2, u, &left, d, &status);
                ASSERT_GE(status, 0);
                vz_Vector p, d1, d2;
                ASSERT_TRUE(c.evaluate(u, &p, &d1, &d2));
                const double scale = 1.0 + p.length();
                EXPECT_NEAR((p - vz_Vector(d[0], d[1], d[2])).length() / scale, 0.0, 1e-13) << degree << " " << u;
                EXPECT_NEAR((d1 - vz_Vector(d[3], d[4], d[5])).length() / (1.0 + d1.length()), 0.0, 1e-12)
                    << degree << " " << u;
                if (degree >= 2) {
                    EXPECT_NEAR((d2 - vz_Vector(d[6], d[7], d[8])).length() / (1.0 + d2.length()), 0.0, 1e-11)
                        << degree << " " << u;
                }
            }
            freeCurve(s);
        }
    }
}

TEST(CurveSisl, KnotInsertionAgreesWithSisl) {
    // SISL inserts the same knot; both curves have the same new control points.
    const vz_Curve c = curve_test::wavyBSpline(4, 12);
    const double u = c.getStart() + 0.377 * (c.getEnd() - c.getStart());
    vz_Curve mine = c;
    ASSERT_TRUE(mine.insertKnot(u));
    SISLCurve* s = toSisl(c);
    SISLCurve* inserted = nullptr;
    int status = 0;
    double knot = u;
    s1018(s, &knot, 1, &inserted, &status);
    ASSERT_GE(status, 0);
    ASSERT_NE(inserted, nullptr);
    ASSERT_EQ(inserted->in, mine.getControlPointCount());
    for (int i = 0; i < inserted->in; ++i) {
        const vz_Vector p(inserted->ecoef[3 * i], inserted->ecoef[3 * i + 1], inserted->ecoef[3 * i + 2]);
        EXPECT_NEAR((p - mine.getControlPoint(i)).length(), 0.0, 1e-12) << i;
    }
    freeCurve(inserted);
    freeCurve(s);
}

namespace {

// Knots of a curve of the degree over [0, 4] whose inner knots 1, 2 and 3
// are repeated `multiplicity` times each (up to the degree: a corner).
std::vector<double> knotsWithMultiplicity(int degree, int multiplicity) {
    std::vector<double> k(static_cast<std::size_t>(degree + 1), 0.0);
    for (int knot = 1; knot <= 3; ++knot) k.insert(k.end(), static_cast<std::size_t>(multiplicity), knot);
    k.insert(k.end(), static_cast<std::size_t>(degree + 1), 4.0);
    return k;
}

}  // namespace

// At a knot the curve takes the piece that starts there (right-hand
// derivatives), as SISL's s1221 does, whatever the knot's multiplicity; at
// the end of the domain, the last piece.
TEST(CurveSisl, DerivativesAtKnotsOfEveryMultiplicityAgreeWithSisl) {
    for (int degree = 1; degree <= 5; ++degree) {
        for (int multiplicity = 1; multiplicity <= degree; ++multiplicity) {
            for (bool rational : {false, true}) {
                SCOPED_TRACE(testing::Message() << "degree " << degree << ", multiplicity " << multiplicity
                                                << (rational ? ", rational" : ""));
                const std::vector<double> knots = knotsWithMultiplicity(degree, multiplicity);
                const int count = static_cast<int>(knots.size()) - degree - 1;
                std::vector<double> weights;
                for (int i = 0; i < count; ++i) weights.push_back(rational ? 0.6 + 0.3 * (i % 3) : 1.0);
                vz_Curve c;
                ASSERT_TRUE(c.setNurbs(degree, curve_test::wavyPoints(count), weights, knots));
                SISLCurve* s = toSisl(c);
                ASSERT_NE(s, nullptr);
                int left = 0;
                for (double u : {0.0, 1.0, 2.0, 3.0, 4.0}) {
                    double d[9];
                    int status = 0;
                    s1221(s, 2, u, &left, d, &status);
                    ASSERT_GE(status, 0);
                    vz_Vector p, d1, d2;
                    ASSERT_TRUE(c.evaluate(u, &p, &d1, &d2));
                    EXPECT_NEAR((p - vz_Vector(d[0], d[1], d[2])).length() / (1.0 + p.length()), 0.0, 1e-13)
                        << "point at " << u;
                    EXPECT_NEAR((d1 - vz_Vector(d[3], d[4], d[5])).length() / (1.0 + d1.length()), 0.0, 1e-12)
                        << "first derivative at " << u;
                    if (degree >= 2) {
                        EXPECT_NEAR((d2 - vz_Vector(d[6], d[7], d[8])).length() / (1.0 + d2.length()), 0.0,
                                    1e-11)
                            << "second derivative at " << u;
                    }
                }
                freeCurve(s);
            }
        }
    }
}

// The corner of an L: a polyline of degree 1 turns at its inner knot, and
// the tangent there is that of the leg that starts at the corner.
TEST(CurveSisl, TangentAtTheCornerOfAnLIsThatOfTheLegLeavingIt) {
    vz_Curve c;
    ASSERT_TRUE(c.setBSpline(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 0, 1, 2, 2}));
    vz_Vector p, d1;
    ASSERT_TRUE(c.evaluate(1.0, &p, &d1));
    EXPECT_EQ(p, vz_Vector(1, 0, 0));
    EXPECT_EQ(d1, vz_Vector(0, 1, 0));
    EXPECT_EQ(c.tangentAt(1.0), vz_Vector(0, 1, 0));
    // SISL agrees.
    SISLCurve* s = toSisl(c);
    ASSERT_NE(s, nullptr);
    double d[6];
    int left = 0;
    int status = 0;
    s1221(s, 1, 1.0, &left, d, &status);
    ASSERT_GE(status, 0);
    EXPECT_EQ(vz_Vector(d[3], d[4], d[5]), vz_Vector(0, 1, 0));
    freeCurve(s);
    // At the end the last leg is the only one.
    EXPECT_EQ(c.tangentAt(2.0), vz_Vector(0, 1, 0));
    EXPECT_EQ(c.tangentAt(0.0), vz_Vector(1, 0, 0));
}

#else
TEST(CurveSisl, PointsAndDerivativesAgreeWithSisl) { GTEST_SKIP() << "SISL (libsisl-dev) not found"; }
TEST(CurveSisl, DerivativesAtKnotsOfEveryMultiplicityAgreeWithSisl) {
    GTEST_SKIP() << "SISL (libsisl-dev) not found";
}
TEST(CurveSisl, TangentAtTheCornerOfAnLIsThatOfTheLegLeavingIt) { GTEST_SKIP() << "SISL (libsisl-dev) not found"; }
#endif
