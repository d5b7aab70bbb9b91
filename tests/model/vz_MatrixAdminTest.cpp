// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <vz/model/vz_MatrixAdmin.h>
#include "model/vz_MatrixAdminChecks.h"
#include "support/ErrorCapture.h"

namespace placement_test {

// --- construction ----------------------------------------------------------

TEST(MatrixAdmin, NewObjectLooksDownMinusZWithIdentityTransforms) {
    Probe m;
    EXPECT_TRUE(vecNear(m.getPos(), 0, 0, 0, 0.0));
    // A w of 1 makes the position a point, so translations act on it in homogeneous products.
    EXPECT_EQ(m.position.w, 1.0);
    EXPECT_TRUE(vecNear(m.getDirVec(), 0, 0, -1, 0.0));
    EXPECT_TRUE(vecNear(m.getUpDirVec(), 0, 1, 0, 0.0));
    EXPECT_TRUE(angleNear(m.getOrientation(), 0, 0, 0, 0.0));
    EXPECT_FALSE(m.isScaled());
    EXPECT_EQ(m.getScaleFactor(), 1.0);
    for (vz_Axis axis : {VZ_AXIS_X, VZ_AXIS_Y, VZ_AXIS_Z}) EXPECT_EQ(m.getAxisScale(axis), 1.0);
    // An unknown axis answers 0.0, which cannot be confused with a stored factor because the
    // setters refuse zero.
    EXPECT_EQ(m.getAxisScale(static_cast<vz_Axis>(5)), 0.0);
    // A default vz_OrthoMatrix is the identity; several tests below rely on that for their
    // expected value.
    const vz_OrthoMatrix identity;
    EXPECT_TRUE(matrixNear(m.getTransform(), identity, 0.0));
    EXPECT_TRUE(matrixNear(m.getInvTransform(), identity, 0.0));
    EXPECT_TRUE(matrixNear(m.getRigidTransform(), identity, 0.0));
    EXPECT_TRUE(matrixNear(m.getInvRigidTransform(), identity, 0.0));
    EXPECT_EQ(m.getType(), VZ_BASEOBJECT);
    // The type passed to the constructor is kept; without one the object is a VZ_BASEOBJECT.
    EXPECT_EQ(vz_MatrixAdmin(VZ_MODEL).getType(), VZ_MODEL);
}

// --- every successful call keeps the three forms consistent ----------------

namespace {

// One operation that must succeed, in its vector form and, where it exists, in the form taking
// separate doubles. Both must be given the same numbers, because the test compares the resulting
// states.
struct Success {
    const char* name;
    std::function<bool(vz_MatrixAdmin&)> vectorForm;
    std::function<bool(vz_MatrixAdmin&)> doubleForm;  // empty when there is none
};

// kA and kB span the line for the two-point rotations, and kB also serves as target, shift and
// vector. The three components of each point differ, so exchanged coordinates in a double form
// would show.
const vz_Vector kA(1.0, -2.0, 0.5);
const vz_Vector kB(3.0, 1.0, -1.0);
const vz_Vector kO(0.5, 1.5, -2.0);

// Rows for the scale methods leave the second function empty, which the test reads as no double
// form to compare.
std::vector<Success> successes() {
    return {
        {"glPlace", [](vz_MatrixAdmin& m) { return m.glPlace(kB); },
         [](vz_MatrixAdmin& m) { return m.glPlace(kB.x, kB.y, kB.z); }},
        {"glShift", [](vz_MatrixAdmin& m) { return m.glShift(kB); },
         [](vz_MatrixAdmin& m) { return m.glShift(kB.x, kB.y, kB.z); }},
        {"loShift", [](vz_MatrixAdmin& m) { return m.loShift(kB); },
         [](vz_MatrixAdmin& m) { return m.loShift(kB.x, kB.y, kB.z); }},
        {"glSetAngle", [](vz_MatrixAdmin& m) { return m.glSetAngle(vz_Angle(-1.0, 0.6, 2.0)); },
         [](vz_MatrixAdmin& m) { return m.glSetAngle(-1.0, 0.6, 2.0); }},
        {"loSetAngle", [](vz_MatrixAdmin& m) { return m.loSetAngle(vz_Angle(-1.0, 0.6, 2.0)); },
         [](vz_MatrixAdmin& m) { return m.loSetAngle(-1.0, 0.6, 2.0); }},
        {"glFocus", [](vz_MatrixAdmin& m) { return m.glFocus(kB); },
         [](vz_MatrixAdmin& m) { return m.glFocus(kB.x, kB.y, kB.z); }},
        {"loFocus", [](vz_MatrixAdmin& m) { return m.loFocus(kB); },
         [](vz_MatrixAdmin& m) { return m.loFocus(kB.x, kB.y, kB.z); }},
        {"glVec", [](vz_MatrixAdmin& m) { return m.glVec(kB); },
         [](vz_MatrixAdmin& m) { return m.glVec(kB.x, kB.y, kB.z); }},
        {"glUpvec", [](vz_MatrixAdmin& m) { return m.glUpvec(kB); },
         [](vz_MatrixAdmin& m) { return m.glUpvec(kB.x, kB.y, kB.z); }},
        {"loUpvec", [](vz_MatrixAdmin& m) { return m.loUpvec(kB); },
         [](vz_MatrixAdmin& m) { return m.loUpvec(kB.x, kB.y, kB.z); }},
        {"glRotate axis", [](vz_MatrixAdmin& m) { return m.glRotate(kO, VZ_AXIS_Z, 0.7); },
         [](vz_MatrixAdmin& m) { return m.glRotate(kO.x, kO.y, kO.z, VZ_AXIS_Z, 0.7); }},
        {"glRotate line", [](vz_MatrixAdmin& m) { return m.glRotate(kA, kB, 0.7); },
         [](vz_MatrixAdmin& m) { return m.glRotate(kA.x, kA.y, kA.z, kB.x, kB.y, kB.z, 0.7); }},
        {"loRotate axis", [](vz_MatrixAdmin& m) { return m.loRotate(kO, VZ_AXIS_X, 0.7); },
         [](vz_MatrixAdmin& m) { return m.loRotate(kO.x, kO.y, kO.z, VZ_AXIS_X, 0.7); }},
        {"loRotate line", [](vz_MatrixAdmin& m) { return m.loRotate(kA, kB, 0.7); },
         [](vz_MatrixAdmin& m) { return m.loRotate(kA.x, kA.y, kA.z, kB.x, kB.y, kB.z, 0.7); }},
        {"glRotateWithVec axis",
         [](vz_MatrixAdmin& m) { return m.glRotateWithVec(kO, VZ_AXIS_Y, 0.7); },
         [](vz_MatrixAdmin& m) { return m.glRotateWithVec(kO.x, kO.y, kO.z, VZ_AXIS_Y, 0.7); }},
        {"glRotateWithVec line", [](vz_MatrixAdmin& m) { return m.glRotateWithVec(kA, kB, 0.7); },
         [](vz_MatrixAdmin& m) {
             // The order of the two points matters: exchanging them reverses the line and with it
             // the sense of the turn.
             return m.glRotateWithVec(kA.x, kA.y, kA.z, kB.x, kB.y, kB.z, 0.7);
         }},
        {"loRotateWithVec axis",
         [](vz_MatrixAdmin& m) { return m.loRotateWithVec(kO, VZ_AXIS_Z, 0.7); },
         [](vz_MatrixAdmin& m) { return m.loRotateWithVec(kO.x, kO.y, kO.z, VZ_AXIS_Z, 0.7); }},
        {"loRotateWithVec line", [](vz_MatrixAdmin& m) { return m.loRotateWithVec(kA, kB, 0.7); },
         [](vz_MatrixAdmin& m) {
             return m.loRotateWithVec(kA.x, kA.y, kA.z, kB.x, kB.y, kB.z, 0.7);
         }},
        {"setScale", [](vz_MatrixAdmin& m) { return m.setScale(0.25); }, {}},
        {"setScale axis", [](vz_MatrixAdmin& m) { return m.setScale(4.0, VZ_AXIS_Z); }, {}},
        {"setScale xyz", [](vz_MatrixAdmin& m) { return m.setScale(4.0, 5.0, 6.0); }, {}},
        {"prdScale", [](vz_MatrixAdmin& m) { return m.prdScale(0.25); }, {}},
        {"prdScale axis", [](vz_MatrixAdmin& m) { return m.prdScale(4.0, VZ_AXIS_X); }, {}},
        {"prdScale xyz", [](vz_MatrixAdmin& m) { return m.prdScale(4.0, 5.0, 6.0); }, {}},
    };
}

}  // namespace

TEST(MatrixAdmin, EverySuccessfulCallKeepsVectorsAngleAndRigidMatrixConsistent) {
    for (const Success& s : successes()) {
        SCOPED_TRACE(s.name);
        // One capture spans both probes of a row, so the final check also catches a call that
        // returns true but still reports.
        ErrorCapture cap;
        Probe viaVector;
        placeAwayFromDefaults(viaVector);
        // If the start were already inconsistent, the check after the call would say nothing about
        // the operation.
        ASSERT_TRUE(viaVector.consistent());
        EXPECT_TRUE(s.vectorForm(viaVector));
        EXPECT_TRUE(viaVector.consistent());
        // An empty std::function converts to false; calling it would throw std::bad_function_call.
        if (s.doubleForm) {
            // The three-double forms behave exactly like the vector forms.
            Probe viaDoubles;
            placeAwayFromDefaults(viaDoubles);
            EXPECT_TRUE(s.doubleForm(viaDoubles));
            // Both probes began with the same placement, so a difference can come only from the
            // overload used.
            EXPECT_TRUE(sameState(viaDoubles.state(), viaVector.state()));
        }
        EXPECT_EQ(cap.take(), "");
    }
}

// --- placement -------------------------------------------------------------

TEST(MatrixAdmin, PlaceAndShiftMoveThePositionAndTheRigidTranslation) {
    Probe m;
    // The heading is turned first so that a shift wrongly taken along local axes would miss (11,
    // 22, 33).
    m.glSetAngle(0.5, 0.0, 0.0);
    EXPECT_TRUE(m.glPlace(vz_HVector(1.0, 2.0, 3.0, 0.0)));  // stored as a point whatever w says
    EXPECT_EQ(m.position.w, 1.0);
    EXPECT_TRUE(m.glShift(10.0, 20.0, 30.0));
    EXPECT_TRUE(vecNear(m.getPos(), 11, 22, 33, 0.0));
    // The fourth column of the rigid matrix holds the translation and must follow each move.
    const vz_OrthoMatrix r = m.getRigidTransform();
    EXPECT_TRUE(vecNear(vz_Vector(r[0][3], r[1][3], r[2][3]), 11, 22, 33, 0.0));
    EXPECT_TRUE(angleNear(m.getOrientation(), 0.5, 0, 0, 0.0));
}

TEST(MatrixAdmin, LoShiftMovesAlongTheTurnedAxesIgnoringScale) {
    Probe m;
    m.glSetAngle(kPi / 2, 0.0, 0.0);
    // If the scale counted, the shift of 10 below would move the object by 30.
    m.setScale(3.0);
    EXPECT_TRUE(m.loShift(0.0, 0.0, -10.0));  // straight ahead, which now is +x
    // The default tolerance is needed here, since the cosine of pi/2 is not exactly zero in
    // doubles.
    EXPECT_TRUE(vecNear(m.getPos(), 10, 0, 0));
    // A heading turns about y, so local y is still global y and only that coordinate changes.
    EXPECT_TRUE(m.loShift(vz_Vector(0.0, 2.0, 0.0)));
    EXPECT_TRUE(vecNear(m.getPos(), 10, 2, 0));
}

// --- orientation -----------------------------------------------------------

TEST(MatrixAdmin, GlSetAngleKeepsTheTripleAndDerivesTheVectors) {
    Probe m;
    EXPECT_TRUE(m.glSetAngle(vz_Angle(0.3, 0.5, 0.7)));
    // Zero tolerance: the triple is kept as given and not recovered from the vectors, which would
    // round it.
    EXPECT_TRUE(angleNear(m.getOrientation(), 0.3, 0.5, 0.7, 0.0));
    // With all angles zero this gives (0, 0, -1). A positive heading swings it toward +x, a
    // positive pitch raises it toward +y, and the bank has no part in it.
    EXPECT_TRUE(vecNear(m.getDirVec(), std::sin(0.3) * std::cos(0.5), std::sin(0.5),
                        -std::cos(0.3) * std::cos(0.5)));
    // The second column of the Euler matrix is where local y ends up, which is the up vector.
    const vz_OrthoMatrix e = euler(0.3, 0.5, 0.7);
    EXPECT_TRUE(vecNear(m.getUpDirVec(), e[0][1], e[1][1], e[2][1]));
    // A w of 0 marks both vectors as directions, so a translation leaves them alone.
    EXPECT_EQ(m.dirVec.w, 0.0);
    EXPECT_EQ(m.upVec.w, 0.0);
}

TEST(MatrixAdmin, LoSetAngleComposesWithTheCurrentOrientation) {
    Probe m;
    m.glSetAngle(0.4, 0.0, 0.0);
    EXPECT_TRUE(m.loSetAngle(0.3, 0.0, 0.0));
    // Two pure headings share one axis, so they simply add: 0.4 + 0.3 = 0.7.
    EXPECT_TRUE(angleNear(m.getOrientation(), 0.7, 0, 0));

    m.glSetAngle(0.4, -0.3, 0.2);
    m.glPlace(5.0, 6.0, 7.0);
    EXPECT_TRUE(m.loSetAngle(-0.8, 0.5, 1.1));
    // In general the angles do not add; the sum here would be (-0.4, 0.2, 1.3). The new rotation
    // multiplies on the right, so it acts in the object's own axes, and the position stays in
    // front.
    const vz_OrthoMatrix expected =
        translation(5, 6, 7) * euler(0.4, -0.3, 0.2) * euler(-0.8, 0.5, 1.1);
    EXPECT_TRUE(matrixNear(m.getRigidTransform(), expected));
}

TEST(MatrixAdmin, GlFocusAimsAtThePoint) {
    // Heading is atan2(x, -z) of the offset, and pitch is its rise against the horizontal length.
    // In the last row the offset is (1, sqrt(2), -1): the horizontal length is sqrt(2), equal to
    // the rise, so both angles are pi/4.
    struct Case {
        vz_Vector from, at;
        double head, pitch;
    } cases[] = {
        {{0, 0, 100}, {0, 0, 0}, 0.0, 0.0},
        {{0, 0, 0}, {100, 0, 0}, kPi / 2, 0.0},
        {{0, 0, 0}, {-100, 0, 0}, -kPi / 2, 0.0},
        {{0, 0, 0}, {0, 100, 0}, 0.0, kPi / 2},  // x and z negligible: heading 0
        {{0, 0, 0}, {0, -100, 0}, 0.0, -kPi / 2},
        {{0, 0, 0}, {0, 0, 100}, kPi, 0.0},
        {{1, 1, 1}, {2, 1 + std::sqrt(2.0), 0}, kPi / 4, kPi / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "at (" << c.at.x << ", " << c.at.y << ", " << c.at.z << ")");
        Probe m;
        m.glPlace(c.from);
        EXPECT_TRUE(m.glFocus(c.at));
        // The bank was zero before the call and must remain so.
        EXPECT_TRUE(angleNear(m.getOrientation(), c.head, c.pitch, 0.0));
        // The expected direction comes straight from the two points, so it checks the vector
        // independently of the angles.
        vz_Vector toward = c.at - c.from;
        toward.unitize();
        EXPECT_TRUE(vecNear(m.getDirVec(), toward));
        EXPECT_TRUE(vecNear(m.getPos(), c.from, 0.0));
        EXPECT_TRUE(m.consistent());
    }
}

TEST(MatrixAdmin, FocusingKeepsTheBank) {
    const vz_Vector targets[] = {{10, 0, 0}, {3, 4, -5}, {-2, -7, 1}, {0, 0, 50}};
    for (const vz_Vector& t : targets) {
        Probe m;
        m.glSetAngle(0.4, 0.0, 0.3);
        EXPECT_TRUE(m.glFocus(t));
        EXPECT_NEAR(m.getOrientation().bank, 0.3, kRounding);

        // A second probe is needed because the first has already turned. The same numbers name a
        // different target here, as loFocus reads them in the object's axes.
        Probe local;
        local.glSetAngle(0.4, 0.0, 0.3);
        EXPECT_TRUE(local.loFocus(t));
        EXPECT_NEAR(local.getOrientation().bank, 0.3, kRounding);
    }
}

TEST(MatrixAdmin, LoFocusTakesThePointInUnscaledLocalAxes) {
    Probe m;
    m.glPlace(5.0, 0.0, 0.0);
    m.glSetAngle(kPi / 2, 0.0, 0.0);  // local (x, y, z) lies along global (-z, y, x)
    m.setScale(7.0);
    EXPECT_TRUE(m.loFocus(-1.0, 0.0, -1.0));  // global (1, 0, -1) from the object
    // The heading of global (1, 0, -1) is atan2(1, 1) = pi/4, so the object turns back from pi/2.
    EXPECT_TRUE(angleNear(m.getOrientation(), kPi / 4, 0, 0));
    EXPECT_TRUE(vecNear(m.getDirVec(), std::sqrt(0.5), 0, -std::sqrt(0.5)));
    EXPECT_TRUE(vecNear(m.getPos(), 5, 0, 0, 0.0));
}

TEST(MatrixAdmin, GlVecNormalisesAndLeavesTheUpVector) {
    Probe m;
    // The length is 5, so the stored direction is (0.6, 0, -0.8).
    EXPECT_TRUE(m.glVec(3.0, 0.0, -4.0));
    EXPECT_TRUE(vecNear(m.getDirVec(), 0.6, 0, -0.8, kNear));
    EXPECT_TRUE(vecNear(m.getUpDirVec(), 0, 1, 0, 0.0));
    EXPECT_TRUE(angleNear(m.getOrientation(), std::atan2(0.6, 0.8), 0, 0));
}

TEST(MatrixAdmin, GlVecAlongTheUpVectorIsAcceptedWithBankZero) {
    Probe m;
    // The new direction equals the stored up vector, which leaves the bank undetermined. glVec
    // accepts this, while glUpvec refuses the parallel case, so code reading both vectors must not
    // assume they are perpendicular.
    EXPECT_TRUE(m.glVec(0.0, 1.0, 0.0));
    EXPECT_TRUE(angleNear(m.getOrientation(), 0, kPi / 2, 0));
    EXPECT_TRUE(vecNear(m.getUpDirVec(), 0, 1, 0, 0.0));
    EXPECT_TRUE(vecNear(m.getDirVec(), 0, 1, 0, 0.0));
}

TEST(MatrixAdmin, UpVectorsSetTheBankInGlobalAndLocalAxes) {
    Probe m;
    // The input is normalised. Seen along -z, the up vector leans halfway toward +x, which is a
    // positive bank of pi/4.
    EXPECT_TRUE(m.glUpvec(1.0, 1.0, 0.0));
    EXPECT_TRUE(vecNear(m.getUpDirVec(), std::sqrt(0.5), std::sqrt(0.5), 0, kNear));
    EXPECT_TRUE(angleNear(m.getOrientation(), 0, 0, kPi / 4));

    Probe turned;
    turned.glSetAngle(kPi / 2, 0.0, 0.0);
    EXPECT_TRUE(turned.loUpvec(2.0, 2.0, 0.0));  // local (1, 1, 0) is global (0, 1, 1)
    EXPECT_TRUE(vecNear(turned.getUpDirVec(), 0, std::sqrt(0.5), std::sqrt(0.5)));
    // Only the bank changes; heading and pitch still follow the direction.
    EXPECT_TRUE(angleNear(turned.getOrientation(), kPi / 2, 0, kPi / 4));
}

TEST(MatrixAdmin, UpVectorParallelTestHasAOneMinus1e8Threshold) {
    // dot(up, dir) = 1 - delta for an up vector tilted by acos(1 - delta).
    auto tilted = [](double delta) {
        // The vector has unit length and a new object looks along (0, 0, -1), so the dot product
        // is exactly the c meant. For delta 2e-8 the sideways part is about 2e-4.
        const double c = 1.0 - delta;
        return vz_Vector(std::sqrt(1.0 - c * c), 0.0, -c);
    };
    struct Case {
        double delta;
        bool accepted;
    } cases[] = {{2e-8, true}, {0.5e-8, false}, {0.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        ErrorCapture cap;
        Probe m;
        EXPECT_EQ(m.glUpvec(tilted(c.delta)), c.accepted);
        EXPECT_EQ(m.glUpvec(-tilted(c.delta)), c.accepted);  // antiparallel alike
        // An accepted call above may have banked the object, but a bank turns about the direction
        // itself. Local -z is still the direction, so the local test sees the same dot product.
        EXPECT_EQ(m.loUpvec(tilted(c.delta)), c.accepted);
        // Accepted calls must stay silent and refused ones must report.
        EXPECT_EQ(cap.take().empty(), c.accepted);
    }
}

// --- heading and pitch of a direction --------------------------------------

TEST(MatrixAdmin, VectorToHeadPitchWritesHeadAndPitchOnly) {
    // The directions need not have unit length, as the rows with 5 show. For a vertical one the
    // heading is set to 0.
    struct Case {
        vz_Vector dir;
        double head, pitch;
    } cases[] = {
        {{1, 0, 0}, kPi / 2, 0},
        {{-1, 0, 0}, -kPi / 2, 0},
        {{0, 0, -1}, 0, 0},
        {{0, 0, 1}, kPi, 0},
        {{0, 5, 0}, 0, kPi / 2},
        {{0, -5, 0}, 0, -kPi / 2},
        {{1, 1, 5e-9}, kPi / 2, kPi / 4},  // z negligible, x not: a quarter turn
        {{1, 0, -1}, kPi / 4, 0},
    };
    for (const Case& c : cases) {
        // The two 9.0 values must be overwritten, while the bank of 0.7 must survive.
        vz_Angle out(9.0, 9.0, 0.7);
        vz_MatrixAdmin::VectorToHeadPitch(out, c.dir);
        EXPECT_TRUE(angleNear(out, c.head, c.pitch, 0.7, kNear))
            << "(" << c.dir.x << ", " << c.dir.y << ", " << c.dir.z << ")";
    }
}

TEST(MatrixAdmin, VectorToHeadPitchOfANullDirectionReportsAndLeavesTheAngle) {
    ErrorCapture cap;
    vz_Angle out(1.0, 2.0, 3.0);
    // A length of 9e-7 is below the null limit of 1e-6, so there is no direction to measure.
    vz_MatrixAdmin::VectorToHeadPitch(out, vz_Vector(9e-7, 0.0, 0.0));
    EXPECT_EQ(cap.take(),
              ErrorCapture::report("vz_MatrixAdmin", "VectorToHeadPitch", 1, "Zero Vector Error."));
    EXPECT_TRUE(angleNear(out, 1, 2, 3, 0.0));
}

TEST(MatrixAdmin, NearlyVerticalDirectionsAlwaysGiveAFinitePitch) {
    // Unitizing a near-vertical vector may round its y to a hair beyond 1;
    // asin of that would be NaN and spread through the whole placement.
    for (double size : {1e-5, 0.1, 1.0, 3.0, 1e3, 7e7, 1e100}) {
        // The drift is relative to the size. At 3e-9 in both x and z the direction leans about
        // 4.2e-9 off vertical, within the 1e-8 allowed for the pitch below.
        for (double drift : {0.0, 1e-17, 1e-12, 3e-9}) {
            for (double sign : {1.0, -1.0}) {
                vz_Angle out;
                vz_MatrixAdmin::VectorToHeadPitch(
                    out, vz_Vector(drift * size, sign * size, drift * size));
                ASSERT_TRUE(std::isfinite(out.pitch)) << size << " " << drift;
                // No tolerance here: the pitch may reach a quarter turn but not pass it.
                EXPECT_LE(std::fabs(out.pitch), kPi / 2);
                EXPECT_NEAR(out.pitch, sign * kPi / 2, 1e-8);
            }
        }
    }
}

TEST(MatrixAdmin, NullDirectionWhileDerivingTheAngleKeepsHeadAndPitch) {
    ErrorCapture cap;
    Probe m;
    m.glSetAngle(0.4, 0.2, 0.0);
    // The fields are written directly because glVec refuses a null direction, so this state cannot
    // be set through it.
    m.dirVec.set(0.0, 0.0, 0.0, 0.0);
    // The up vector leans by 0.1 so that there is a bank to find; it was zero before, which lets
    // the last check prove that it was derived.
    m.upVec.set(std::sin(0.1), std::cos(0.1), 0.0, 0.0);
    // Passing true makes the refresh derive the angle from the two vectors.
    m.refreshTransform(true);
    EXPECT_EQ(cap.take(),
              ErrorCapture::report("vz_MatrixAdmin", "VectorToHeadPitch", 1, "Zero Vector Error."));
    const vz_Angle a = m.getOrientation();
    // Exact equality shows that the old heading was left in place, not computed again.
    EXPECT_EQ(a.head, 0.4);
    EXPECT_EQ(a.pitch, 0.2);
    EXPECT_TRUE(std::isfinite(a.bank));  // the bank step still ran
    EXPECT_NE(a.bank, 0.0);
}

// --- line rotations --------------------------------------------------------

TEST(MatrixAdmin, LineRotationAlongAnAxisEqualsTheAxisRotation) {
    struct Case {
        // The second point of the line, the first being the origin. The row with length 3 shows
        // that only the direction counts, not the distance between the points.
        vz_Vector b;
        vz_Axis axis;
    } cases[] = {{{0, 1, 0}, VZ_AXIS_Y},
                 {{0, 3, 0}, VZ_AXIS_Y},
                 {{1, 0, 0}, VZ_AXIS_X},
                 {{0, 0, 1}, VZ_AXIS_Z}};
    for (const Case& c : cases) {
        // Zero must give the identity, and the negative angle checks the sense of the turn.
        for (double theta : {0.0, 0.3, kPi / 2, -2.0}) {
            EXPECT_TRUE(matrixNear(vz_MatrixAdmin::lineRotationMatrix({0, 0, 0}, c.b, theta),
                                   rotation(theta, c.axis), kNear))
                << "axis " << c.axis << " theta " << theta;
        }
    }
}

TEST(MatrixAdmin, LineRotationTurnsRightHandedAboutAnOffsetLine) {
    // A third of a turn about the diagonal carries x to y, y to z, z to x.
    const vz_Vector a(1.0, 2.0, 3.0);
    // The second point lies along the diagonal from a, so the line misses the origin and the
    // matrix needs a translation part as well.
    const vz_OrthoMatrix r =
        vz_MatrixAdmin::lineRotationMatrix(a, a + vz_Vector(2, 2, 2), 2 * kPi / 3);
    // Points are built relative to a and given w = 1 so that the translation part applies to them.
    EXPECT_TRUE(
        vecNear((r * vz_HVector(a + vz_Vector(1, 0, 0), 1.0)).getXYZ(), a + vz_Vector(0, 1, 0)));
    EXPECT_TRUE(
        vecNear((r * vz_HVector(a + vz_Vector(0, 0, 1), 1.0)).getXYZ(), a + vz_Vector(1, 0, 0)));
    // Points on the line stay put.
    EXPECT_TRUE(vecNear((r * vz_HVector(a, 1.0)).getXYZ(), a));
    // This point lies behind a, outside the stretch between the two points: the line has no ends.
    EXPECT_TRUE(
        vecNear((r * vz_HVector(a - vz_Vector(5, 5, 5), 1.0)).getXYZ(), a - vz_Vector(5, 5, 5)));
}

// --- scale and the matrix queries ------------------------------------------

TEST(MatrixAdmin, TransformAppliesTheCombinedScaleAfterTheRigidPlacement) {
    Probe m;
    m.glPlace(1.0, 2.0, 3.0);
    m.glSetAngle(0.4, 0.2, 0.3);
    // Taken before any scaling, as the reference for every check below.
    const vz_OrthoMatrix rigid = m.getRigidTransform();

    EXPECT_TRUE(m.setScale(2.0));
    EXPECT_TRUE(m.isScaled());
    EXPECT_TRUE(matrixNear(m.getRigidTransform(), rigid, 0.0));  // scale stays out of rigid
    // The scale stands on the right, so it stretches local coordinates first and never touches the
    // position.
    EXPECT_TRUE(matrixNear(m.getTransform(), rigid * scaleMatrix(2, 2, 2), kNear));

    // The three axis factors are stored apart from the uniform one, which stays 2. After y is
    // replaced by 0.5 the combined scale is 2 * (3, 0.5, 5) = (6, 1, 10).
    EXPECT_TRUE(m.setScale(3.0, 4.0, 5.0));
    EXPECT_TRUE(m.setScale(0.5, VZ_AXIS_Y));
    EXPECT_EQ(m.getScaleFactor(), 2.0);
    EXPECT_EQ(m.getAxisScale(VZ_AXIS_X), 3.0);
    EXPECT_EQ(m.getAxisScale(VZ_AXIS_Y), 0.5);
    EXPECT_EQ(m.getAxisScale(VZ_AXIS_Z), 5.0);
    EXPECT_TRUE(matrixNear(m.getTransform(), rigid * scaleMatrix(6, 1, 10), kNear));
    // The inverse includes the scale, so the product returns to the identity up to rounding.
    EXPECT_TRUE(matrixNear(m.getInvTransform() * m.getTransform(), vz_OrthoMatrix()));
    EXPECT_TRUE(matrixNear(m.getInvRigidTransform() * m.getRigidTransform(), vz_OrthoMatrix()));
}

TEST(MatrixAdmin, ScaleFlagIgnoresDeviationsBelow1e12) {
    Probe m;
    // A deviation of 5e-13 is stored but does not count, and the transform equals the rigid matrix
    // exactly.
    EXPECT_TRUE(m.setScale(1.0 + 5e-13));
    EXPECT_FALSE(m.isScaled());
    EXPECT_TRUE(matrixNear(m.getTransform(), m.getRigidTransform(), 0.0));
    EXPECT_TRUE(m.setScale(1.0 + 2e-12, VZ_AXIS_Z));
    EXPECT_TRUE(m.isScaled());
    // The flag is worked out from the current factors and so can clear again; the uniform factor
    // is still 1 + 5e-13 here.
    EXPECT_TRUE(m.setScale(1.0, VZ_AXIS_Z));
    EXPECT_FALSE(m.isScaled());
    EXPECT_TRUE(m.setScale(1.0, 1.0, -1.0));  // a mirror is a scale too
    EXPECT_TRUE(m.isScaled());
}

TEST(MatrixAdmin, PrdScaleMultipliesTheAddressedFactors) {
    Probe m;
    EXPECT_TRUE(m.prdScale(0.5));
    EXPECT_TRUE(m.prdScale(0.5));
    // Powers of two multiply without rounding, so exact comparison is fair.
    EXPECT_EQ(m.getScaleFactor(), 0.25);
    // Replaces the axis factors only. From here x is 2 * 0.5 = 1, y is 3 * 10 * 2 = 60, z is 4 *
    // -1 = -4, and the uniform factor keeps its 0.25.
    EXPECT_TRUE(m.setScale(2.0, 3.0, 4.0));
    EXPECT_TRUE(m.prdScale(10.0, VZ_AXIS_Y));
    EXPECT_TRUE(m.prdScale(0.5, 2.0, -1.0));
    EXPECT_EQ(m.getAxisScale(VZ_AXIS_X), 1.0);
    EXPECT_EQ(m.getAxisScale(VZ_AXIS_Y), 60.0);
    EXPECT_EQ(m.getAxisScale(VZ_AXIS_Z), -4.0);
    EXPECT_EQ(m.getScaleFactor(), 0.25);
}

TEST(MatrixAdmin, ScalingAnUnknownAxisSucceedsAndChangesNothing) {
    ErrorCapture cap;
    Probe m;
    placeAwayFromDefaults(m);
    const PlacementState before = m.state();
    // setScale tests the factor it is given whatever the axis, so this call needs a valid one.
    // prdScale tests the product with the addressed factor, and for an unknown axis there is none,
    // which is why even 1e-20 passes.
    EXPECT_TRUE(m.setScale(3.0, static_cast<vz_Axis>(5)));
    EXPECT_TRUE(m.prdScale(1e-20, static_cast<vz_Axis>(-1)));  // no factor addressed, none tested
    EXPECT_TRUE(sameState(m.state(), before));
    EXPECT_EQ(m.getAxisScale(static_cast<vz_Axis>(5)), 0.0);
    EXPECT_EQ(cap.take(), "");
}

}  // namespace placement_test
