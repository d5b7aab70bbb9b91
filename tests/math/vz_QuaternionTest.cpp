// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <vz/math/vz_HVector.h>
#include <vz/math/vz_Matrix.h>
#include <vz/math/vz_Quaternion.h>
#include "support/ErrorCapture.h"

namespace {

// Checks vz_Quaternion as plain arithmetic, as a rotation and as a form of Euler angles, and
// checks the blendLinear and slerp interpolations. Rotations are compared with the matrices built
// from the same angles, so the two classes must keep the same sense of turning and the same order
// of head, pitch and bank. The helpers compare component by component and print both sets of
// values on failure. Conversions that may meet a null vector run under an ErrorCapture, which
// shows both expected reports and expected silence.
constexpr double kPi = 3.14159265358979323846;
constexpr double kNear = 1e-12;

::testing::AssertionResult quatNear(const vz_Quaternion& q, double s, double x, double y, double z,
                                    double tol = kNear) {
    // The limits are inclusive, so a tolerance of 0.0 demands equal values, and a NaN in any part
    // fails the comparison.
    if (std::fabs(q.scalar - s) <= tol && std::fabs(q.vec.x - x) <= tol &&
        std::fabs(q.vec.y - y) <= tol && std::fabs(q.vec.z - z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << q.scalar << "; " << q.vec.x << ", " << q.vec.y << ", " << q.vec.z
           << ") instead of (" << s << "; " << x << ", " << y << ", " << z << ")";
}

::testing::AssertionResult quatNear(const vz_Quaternion& q, const vz_Quaternion& e,
                                    double tol = kNear) {
    // Signs count here: q and -q describe the same rotation but do not compare as near.
    return quatNear(q, e.scalar, e.vec.x, e.vec.y, e.vec.z, tol);
}

::testing::AssertionResult vecNear(const vz_Vector& v, double x, double y, double z,
                                   double tol = kNear) {
    if (std::fabs(v.x - x) <= tol && std::fabs(v.y - y) <= tol && std::fabs(v.z - z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z
                                         << ") instead of (" << x << ", " << y << ", " << z << ")";
}

::testing::AssertionResult vecNear(const vz_Vector& v, const vz_Vector& e, double tol = kNear) {
    return vecNear(v, e.x, e.y, e.z, tol);
}

::testing::AssertionResult angleNear(const vz_Angle& a, double h, double p, double b,
                                     double tol = kNear) {
    // Angles are compared as numbers without wrapping, so kPi and -kPi count as different.
    if (std::fabs(a.head - h) <= tol && std::fabs(a.pitch - p) <= tol &&
        std::fabs(a.bank - b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.head << ", " << a.pitch << ", " << a.bank
                                         << ") instead of (" << h << ", " << p << ", " << b << ")";
}

// Suitable for a usable axis only: setAxisRotation() leaves its object alone for a null axis, and
// the caller would then get the zero quaternion.
vz_Quaternion axisRotation(double theta, double x, double y, double z) {
    vz_Quaternion q;
    q.setAxisRotation(theta, x, y, z);
    return q;
}

// Needed because a default vz_Quaternion is zero in all four parts, which is no rotation at all.
vz_Quaternion identity() {
    vz_Quaternion q;
    q.setIdentity();
    return q;
}

// The matrix applied to a direction (w = 0).
vz_Vector turn(const vz_OrthoMatrix& m, const vz_Vector& v) {
    return (m * vz_HVector(v, 0.0)).getXYZ();
}

// The view direction and up vector at zero angles. The Euler checks rotate these two, which
// together fix head, pitch and bank.
const vz_Vector kForward(0.0, 0.0, -1.0);
const vz_Vector kUp(0.0, 1.0, 0.0);

}  // namespace

// --- construction, norms, inversion -------------------------------------

TEST(Quaternion, DefaultIsTheZeroQuaternionWhichCannotBeUnitizedOrInverted) {
    vz_Quaternion q;
    EXPECT_TRUE(quatNear(q, 0, 0, 0, 0, 0.0));
    EXPECT_EQ(q.normSq(), 0.0);

    EXPECT_FALSE(q.unitize());
    EXPECT_TRUE(quatNear(q, 0, 0, 0, 0, 0.0));
    EXPECT_FALSE(q.invert());
    EXPECT_TRUE(quatNear(q, 0, 0, 0, 0, 0.0));
    EXPECT_TRUE(quatNear(q.inverted(), 0, 0, 0, 0, 0.0));

    // Just below the threshold on the squared norm is still "zero".
    vz_Quaternion tiny(9e-7, 0.0, 0.0, 0.0);
    EXPECT_FALSE(tiny.unitize());
    EXPECT_FALSE(tiny.invert());
    EXPECT_TRUE(quatNear(tiny, 9e-7, 0, 0, 0, 0.0));
    EXPECT_TRUE(quatNear(tiny.inverted(), 9e-7, 0, 0, 0, 0.0));
}

TEST(Quaternion, NormMagnitudeAndUnitize) {
    vz_Quaternion q(1.0, 2.0, 2.0, 4.0);
    // The sum of squares is 1 + 4 + 4 + 16 = 25, so the magnitude is 5 and unitizing divides each
    // part by it.
    EXPECT_EQ(q.normSq(), 25.0);
    EXPECT_EQ(q.magnitude(), 5.0);
    EXPECT_TRUE(q.unitize());
    EXPECT_TRUE(quatNear(q, 0.2, 0.4, 0.4, 0.8));

    vz_Quaternion fromVector(3.0, vz_Vector(0.0, 4.0, 0.0));
    EXPECT_EQ(fromVector.magnitude(), 5.0);
}

TEST(Quaternion, SetIdentityAndSetReplaceAllParts) {
    vz_Quaternion q(7.0, 8.0, 9.0, 10.0);
    q.setIdentity();
    EXPECT_TRUE(quatNear(q, 1, 0, 0, 0, 0.0));
    q.set(2.0, 3.0, 4.0, 5.0);
    EXPECT_TRUE(quatNear(q, 2, 3, 4, 5, 0.0));
    q.set(-1.0, vz_Vector(0.5, 0.25, 0.125));
    EXPECT_TRUE(quatNear(q, -1, 0.5, 0.25, 0.125, 0.0));
}

TEST(Quaternion, InverseOfANonUnitQuaternionUndoesItsProduct) {
    const vz_Quaternion q(1.0, 2.0, -2.0, 4.0);  // normSq 25
    EXPECT_TRUE(quatNear(q.conjugated(), 1, -2, 2, -4, 0.0));
    // The inverse is the conjugate divided by the squared norm: 1 / 25 = 0.04 and -2 / 25 = -0.08.
    // For a non-unit quaternion the conjugate alone would not undo the product.
    EXPECT_TRUE(quatNear(q.inverted(), 0.04, -0.08, 0.08, -0.16));
    EXPECT_TRUE(quatNear(q * q.inverted(), 1, 0, 0, 0));
    EXPECT_TRUE(quatNear(q.inverted() * q, 1, 0, 0, 0));

    vz_Quaternion inPlace(q);
    EXPECT_TRUE(inPlace.invert());
    // The in-place and copying inverses must agree exactly, hence the tolerance of zero.
    EXPECT_TRUE(quatNear(inPlace, q.inverted(), 0.0));

    vz_Quaternion c(q);
    c.conjugate();
    EXPECT_TRUE(quatNear(c, q.conjugated(), 0.0));
    EXPECT_TRUE(quatNear(q, 1, 2, -2, 4, 0.0));  // const operations left it alone
}

// --- arithmetic and equality ---------------------------------------------

TEST(Quaternion, PartWiseArithmeticAndDotProduct) {
    const vz_Quaternion a(1.0, 2.0, 3.0, 4.0);
    const vz_Quaternion b(0.5, -1.0, 0.0, 2.0);

    EXPECT_TRUE(quatNear(a + b, 1.5, 1, 3, 6, 0.0));
    EXPECT_TRUE(quatNear(a - b, 0.5, 3, 3, 2, 0.0));
    EXPECT_TRUE(quatNear(-a, -1, -2, -3, -4, 0.0));
    EXPECT_TRUE(quatNear(a * 2.0, 2, 4, 6, 8, 0.0));
    EXPECT_TRUE(quatNear(2.0 * a, 2, 4, 6, 8, 0.0));
    EXPECT_TRUE(quatNear(a / 2.0, 0.5, 1, 1.5, 2, 0.0));
    EXPECT_EQ(dot(a, b), 0.5 - 2.0 + 0.0 + 8.0);

    // The compound operators return the quaternion itself, which makes the chains below work: the
    // sum (1.5; 1, 3, 6) minus one in each part gives (0.5; 0, 2, 5), then times 4 and divided by
    // 2 gives (1; 0, 4, 10).
    vz_Quaternion c(a);
    (c += b) -= vz_Quaternion(1.0, 1.0, 1.0, 1.0);
    EXPECT_TRUE(quatNear(c, 0.5, 0, 2, 5, 0.0));
    (c *= 4.0) /= 2.0;
    EXPECT_TRUE(quatNear(c, 1, 0, 4, 10, 0.0));

    // Division by zero is not guarded: IEEE rules give infinities.
    vz_Quaternion inf = a / 0.0;
    // No part of a is zero, so each quotient is an infinity; a zero part would give NaN and fail
    // isinf().
    EXPECT_TRUE(std::isinf(inf.scalar) && std::isinf(inf.vec.z));
}

TEST(Quaternion, HamiltonProductFollowsTheUnitRulesAndDoesNotCommute) {
    const vz_Quaternion one(1, 0, 0, 0), i(0, 1, 0, 0), j(0, 0, 1, 0), k(0, 0, 0, 1);
    EXPECT_TRUE(quatNear(i * j, k, 0.0));
    EXPECT_TRUE(quatNear(j * i, -k, 0.0));
    EXPECT_TRUE(quatNear(j * k, i, 0.0));
    EXPECT_TRUE(quatNear(k * i, j, 0.0));
    EXPECT_TRUE(quatNear(i * i, -one, 0.0));
    EXPECT_TRUE(quatNear(i * j * k, -one, 0.0));

    const vz_Quaternion a(1.0, 2.0, 3.0, 4.0), b(5.0, 6.0, 7.0, 8.0);
    // The scalar is 1 * 5 - (12 + 21 + 32) = -60. The x part is 1 * 6 + 5 * 2 plus the cross term
    // 3 * 8 - 4 * 7, which makes 12.
    EXPECT_TRUE(quatNear(a * b, -60, 12, 30, 24, 0.0));
    vz_Quaternion c(a);
    c *= b;  // this = this * other, not other * this
    EXPECT_TRUE(quatNear(c, a * b, 0.0));
    // Swapping the factors flips the sign of the cross term, so the x part would be 20 and not 12.
    EXPECT_FALSE(quatNear(c, b * a, 0.0));
}

TEST(Quaternion, EqualityToleratesTinyDifferencesOnly) {
    // The scalar difference is compared directly, so 5e-13 passes and 2e-12 does not. The vector
    // parts are compared by squared distance, where 9e-7 gives 8.1e-13 and passes, while 2e-6
    // gives 4e-12 and fails. The vector part therefore tolerates much larger differences.
    const vz_Quaternion q(0.5, 1.0, 2.0, 3.0);
    struct Case {
        vz_Quaternion other;
        bool equal;
    } cases[] = {
        {vz_Quaternion(0.5, 1.0, 2.0, 3.0), true},
        {vz_Quaternion(0.5 + 5e-13, 1.0, 2.0, 3.0), true},
        {vz_Quaternion(0.5 + 2e-12, 1.0, 2.0, 3.0), false},
        {vz_Quaternion(0.5, 1.0 + 9e-7, 2.0, 3.0), true},  // vector parts: squared distance
        {vz_Quaternion(0.5, 1.0 + 2e-6, 2.0, 3.0), false},
        {vz_Quaternion(-0.5, -1.0, -2.0, -3.0), false},  // same rotation, different quaternion
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other.scalar);
        EXPECT_EQ(q == c.other, c.equal);
        // Equality must not depend on which operand stands on the left.
        EXPECT_EQ(c.other == q, c.equal);
        EXPECT_EQ(q != c.other, !c.equal);
    }
}

// --- rotations -------------------------------------------------------------

TEST(Quaternion, HalfTurnAboutALongZAxisFlipsX) {
    vz_Quaternion q = axisRotation(kPi, 0.0, 0.0, 2.0);
    // The quaternion holds half the angle: the scalar is cos(kPi / 2), almost zero, and z is
    // sin(kPi / 2) = 1. The axis length of 2 must not appear in the result.
    EXPECT_TRUE(quatNear(q, 0, 0, 0, 1));
    EXPECT_TRUE(vecNear(q * vz_Vector(1.0, 0.0, 0.0), -1, 0, 0));
}

TEST(Quaternion, SetAxisRotationWithoutAnAxisLeavesTheQuaternionAlone) {
    vz_Quaternion q(0.1, 0.2, 0.3, 0.4);
    q.setAxisRotation(1.0, vz_Vector(0.0, 0.0, 0.0));
    EXPECT_TRUE(quatNear(q, 0.1, 0.2, 0.3, 0.4, 0.0));
    // A length of 5e-13 still counts as no axis, while 2e-12 further down is accepted, so the
    // cut-off lies between the two.
    q.setAxisRotation(1.0, 5e-13, 0.0, 0.0);
    EXPECT_TRUE(quatNear(q, 0.1, 0.2, 0.3, 0.4, 0.0));

    // A short but usable axis is still normalised.
    q.setAxisRotation(kPi, 2e-12, 0.0, 0.0);
    EXPECT_TRUE(quatNear(q, 0, 1, 0, 0));
}

TEST(Quaternion, AxisRotationTurnsVectorsLikeTheAxisRotationMatrix) {
    struct Case {
        vz_Axis axis;
        vz_Vector axisVector;
        double theta;
    } cases[] = {
        {VZ_AXIS_X, vz_Vector(1, 0, 0), kPi / 2}, {VZ_AXIS_Y, vz_Vector(0, 3, 0), kPi / 2},
        {VZ_AXIS_Z, vz_Vector(0, 0, 1), kPi / 2}, {VZ_AXIS_X, vz_Vector(2, 0, 0), -0.7},
        {VZ_AXIS_Y, vz_Vector(0, 1, 0), 2.5},     {VZ_AXIS_Z, vz_Vector(0, 0, 0.5), -3.0},
    };
    // The last probe has three different non-zero components, so it also reveals errors that
    // cancel out on the coordinate axes.
    const vz_Vector probes[] = {vz_Vector(1, 0, 0), vz_Vector(0, 1, 0), vz_Vector(0, 0, 1),
                                vz_Vector(0.3, -1.2, 2.5)};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " theta " << c.theta);
        vz_OrthoMatrix m;
        m.buildRotation(c.theta, c.axis);
        vz_Quaternion q;
        q.setAxisRotation(c.theta, c.axisVector);
        EXPECT_NEAR(q.magnitude(), 1.0, kNear);
        // Unit length alone does not prove the right rotation, so each probe is also turned by the
        // matrix built from the same angle, covering negative angles and axes that are not unit
        // vectors.
        for (const vz_Vector& u : probes) EXPECT_TRUE(vecNear(q * u, turn(m, u)));
    }
    // The counter-clockwise sense, spelled out: a quarter turn about z takes x to y.
    EXPECT_TRUE(vecNear(axisRotation(kPi / 2, 0, 0, 1) * vz_Vector(1, 0, 0), 0, 1, 0));
}

TEST(Quaternion, ProductRotatesByTheRightFactorFirst) {
    const vz_Quaternion a = axisRotation(0.8, 1.0, 2.0, -1.0);
    const vz_Quaternion b = axisRotation(-1.9, 0.0, 1.0, 3.0);
    const vz_Vector u(0.4, -2.0, 1.5);
    // The product must equal applying b and then a. The opposite order is checked to differ, which
    // shows that these two rotations do not commute and that the first check means something.
    EXPECT_TRUE(vecNear((a * b) * u, a * (b * u)));
    EXPECT_FALSE(vecNear((a * b) * u, b * (a * u)));
}

TEST(Quaternion, RotatingByANonUnitQuaternionScalesByItsNorm) {
    // The vector rule does not normalise first: q = 2 * (quarter turn about z).
    vz_Quaternion q = axisRotation(kPi / 2, 0, 0, 1) * 2.0;
    // The factor 2 enters twice, once from the quaternion and once from its conjugate, so the
    // rotated vector has length 4.
    EXPECT_TRUE(vecNear(q * vz_Vector(1, 0, 0), 0, 4, 0));
}

// --- Euler angles -------------------------------------------------------------

struct EulerCase {
    double head, pitch, bank;
};

// Heads and banks stay between -kPi and kPi and pitches short of a quarter turn, so each triple
// can be recovered uniquely. At exactly straight up or down, heading and bank turn about the same
// line and cannot be told apart.
const EulerCase kEulerCases[] = {
    {0.0, 0.0, 0.0},  {0.3, 0.5, 0.7},   {-2.0, 1.2, -3.0}, {3.0, -1.5, 0.1},
    {kPi / 2, 0, 0},  {0.0, kPi / 2 - 1e-3, 0.0},  {1.0, -0.4, kPi / 2},  {-0.6, 0.2, -kPi / 2},
};

TEST(Quaternion, BuildEulerMatchesTheMatrixAndConvertsBackToTheSameAngles) {
    for (const EulerCase& c : kEulerCases) {
        SCOPED_TRACE(testing::Message() << c.head << ", " << c.pitch << ", " << c.bank);
        vz_Quaternion q;
        q.buildEuler(c.head, c.pitch, c.bank);
        vz_Matrix m;
        m.buildEuler(c.head, c.pitch, c.bank);

        EXPECT_NEAR(q.magnitude(), 1.0, kNear);
        // Forward fixes heading and pitch, and up, checked next, fixes the bank. The closed
        // formula that follows guards against an error shared by matrix and quaternion.
        EXPECT_TRUE(vecNear(q * kForward, turn(m, kForward)));
        EXPECT_TRUE(vecNear(q * kUp, turn(m, kUp)));
        EXPECT_TRUE(vecNear(q * kForward,
                            std::sin(c.head) * std::cos(c.pitch), std::sin(c.pitch),
                            -std::cos(c.head) * std::cos(c.pitch)));

        // The tolerance is wider than elsewhere because recovering angles near a vertical view
        // magnifies rounding; one case has a pitch just 1e-3 short of it.
        EXPECT_TRUE(angleNear(q.toAngle(), c.head, c.pitch, c.bank, 1e-9));
        EXPECT_TRUE(q.toMatrix() == m);

        vz_Quaternion fromAngle;
        fromAngle.buildEuler(vz_Angle(c.head, c.pitch, c.bank));
        EXPECT_TRUE(quatNear(fromAngle, q, 0.0));
    }
}

TEST(Quaternion, ToAngleIgnoresTheMagnitude) {
    vz_Quaternion q;
    q.buildEuler(0.3, 0.5, 0.7);
    ErrorCapture cap;
    // Scaling the quaternion scales the rotated vectors by a common factor, and the angles depend
    // on their directions alone.
    EXPECT_TRUE(angleNear((q * 3.0).toAngle(), 0.3, 0.5, 0.7, 1e-9));
    EXPECT_TRUE(angleNear((-q).toAngle(), 0.3, 0.5, 0.7, 1e-9));  // -q is the same rotation
    EXPECT_EQ(cap.take(), "");
}

TEST(Quaternion, ToAngleOfTheZeroQuaternionReportsAndGivesZero) {
    ErrorCapture cap;
    // The zero quaternion turns the view direction into the null vector. The report therefore
    // carries the name of VectorToHeadPitch, although the call made here is toAngle().
    EXPECT_TRUE(angleNear(vz_Quaternion().toAngle(), 0, 0, 0, 0.0));
    EXPECT_EQ(cap.take(), ErrorCapture::report("vz_Quaternion", "VectorToHeadPitch", 1,
                                               "Zero Vector Error."));
}

TEST(Quaternion, VectorToHeadPitchOfDirections) {
    struct Case {
        vz_Vector dir;
        double head, pitch;
        // The cases that are close to vertical override this with 5e-9, because a tiny rounding
        // error in the sine becomes a much larger error in the angle there.
        double tol = 1e-15;
    } cases[] = {
        {vz_Vector(1, 0, 0), kPi / 2, 0},
        {vz_Vector(-3, 0, 0), -kPi / 2, 0},
        {vz_Vector(0, 0, -1), 0, 0},
        {vz_Vector(0, 0, 7), kPi, 0},
        {vz_Vector(1, 0, -1), kPi / 4, 0},
        {vz_Vector(0, 1, 0), 0, kPi / 2},  // straight up: no heading to speak of
        {vz_Vector(0, -2, 0), 0, -kPi / 2},
        {vz_Vector(0, 1, -1), 0, kPi / 4},
        {vz_Vector(5e-9, 1, 0), 0, kPi / 2},       // x and z below the heading threshold
        {vz_Vector(2e-8, 1, 0), kPi / 2, kPi / 2 - 2e-8, 5e-9},  // x decides alone
        {vz_Vector(-2e-8, 1, 0), -kPi / 2, kPi / 2 - 2e-8, 5e-9},
        // z decides by atan2; asin is ill-conditioned this close to the pole.
        {vz_Vector(1e-7, 1, 2e-8), std::atan2(1e-7, -2e-8), kPi / 2 - std::hypot(1e-7, 2e-8), 5e-9},
        {vz_Vector(1e-6, 0, 0), kPi / 2, 0},  // short but not null
    };
    ErrorCapture cap;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dir.x << ", " << c.dir.y << ", " << c.dir.z);
        // Heading is measured from -z towards +x, as in atan2(x, -z): (1, 0, -1) gives kPi / 4 and
        // (0, 0, 7) gives kPi. Pitch is the elevation above the xz plane, and the length of the
        // vector does not matter.
        EXPECT_TRUE(angleNear(vz_Quaternion::VectorToHeadPitch(c.dir), c.head, c.pitch, 0.0, c.tol));
    }
    EXPECT_EQ(cap.take(), "");
}

TEST(Quaternion, VectorToHeadPitchOfANullDirectionReportsAndGivesZero) {
    ErrorCapture cap;
    // A vector of length 9e-7 counts as null, while the 1e-6 accepted in the table of directions
    // does not.
    for (const vz_Vector& dir : {vz_Vector(0, 0, 0), vz_Vector(0, 9e-7, 0)}) {
        EXPECT_TRUE(angleNear(vz_Quaternion::VectorToHeadPitch(dir), 0, 0, 0, 0.0));
        // Taking the text inside the loop checks that each null vector produces exactly one
        // report.
        EXPECT_EQ(cap.take(), ErrorCapture::report("vz_Quaternion", "VectorToHeadPitch", 1,
                                                   "Zero Vector Error."));
    }
}

TEST(Quaternion, VectorsToAngleRecoversTheTripleOfADirectionAndUpVector) {
    ErrorCapture cap;
    // Builds the two vectors from known angles with the matrix and expects the same angles back,
    // so this conversion is checked independently of the quaternion's own rotation.
    for (const EulerCase& c : kEulerCases) {
        SCOPED_TRACE(testing::Message() << c.head << ", " << c.pitch << ", " << c.bank);
        vz_Matrix m;
        m.buildEuler(c.head, c.pitch, c.bank);
        // Length does not matter for either vector.
        vz_Angle a = vz_Quaternion::vectorsToAngle(turn(m, kForward) * 4.0, turn(m, kUp) * 0.5);
        EXPECT_TRUE(angleNear(a, c.head, c.pitch, c.bank, 1e-9));
    }
    EXPECT_EQ(cap.take(), "");
}

TEST(Quaternion, VectorsToAngleDecidesBankFromTheSignWhenUpLiesInTheViewPlane) {
    struct Case {
        vz_Vector up;
        double bank;
    } cases[] = {
        {vz_Vector(1, 0, 0), kPi / 2},
        {vz_Vector(-1, 0, 0), -kPi / 2},
        {vz_Vector(1, 5e-13, 0), kPi / 2},  // y below the threshold: not atan2
        {vz_Vector(0, 0, 1), 0.0},          // along the view axis: no bank
        {vz_Vector(0, 0, 0), 0.0},
        {vz_Vector(0, -1, 0), kPi},
    };
    ErrorCapture cap;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.up.x << ", " << c.up.y << ", " << c.up.z);
        // With the view along -z the bank is the angle of the up vector from +y towards +x. When y
        // is negligible the sign of x decides: plus or minus a quarter turn, or zero if x vanishes
        // too. The results must match exactly.
        EXPECT_TRUE(angleNear(vz_Quaternion::vectorsToAngle(kForward, c.up), 0, 0, c.bank, 0.0));
    }
    EXPECT_EQ(cap.take(), "");
}

TEST(Quaternion, VectorsToAngleWithANullDirectionReportsAndKeepsTheBank) {
    ErrorCapture cap;
    vz_Angle a = vz_Quaternion::vectorsToAngle(vz_Vector(0, 0, 0), vz_Vector(1, 1, 0));
    // The null direction sets heading and pitch to zero, but the bank is still taken from the up
    // vector: x and y are equal, which gives an eighth of a turn.
    EXPECT_TRUE(angleNear(a, 0, 0, kPi / 4));
    EXPECT_EQ(cap.take(), ErrorCapture::report("vz_Quaternion", "VectorToHeadPitch", 1,
                                               "Zero Vector Error."));
}

// --- interpolation ------------------------------------------------------------

TEST(Quaternion, BlendLinearNormalisesTheMix) {
    const vz_Quaternion a = identity();
    const vz_Quaternion b = axisRotation(kPi / 2, 0, 1, 0);
    // Halfway between two unit quaternions the normalised mix lies on the bisector, so here it
    // equals the true half rotation. At other weights a linear blend does not follow the arc at
    // even speed.
    EXPECT_TRUE(quatNear(blendLinear(a, b, 0.5), axisRotation(kPi / 4, 0, 1, 0)));
    // With a weight of 0 the mix is 3 * a, and normalising it gives a back; the next line shows
    // the same at the other end.
    EXPECT_TRUE(quatNear(blendLinear(a * 3.0, b, 0.0), a));
    EXPECT_TRUE(quatNear(blendLinear(a, b * 2.0, 1.0), b));

    // No sign adjustment: opposite quaternions cancel, and the zero mix stays unscaled.
    vz_Quaternion zero = blendLinear(b, -b, 0.5);
    EXPECT_TRUE(quatNear(zero, 0, 0, 0, 0, 0.0));
}

TEST(Quaternion, SlerpOfEqualOrOppositeQuaternionsReturnsTheFirstUnchanged) {
    // The length makes the shortcut visible: a result that had gone through normalisation would
    // have magnitude 1 and would not match q exactly.
    const vz_Quaternion q(2.0, 0.5, -1.0, 0.25);  // deliberately not unit
    EXPECT_TRUE(quatNear(slerp(q, q, 0.5), q, 0.0));
    EXPECT_TRUE(quatNear(slerp(q, -q, 0.5), q, 0.0));
    // The two arguments differ by 5e-13 in the scalar, within the tolerance of ==, so they are
    // treated as equal.
    EXPECT_TRUE(quatNear(slerp(q, q + vz_Quaternion(5e-13, 0, 0, 0), 0.7), q, 0.0));
}

TEST(Quaternion, SlerpFollowsTheArcAtConstantSpeed) {
    const vz_Quaternion start = identity();
    const vz_Quaternion end = axisRotation(kPi / 2, 0, 1, 0);
    struct Case {
        double t, theta;
    } cases[] = {{0.0, 0.0}, {0.25, kPi / 8}, {0.5, kPi / 4}, {0.75, 3 * kPi / 8}, {1.0, kPi / 2},
                 {1.5, 3 * kPi / 4}};  // t is not range-checked
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // The expected angle is t times a quarter turn, so equal steps in t must give equal steps
        // in angle. At t = 1.5 the arc simply continues past the end to 3 * kPi / 4.
        vz_Quaternion expected = axisRotation(c.theta, 0, 1, 0);
        EXPECT_TRUE(quatNear(slerp(start, end, c.t), expected));
        // Magnitudes do not matter, and -end is the same rotation: the short arc is taken.
        EXPECT_TRUE(quatNear(slerp(start * 2.0, end * 0.5, c.t), expected));
        EXPECT_TRUE(quatNear(slerp(start, -end, c.t), expected));
    }
}

TEST(Quaternion, SlerpBetweenParallelQuaternionsFallsBackToTheLinearBlend) {
    // Same direction, different lengths: the angle is zero and the arc formula
    // would divide by zero.
    const vz_Quaternion q = identity();
    // The mix is 0.7 * 1 + 0.3 * 2 = 1.3, which normalises to 1.
    EXPECT_TRUE(quatNear(slerp(q, q * 2.0, 0.3), 1, 0, 0, 0, 0.0));
    // The blend uses the second argument as given, without the sign change.
    EXPECT_TRUE(quatNear(slerp(q, q * -2.0, 0.5), -1, 0, 0, 0, 0.0));
}

TEST(Quaternion, SlerpAgreesWithEulerInterpolationOfTheRestoredPose) {
    // The way a model eases back toward a remembered pose.
    vz_Quaternion from, to;
    from.buildEuler(0.2, 0.1, -0.3);
    to.buildEuler(0.8, -0.4, 0.5);
    // The end points are compared as angles because a quaternion and its negative give the same
    // triple, so a sign flip made for the short arc does not matter.
    vz_Angle a0 = slerp(from, to, 0.0).toAngle();
    vz_Angle a1 = slerp(from, to, 1.0).toAngle();
    EXPECT_TRUE(angleNear(a0, 0.2, 0.1, -0.3, 1e-9));
    EXPECT_TRUE(angleNear(a1, 0.8, -0.4, 0.5, 1e-9));

    // Halfway, the turn from either end is the same size.
    vz_Quaternion mid = slerp(from, to, 0.5);
    // For unit quaternions the size of the dot product is the cosine of half the angle between the
    // rotations. The absolute value removes the sign, which may differ between the two ends.
    EXPECT_NEAR(std::fabs(dot(mid, from)), std::fabs(dot(mid, to)), 1e-12);
    EXPECT_NEAR(mid.magnitude(), 1.0, kNear);
}
