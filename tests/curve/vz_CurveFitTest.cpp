// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "curve/CurveTestSupport.h"
#include <vz/curve/vz_Curve.h>
#include "support/ErrorCapture.h"

namespace {

std::vector<vz_Vector> noisyHelix(int count) {
    std::vector<vz_Vector> p;
    for (int i = 0; i < count; ++i) {
        const double t = 0.1 * i;
        p.emplace_back(std::cos(t) + 0.01 * std::sin(37.0 * i), std::sin(t), 0.3 * t + 0.01 * std::cos(11.0 * i));
    }
    return p;
}

// The residual of a least-squares fit is orthogonal to every basis function
// it was free to use: sum over points of N_i(t_k) (Q_k - C(t_k)) = 0 for each
// inner control point i. The basis function of control point i is the curve
// whose control points are all zero but the i-th, which is (1, 0, 0).
TEST(CurveFit, ResidualIsOrthogonalToEveryFreeBasisFunction) {
    const std::vector<vz_Vector> q = noisyHelix(60);
    for (int degree : {2, 3, 5}) {
        vz_Curve c;
        ASSERT_TRUE(c.fitLeastSquares(q, degree, 12, VZ_CURVEPARAM_UNIFORM)) << degree;
        EXPECT_EQ(c.getDegree(), degree);
        ASSERT_EQ(c.getControlPointCount(), 12);
        EXPECT_TRUE(c.pointAt(0.0) == q.front());
        EXPECT_TRUE(c.pointAt(1.0) == q.back());
        for (int i = 1; i < 11; ++i) {
            vz_Curve basis;
            std::vector<vz_Vector> unit(12);
            unit[static_cast<std::size_t>(i)] = vz_Vector(1, 0, 0);
            ASSERT_TRUE(basis.setBSpline(degree, unit, c.getKnots()));
            vz_Vector sum;
            for (std::size_t k = 0; k < q.size(); ++k) {
                const double t = static_cast<double>(k) / (q.size() - 1);
                sum += (q[k] - c.pointAt(t)) * basis.pointAt(t).x;
            }
            EXPECT_NEAR(sum.length(), 0.0, 1e-12) << degree << " " << i;
        }
    }
}

TEST(CurveFit, PointsOfASplineInItsOwnSpaceAreFittedExactly) {
    // Sampled from a cubic whose knots the fit would choose, the points are
    // reproduced: the least-squares error is zero there.
    const std::vector<vz_Vector> q = noisyHelix(40);
    vz_Curve first;
    ASSERT_TRUE(first.fitLeastSquares(q, 3, 9, VZ_CURVEPARAM_UNIFORM));
    std::vector<vz_Vector> samples;
    for (int k = 0; k < 40; ++k) samples.push_back(first.pointAt(k / 39.0));
    vz_Curve again;
    ASSERT_TRUE(again.fitLeastSquares(samples, 3, 9, VZ_CURVEPARAM_UNIFORM));
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR((again.getControlPoint(i) - first.getControlPoint(i)).length(), 0.0, 1e-12) << i;
}

TEST(CurveFit, BadRequestsAreRefused) {
    const std::vector<vz_Vector> q = noisyHelix(10);
    vz_Curve c;
    ErrorCapture errors;
    EXPECT_FALSE(c.fitLeastSquares(q, 3, 11));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Curve", "fitLeastSquares", VZ_CURVEERR_ARGUMENT, "Argument Error."));
    EXPECT_FALSE(c.fitLeastSquares({{0, 0, 0}, {1, 0, 0}}, 3, 4));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Curve", "fitLeastSquares", VZ_CURVEERR_COUNT, "Degree Error."));
    EXPECT_FALSE(c.fitLeastSquares({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 2, 3));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Curve", "fitLeastSquares", VZ_CURVEERR_REPEATED, "Repeated Point."));
    EXPECT_TRUE(c.isEmpty());
}

}  // namespace
