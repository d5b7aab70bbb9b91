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

namespace {

// Each row holds one call that must be refused, together with the method name, code and message it
// must report. The first test below runs every row on its own probe, moved away from the defaults,
// then compares the result, the report and the state. Two further tests cover refusals that need
// another start: a fresh object, and a local point that becomes null only once it is turned.
struct Refusal {
    const char* name;
    // Hands back the method's own return value, which must be false for a refusal.
    std::function<bool(Probe&)> call;
    const char* method;
    // Tells overloads or causes apart within one method: setScale gives 1, 2 or 3 for its uniform,
    // single-axis and three-factor forms, while glUpvec gives 1 for a null vector and 2 for a
    // parallel one.
    int code;
    const char* message;
};

const char* const kZeroVector = "Zero-Vector Defined.";
const char* const kZeroScale = "Zero Scale Error.";
const char* const kParallel = "Up Vector Parallel Error.";

// Two points closer than 1e-6 count as one.
const vz_Vector kP(1.0, 1.0, 1.0);
// Lies 5e-7 from kP, half the limit, so the pair gives no line to turn about although the
// coordinates are unequal.
const vz_Vector kNearP(1.0 + 5e-7, 1.0, 1.0);

// The prdScale rows depend on the starting scale, because the product is tested and not the
// argument: 1.5 * 6e-9 and 3 * 3e-9 both give 9e-9. Changing placeAwayFromDefaults can therefore
// turn these rows into accepted calls.
std::vector<Refusal> refusals() {
    return {
        // The object starts from placeAwayFromDefaults: scale 1.5 * (2, 0.5, 3).
        {"setScale 0", [](Probe& m) { return m.setScale(0.0); }, "setScale", 1, kZeroScale},
        {"setScale -9e-9", [](Probe& m) { return m.setScale(-9e-9); }, "setScale", 1, kZeroScale},
        {"setScale axis", [](Probe& m) { return m.setScale(1e-9, VZ_AXIS_Y); }, "setScale", 2,
         kZeroScale},
        {"setScale unknown axis is still tested",
         [](Probe& m) { return m.setScale(0.0, static_cast<vz_Axis>(5)); }, "setScale", 2,
         kZeroScale},
        {"setScale xyz", [](Probe& m) { return m.setScale(1.0, 1.0, 0.0); }, "setScale", 3,
         kZeroScale},
        {"setScale xyz first", [](Probe& m) { return m.setScale(1e-9, 4.0, 4.0); }, "setScale", 3,
         kZeroScale},
        {"prdScale", [](Probe& m) { return m.prdScale(6e-9); }, "prdScale", 1, kZeroScale},
        {"prdScale axis", [](Probe& m) { return m.prdScale(1.9e-8, VZ_AXIS_Y); }, "prdScale", 2,
         kZeroScale},  // 0.5 * 1.9e-8 is below the limit
        {"prdScale xyz", [](Probe& m) { return m.prdScale(2.0, 2.0, 3e-9); }, "prdScale", 3,
         kZeroScale},
        {"glRotate A == B", [](Probe& m) { return m.glRotate(kP, kNearP, 1.0); }, "glRotate", 1,
         kZeroVector},
        {"glRotate six numbers", [](Probe& m) { return m.glRotate(1, 1, 1, 1, 1, 1, 1.0); },
         "glRotate", 2, kZeroVector},
        {"loRotate A == B", [](Probe& m) { return m.loRotate(kP, kP, 1.0); }, "loRotate", 1,
         kZeroVector},
        {"loRotate six numbers", [](Probe& m) { return m.loRotate(0, 0, 0, 0, 0, 0, 1.0); },
         "loRotate", 2, kZeroVector},
        {"glRotateWithVec A == B", [](Probe& m) { return m.glRotateWithVec(kP, kP, 1.0); },
         "glRotateWithVec", 1, kZeroVector},
        {"glRotateWithVec six numbers",
         [](Probe& m) { return m.glRotateWithVec(1, 1, 1, 1, 1, 1, 1.0); }, "glRotateWithVec", 2,
         kZeroVector},
        {"loRotateWithVec A == B", [](Probe& m) { return m.loRotateWithVec(kNearP, kP, 1.0); },
         "loRotateWithVec", 1, kZeroVector},
        {"loRotateWithVec six numbers",
         [](Probe& m) { return m.loRotateWithVec(1, 1, 1, 1, 1, 1, 1.0); }, "loRotateWithVec", 2,
         kZeroVector},
        {"glFocus at the position", [](Probe& m) { return m.glFocus(m.getPos()); }, "glFocus", 1,
         kZeroVector},
        {"glFocus next to the position",
         [](Probe& m) { return m.glFocus(m.getPos().x, m.getPos().y + 5e-7, m.getPos().z); },
         "glFocus", 1, kZeroVector},
        {"loFocus null", [](Probe& m) { return m.loFocus(vz_Vector(0, 0, 0)); }, "loFocus", 1,
         kZeroVector},
        {"loFocus null three numbers", [](Probe& m) { return m.loFocus(9e-7, 0, 0); }, "loFocus", 1,
         kZeroVector},
        {"glVec null", [](Probe& m) { return m.glVec(vz_Vector(0, 0, 0)); }, "glVec", 1,
         kZeroVector},
        {"glVec null three numbers", [](Probe& m) { return m.glVec(0, 1e-7, 0); }, "glVec", 1,
         kZeroVector},
        {"glUpvec null", [](Probe& m) { return m.glUpvec(0, 0, 0); }, "glUpvec", 1, kZeroVector},
        {"glUpvec along the direction", [](Probe& m) { return m.glUpvec(m.getDirVec() * 3.0); },
         "glUpvec", 2, kParallel},
        {"glUpvec against the direction",
         [](Probe& m) {
             // The direction is read from the probe because the start placement decides it. The
             // row above passes it three times as long, this one reversed, so neither length nor
             // sign may hide the parallel case.
             const vz_Vector d = m.getDirVec();
             return m.glUpvec(-d.x, -d.y, -d.z);
         },
         "glUpvec", 2, kParallel},
        {"loUpvec null", [](Probe& m) { return m.loUpvec(vz_Vector(0, 0, 0)); }, "loUpvec", 1,
         "UpVector Undefined Error."},
        {"loUpvec along the local direction", [](Probe& m) { return m.loUpvec(0, 0, -2); },
         "loUpvec", 2, kParallel},
        {"loUpvec against the local direction",
         [](Probe& m) { return m.loUpvec(vz_Vector(0, 0, 1)); }, "loUpvec", 2, kParallel},
    };
}

}  // namespace

TEST(MatrixAdminRefusal, EveryRefusalReportsAndLeavesEveryFieldAsItWas) {
    for (const Refusal& r : refusals()) {
        SCOPED_TRACE(r.name);
        ErrorCapture cap;
        Probe m;
        // Starting from the defaults would hide a refusal that resets a field to its default
        // value.
        placeAwayFromDefaults(m);
        const PlacementState before = m.state();
        EXPECT_FALSE(r.call(m));
        // The whole captured text is compared, so a second report or a different code fails as
        // well.
        EXPECT_EQ(cap.take(), ErrorCapture::report("vz_MatrixAdmin", r.method, r.code, r.message));
        EXPECT_TRUE(sameState(m.state(), before));
    }
}

TEST(MatrixAdminRefusal, FreshObjectRefusesAnUpVectorAlongItsDirection) {
    ErrorCapture cap;
    Probe m;
    // A new object looks along (0, 0, -1), so this up vector coincides with its direction.
    EXPECT_FALSE(m.glUpvec(0.0, 0.0, -1.0));
    EXPECT_EQ(cap.take(),
              ErrorCapture::report("vz_MatrixAdmin", "glUpvec", 2, "Up Vector Parallel Error."));
    // A null vector gets code 1, not the parallel code 2, so callers can tell the two causes
    // apart.
    EXPECT_FALSE(m.glUpvec(0.0, 0.0, 0.0));
    EXPECT_EQ(cap.take(),
              ErrorCapture::report("vz_MatrixAdmin", "glUpvec", 1, "Zero-Vector Defined."));
    EXPECT_TRUE(vecNear(m.getUpDirVec(), 0, 1, 0, 0.0));
}

TEST(MatrixAdminRefusal, LoFocusOnAPointThatTurningShrinksBelowTheNullLimitReportsCode2) {
    // A local point just above the null limit can drop below it through the
    // rounding of the turn. Find one such point for this orientation.
    Probe m;
    placeAwayFromDefaults(m);
    vz_Vector local;
    bool found = false;
    for (int i = 0; i < 4000 && !found; ++i) {
        // The value a is the polar angle and, times 37, the longitude. It runs from 0 to 3.999,
        // past pi, so the spiral reaches both poles.
        const double a = 0.001 * i;  // walk a spiral over the sphere
        vz_Vector p(std::cos(a * 37.0) * std::sin(a), std::sin(a * 37.0) * std::sin(a),
                    std::cos(a));
        // Scaling aims at a length of 1e-6; the loop after it then grows the point by a few units
        // in the last place until it just stops being null. A larger step could carry it too far
        // above the limit for rounding to bring it back.
        p *= 1e-6 / p.length();
        while (p.isNull()) p *= 1.0 + 4e-16;
        // The point itself is not null here, so loFocus cannot refuse it with code 1; only its
        // turned copy falls below the limit.
        if (m.toGlobalDirection(p).isNull()) {
            local = p;
            found = true;
        }
    }
    // Without a point the calls below would use a default vector and test something else, so the
    // test stops here.
    ASSERT_TRUE(found) << "no local point shrinks below the null limit when turned";

    ErrorCapture cap;
    // One snapshot serves both calls, since neither may change anything.
    const PlacementState before = m.state();
    EXPECT_FALSE(m.loFocus(local));
    EXPECT_EQ(cap.take(),
              ErrorCapture::report("vz_MatrixAdmin", "loFocus", 2, "Vector Undefined Error."));
    // Both forms of loFocus report the same code, unlike the rotations, whose code depends on the
    // overload.
    EXPECT_FALSE(m.loFocus(local.x, local.y, local.z));
    EXPECT_EQ(cap.take(),
              ErrorCapture::report("vz_MatrixAdmin", "loFocus", 2, "Vector Undefined Error."));
    EXPECT_TRUE(sameState(m.state(), before));
}

}  // namespace placement_test
