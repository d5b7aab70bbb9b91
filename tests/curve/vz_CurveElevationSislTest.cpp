// SPDX-License-Identifier: MIT
// Degree elevation against SISL's s1750 on clamped polynomial and rational
// B-splines of degree 1 to 7: the same knots (each inner one exactly `by`
// more times), control points that agree, and a curve that stays where it was
// to rounding of the control net.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "curve/CurveTestSupport.h"
#include <vz/curve/vz_Curve.h>

#ifdef VZ_HAVE_SISL
#include <sisl.h>

namespace {

// Raises the degree of each curve once with vz_Curve and once with SISL, then compares knots,
// control points and distance from the original. toSislCurve carries the original across, and
// SISL's result is read back into a vz_Curve so that largestGap measures both in the same way.
// Distances are divided by netSize, which makes the bounds relative to the size of the curve. The
// SISL curve returned here belongs to the caller, who releases it with freeCurve.
SISLCurve* toSislCurve(const vz_Curve& c) {
    std::vector<double> knots = c.getKnots();
    std::vector<double> coef;
    for (int i = 0; i < c.getControlPointCount(); ++i) {
        const vz_Vector p = c.getControlPoint(i);
        const double w = c.getWeight(i);
        // SISL takes rational control points in homogeneous form, already multiplied by the weight
        // and followed by it.
        if (c.isRational())
            coef.insert(coef.end(), {p.x * w, p.y * w, p.z * w, w});
        else
            coef.insert(coef.end(), {p.x, p.y, p.z});
    }
    // SISL counts by order, which is degree + 1. Kind 2 is a rational B-spline and 1 a polynomial
    // one; the last argument makes SISL copy the arrays, which is needed because both vectors end
    // with this function.
    return newCurve(c.getControlPointCount(), c.getDegree() + 1, knots.data(), coef.data(), c.isRational() ? 2 : 1,
                    3, 1);
}

// Largest distance of a control point from the origin. It is used as a divisor, so the net must
// have a point away from the origin.
double netSize(const vz_Curve& c) {
    double size = 0;
    for (int i = 0; i < c.getControlPointCount(); ++i) size = std::max(size, c.getControlPoint(i).length());
    return size;
}

TEST(CurveElevationSisl, ElevationMatchesSislAndKeepsEveryPoint) {
    double worstOurs = 0, worstSisl = 0;
    for (int degree = 1; degree <= 7; ++degree) {
        for (bool rational : {false, true}) {
            for (int by : {1, 2, 3}) {
                const vz_Curve original =
                    rational ? curve_test::wavyNurbs(degree, 14) : curve_test::wavyBSpline(degree, 14);
                vz_Curve ours = original;
                ASSERT_TRUE(ours.elevateDegree(by));
                SISLCurve* s = toSislCurve(original);
                SISLCurve* raised = nullptr;
                int status = 0;
                // The second argument is the order to reach, not the number of steps: degree 3
                // raised by 2 asks for order 6.
                s1750(s, degree + 1 + by, &raised, &status);
                // Negative status values are SISL errors, positive ones warnings.
                ASSERT_GE(status, 0);
                ASSERT_NE(raised, nullptr);
                ASSERT_EQ(raised->ik, ours.getDegree() + 1);
                // Order and count must agree before the loops below index our knots and control
                // points by SISL's sizes.
                ASSERT_EQ(raised->in, ours.getControlPointCount()) << degree << " " << rational << " " << by;
                for (int i = 0; i < raised->in + raised->ik; ++i)
                    EXPECT_NEAR(raised->et[i], ours.getKnots()[static_cast<std::size_t>(i)], 1e-15);
                const double size = netSize(original);
                vz_Curve theirs;
                std::vector<vz_Vector> points;
                std::vector<double> weights;
                const int dim = rational ? 4 : 3;
                // rcoef holds four homogeneous values per point and ecoef three plain ones, so the
                // rational case is divided by its weight below.
                const double* coef = rational ? raised->rcoef : raised->ecoef;
                for (int i = 0; i < raised->in; ++i) {
                    const double* c = coef + dim * i;
                    const double w = rational ? c[3] : 1.0;
                    points.emplace_back(c[0] / w, c[1] / w, c[2] / w);
                    weights.push_back(w);
                    EXPECT_NEAR((points.back() - ours.getControlPoint(i)).length() / size, 0.0, 1e-14);
                }
                // Built on our knots, already compared with SISL's above, so the two gaps differ
                // through control points and weights alone.
                ASSERT_TRUE(theirs.setNurbs(ours.getDegree(), points, weights, ours.getKnots()));
                worstOurs = std::max(worstOurs, curve_test::largestGap(original, ours) / size);
                worstSisl = std::max(worstSisl, curve_test::largestGap(original, theirs) / size);
                freeCurve(raised);
                freeCurve(s);
            }
        }
    }
    // Rounding of the net, not of a removal at a tolerance.
    EXPECT_LT(worstOurs, 4 * std::max(worstSisl, 1e-16));
}

}  // namespace

#endif
