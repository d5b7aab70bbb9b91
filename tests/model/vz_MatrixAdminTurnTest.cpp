// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>

#include <vz/model/vz_MatrixAdmin.h>
#include "model/vz_MatrixAdminChecks.h"
#include "support/ErrorCapture.h"

namespace placement_test {

// Turning a placed object, about an axis or a line and in global or local terms, is checked for
// where the object ends up and whether its own direction turns with it. The plain rotations move
// the position and leave the orientation alone, while the WithVec forms carry position, direction
// and up vector round together. The tests pose a Probe, turn it and compare the outcome with
// hand-worked coordinates, with a twin Probe turned through another overload, or with a separately
// built matrix product. Local turns also depend on the heading and scale held at the time of the
// call, so these are set first.
TEST(MatrixAdminTurn, GlRotateOrbitsWithoutTurningWhileWithVecTurnsToo) {
    Probe orbit;
    orbit.glPlace(0.0, 0.0, 100.0);
    EXPECT_TRUE(orbit.glRotate(vz_Vector(0, 0, 0), VZ_AXIS_Y, kPi / 2));
    EXPECT_TRUE(vecNear(orbit.getPos(), 100, 0, 0));
    EXPECT_TRUE(vecNear(orbit.getDirVec(), 0, 0, -1, 0.0));
    EXPECT_TRUE(angleNear(orbit.getOrientation(), 0, 0, 0, 0.0));

    Probe turn;
    turn.glPlace(0.0, 0.0, 100.0);
    EXPECT_TRUE(turn.glRotateWithVec(vz_Vector(0, 0, 0), VZ_AXIS_Y, kPi / 2));
    EXPECT_TRUE(vecNear(turn.getPos(), 100, 0, 0));
    EXPECT_TRUE(vecNear(turn.getDirVec(), -1, 0, 0));
    EXPECT_TRUE(vecNear(turn.getUpDirVec(), 0, 1, 0));
    EXPECT_TRUE(angleNear(turn.getOrientation(), -kPi / 2, 0, 0));
    EXPECT_TRUE(turn.consistent());
}

TEST(MatrixAdminTurn, RotationAboutALineMatchesTheAxisRotation) {
    for (double theta : {0.3, kPi / 2, -2.5}) {
        // Three objects share one generic pose, so the overload is the only difference: a named
        // axis, a line through two points, and the same line as six numbers.
        Probe axis, line, six;
        for (Probe* p : {&axis, &line, &six}) {
            p->glPlace(4.0, -1.0, 2.0);
            p->glSetAngle(0.2, 0.1, -0.3);
        }
        axis.glRotate(vz_Vector(1, 0, 1), VZ_AXIS_Y, theta);
        // The second point minus the first is (0, 1, 0), so this line runs parallel to y through
        // (1, 0, 1) and must agree with VZ_AXIS_Y about that point.
        EXPECT_TRUE(line.glRotate(vz_Vector(1, 0, 1), vz_Vector(1, 1, 1), theta));
        EXPECT_TRUE(six.glRotate(1, 0, 1, 1, 1, 1, theta));
        EXPECT_TRUE(vecNear(line.getPos(), axis.getPos()));
        EXPECT_TRUE(sameState(six.state(), line.state()));
        EXPECT_TRUE(angleNear(line.getOrientation(), 0.2, 0.1, -0.3, 0.0));  // orbit only

        Probe axisVec, lineVec;
        for (Probe* p : {&axisVec, &lineVec}) {
            p->glPlace(4.0, -1.0, 2.0);
            p->glSetAngle(0.2, 0.1, -0.3);
        }
        axisVec.glRotateWithVec(vz_Vector(1, 0, 1), VZ_AXIS_Y, theta);
        EXPECT_TRUE(lineVec.glRotateWithVec(vz_Vector(1, 0, 1), vz_Vector(1, 1, 1), theta));
        EXPECT_TRUE(vecNear(lineVec.getPos(), axisVec.getPos()));
        // Position alone would also match after a plain glRotate; direction and up vector together
        // show that the orientation turned as well.
        EXPECT_TRUE(vecNear(lineVec.getDirVec(), axisVec.getDirVec()));
        EXPECT_TRUE(vecNear(lineVec.getUpDirVec(), axisVec.getUpDirVec()));
    }
}

TEST(MatrixAdminTurn, GlRotateWithVecAboutTheDiagonalPermutesTheAxes) {
    Probe m;
    m.glPlace(1.0, 0.0, 0.0);
    // A turn of 120 degrees about (1, 1, 1) sends x to y, y to z and z to x, so the results are
    // whole unit vectors although the axis is oblique: (1, 0, 0) goes to (0, 1, 0).
    EXPECT_TRUE(m.glRotateWithVec(vz_Vector(0, 0, 0), vz_Vector(1, 1, 1), 2 * kPi / 3));
    EXPECT_TRUE(vecNear(m.getPos(), 0, 1, 0));
    EXPECT_TRUE(vecNear(m.getDirVec(), -1, 0, 0));   // -z becomes -x
    EXPECT_TRUE(vecNear(m.getUpDirVec(), 0, 0, 1));  // y becomes z
    EXPECT_TRUE(m.consistent());
}

TEST(MatrixAdminTurn, TwoThousandSmallTurnsComeBackToTheStart) {
    Probe m;
    // 2000 steps of pi/1000 make 2 pi, one full turn, so any difference from the starting pose is
    // accumulated rounding.
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(m.glRotateWithVec(vz_Vector(0, 0, 0), VZ_AXIS_Y, kPi / 1000));
    EXPECT_TRUE(angleNear(m.getOrientation(), 0, 0, 0, 1e-9));
    EXPECT_TRUE(vecNear(m.getDirVec(), 0, 0, -1, 1e-9));
    // The centre of rotation is the object's own position, so there is no offset to turn and no
    // rounding is allowed here.
    EXPECT_TRUE(vecNear(m.getPos(), 0, 0, 0, 0.0));
    EXPECT_TRUE(m.consistent());
}

TEST(MatrixAdminTurn, AnUnknownAxisTurnsByNothing) {
    ErrorCapture cap;
    const vz_Axis bad = static_cast<vz_Axis>(3);
    for (int form = 0; form < 4; ++form) {
        // Moving away from the defaults makes a fall back to the initial pose show up as a change.
        Probe m;
        placeAwayFromDefaults(m);
        const PlacementState before = m.state();
        const vz_Vector o(1.0, 1.0, 1.0);
        // Starting from false means the true expected below has to come from the call: an unknown
        // axis still counts as a successful turn.
        bool ok = false;
        switch (form) {
            case 0: ok = m.glRotate(o, bad, 1.0); break;
            case 1: ok = m.loRotate(o, bad, 1.0); break;
            case 2: ok = m.glRotateWithVec(o, bad, 1.0); break;
            case 3: ok = m.loRotateWithVec(o, bad, 1.0); break;
        }
        EXPECT_TRUE(ok) << form;
        EXPECT_TRUE(vecNear(m.getPos(), before.position, kNear)) << form;
        EXPECT_TRUE(vecNear(m.getDirVec(), before.dirVec, kNear)) << form;
        EXPECT_TRUE(
            angleNear(m.getOrientation(), before.angle.head, before.angle.pitch, before.angle.bank))
            << form;
    }
    EXPECT_EQ(cap.take(), "");
}

// Under scale, loRotate works in the scaled local frame while loRotateWithVec
// works in the unscaled one, so the same call lands at different places.
TEST(MatrixAdminTurn, LocalRotationsDifferUnderScale) {
    struct Case {
        const char* name;
        vz_Vector place;
        double head;
        vz_Vector orbitPos;    // after loRotate
        vz_Vector withVecPos;  // after loRotateWithVec
        vz_Vector withVecDir;
    } cases[] = {
        {"at the origin facing -z", {0, 0, 0}, 0.0, {4, 0, 0}, {2, 0, 0}, {0, 0, 1}},
        // Heading pi/2: local (x, y, z) lies along global (-z, y, x).
        {"placed and turned", {10, 0, 0}, kPi / 2, {10, 0, 4}, {10, 0, 2}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe a, b, aLine, bLine;
        for (Probe* p : {&a, &b, &aLine, &bLine}) {
            p->glPlace(c.place);
            p->glSetAngle(c.head, 0.0, 0.0);
            p->setScale(2.0);
        }
        // Half a turn about the local line x = 1 takes the local origin to (2, 0, 0), and the
        // scale of 2 makes that 4 units. The first case ends at (4, 0, 0); in the second, local x
        // lies along global z, which gives (10, 0, 0) + (0, 0, 4).
        EXPECT_TRUE(a.loRotate(vz_Vector(1, 0, 0), VZ_AXIS_Y, kPi));
        EXPECT_TRUE(vecNear(a.getPos(), c.orbitPos));
        EXPECT_TRUE(angleNear(a.getOrientation(), c.head, 0, 0, 0.0));

        // Without the scale, the local point (2, 0, 0) stays 2 units away, hence (2, 0, 0) and
        // (10, 0, 2). The half turn also reverses the direction, in the second case from (1, 0, 0)
        // to (-1, 0, 0).
        EXPECT_TRUE(b.loRotateWithVec(vz_Vector(1, 0, 0), VZ_AXIS_Y, kPi));
        EXPECT_TRUE(vecNear(b.getPos(), c.withVecPos));
        EXPECT_TRUE(vecNear(b.getDirVec(), c.withVecDir));
        EXPECT_TRUE(b.consistent());

        // The same turns given as lines through (1, 0, 0) along local y.
        EXPECT_TRUE(aLine.loRotate(vz_Vector(1, 0, 0), vz_Vector(1, 1, 0), kPi));
        EXPECT_TRUE(vecNear(aLine.getPos(), c.orbitPos));
        EXPECT_TRUE(bLine.loRotateWithVec(1, 0, 0, 1, 1, 0, kPi));
        EXPECT_TRUE(vecNear(bLine.getPos(), c.withVecPos));
        EXPECT_TRUE(vecNear(bLine.getDirVec(), c.withVecDir));
    }
}

TEST(MatrixAdminTurn, LocalRotationsFollowTheFullTransform) {
    // Generic placement: loRotate equals the full transform applied to the
    // local origin turned about the local axis; loRotateWithVec conjugates
    // the turn by the rigid placement.
    Probe m, w;
    for (Probe* p : {&m, &w}) placeAwayFromDefaults(*p);
    // Both matrices are read before the turns, which change the placement they describe.
    const vz_Matrix G = m.getTransform();
    const vz_OrthoMatrix R = m.getRigidTransform();
    // Read from right to left: the centre (0.5, 1, -2) goes to the origin, the turn is made about
    // z, and the centre goes back.
    const vz_OrthoMatrix turn =
        translation(0.5, 1, -2) * rotation(0.9, VZ_AXIS_Z) * translation(-0.5, -1, 2);

    EXPECT_TRUE(m.loRotate(vz_Vector(0.5, 1, -2), VZ_AXIS_Z, 0.9));
    EXPECT_TRUE(vecNear(m.getPos(), (G * turn * vz_HVector(0, 0, 0, 1)).getXYZ()));

    EXPECT_TRUE(w.loRotateWithVec(vz_Vector(0.5, 1, -2), VZ_AXIS_Z, 0.9));
    // Q is the local turn expressed in global coordinates. Applied to the old placement it gives Q
    // * R = R * turn, because the inverse cancels R, so expectedRigid needs no inverse.
    const vz_OrthoMatrix Q = R * turn * R.getRigidInverse();
    // Q acts on the position held before the turn, so this literal has to agree with the one
    // placeAwayFromDefaults sets.
    EXPECT_TRUE(vecNear(w.getPos(), (Q * vz_HVector(1, 2, 3, 1)).getXYZ()));
    const vz_OrthoMatrix expectedRigid = R * turn;
    EXPECT_TRUE(matrixNear(w.getRigidTransform(), expectedRigid));
}

TEST(MatrixAdminTurn, LoRotateStaysRightWhenTheScaledTransformHasNoInverse) {
    // Combined x factor 1e-14: each factor is allowed, the product is not
    // invertible by the general inverse. The object lies on the local axis
    // it turns about, so it must stay where it is.
    Probe m;
    m.glPlace(5.0, 0.0, 0.0);
    ASSERT_TRUE(m.setScale(1e-7));
    // The two settings multiply: x gets 1e-7 * 1e-7 = 1e-14, while y and z get 1e-7 * 1e7 = 1.
    ASSERT_TRUE(m.setScale(1e-7, 1e7, 1e7));
    // Guards the premise: with an invertible transform the checks below would say nothing about
    // this case.
    ASSERT_TRUE(m.getTransform().isDegenerate());
    EXPECT_TRUE(m.loRotate(vz_Vector(0, 0, 0), VZ_AXIS_Z, kPi / 2));
    EXPECT_TRUE(vecNear(m.getPos(), 5, 0, 0));
    EXPECT_TRUE(m.loRotate(vz_Vector(0, 0, 0), vz_Vector(0, 0, 1), kPi / 2));
    EXPECT_TRUE(vecNear(m.getPos(), 5, 0, 0));
}

}  // namespace placement_test
