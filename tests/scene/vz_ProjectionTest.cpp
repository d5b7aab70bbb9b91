// SPDX-License-Identifier: MIT
#include <vz/scene/vz_Projection.h>

#include <gtest/gtest.h>

#include <limits>

#include "support/ErrorCapture.h"

namespace {

// Exercises the projection classes: the mode and type bookkeeping of the base, the range checks of
// the perspective, and the unchecked six-value boxes of frustum and ortho. Values go in through
// constructors, setters and copies, and come back through getters. An ErrorCapture declared at the
// top of a test collects the error reports raised after it, and take() hands them over as one
// string. Comparing that string with the expected text, or with an empty one, shows which values
// were refused and in which order.
constexpr double kPi = 3.141592653589793;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds the full expected text of one report. The class name and the code 1 are the same for the
// three perspective setters, so only method and message vary.
std::string perspectiveReport(const char* method, const char* message) {
    return ErrorCapture::report("vz_Perspective", method, 1, message);
}

// These strings live at namespace scope because the case table further down points at them and
// other tests join them with +.
const std::string kFovyError = perspectiveReport("setFovy", "Fovy Angle Error.");
const std::string kNearError = perspectiveReport("setNear", "Near Plane Distance Error.");
const std::string kFarError = perspectiveReport("setFar", "Far Plane Distance Error.");

}  // namespace

// A mode can arrive through the constructor or through the setter, and both paths must give the
// same type, so each row goes through both.
TEST(ProjectBase, EachKnownModeSetsItsObjectType) {
    struct Case {
        int mode;
        vz_ObjectType type;
    };
    const Case cases[] = {
        {VZ_PROJECTION_NONE, VZ_PROJECTBASE},
        {VZ_PROJECTION_PERSPECTIVE, VZ_PERSPECTIVE},
        {VZ_PROJECTION_FRUSTUM, VZ_FRUSTUM},
        {VZ_PROJECTION_ORTHO, VZ_ORTHO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        vz_ProjectBase constructed(c.mode);
        EXPECT_EQ(constructed.getProjectionMode(), c.mode);
        EXPECT_EQ(constructed.getType(), c.type);

        // Starting from a vz_Ortho means the first three rows need a real change of type, away
        // from VZ_ORTHO.
        vz_Ortho changed;
        changed.setProjectionMode(c.mode);
        EXPECT_EQ(changed.getProjectionMode(), c.mode);
        EXPECT_EQ(changed.getType(), c.type);
    }
}

TEST(ProjectBase, UnknownModeIsStoredButLeavesTheTypeAsItWas) {
    vz_ProjectBase fresh(7);
    EXPECT_EQ(fresh.getProjectionMode(), 7);
    // No known mode was ever set on this object, so its type is still the one from the base
    // object.
    EXPECT_EQ(fresh.getType(), VZ_BASEOBJECT);

    vz_Perspective perspective;
    // Moving to frustum first separates two outcomes: an unknown mode keeps the last known type,
    // VZ_FRUSTUM, and does not return to the type of the object's class.
    perspective.setProjectionMode(VZ_PROJECTION_FRUSTUM);
    for (int mode : {5, -1, 4}) {
        perspective.setProjectionMode(mode);
        EXPECT_EQ(perspective.getProjectionMode(), mode);
        EXPECT_EQ(perspective.getType(), VZ_FRUSTUM);
    }
}

TEST(Projection, DefaultsAndOwnModeOfEachKind) {
    // The capture comes before the objects so that a report raised inside a default constructor
    // would be caught too.
    ErrorCapture cap;
    vz_Perspective perspective;
    EXPECT_EQ(perspective.getProjectionMode(), VZ_PROJECTION_PERSPECTIVE);
    EXPECT_EQ(perspective.getType(), VZ_PERSPECTIVE);
    // The expected value is 40 degrees in radians, about 0.698. It is computed here, so the
    // comparison allows for rounding in the last digits.
    EXPECT_DOUBLE_EQ(perspective.getFovy(), 2.0 * kPi / 9.0);
    EXPECT_EQ(perspective.getNear(), 1.0);
    EXPECT_EQ(perspective.getFar(), 6000.0);

    vz_Frustum frustum;
    EXPECT_EQ(frustum.getProjectionMode(), VZ_PROJECTION_FRUSTUM);
    EXPECT_EQ(frustum.getType(), VZ_FRUSTUM);
    // The order is left, right, bottom, top, near, far, as in the constructor; the index printed
    // on failure names the value.
    const double frustumValues[] = {frustum.getLeft(),   frustum.getRight(), frustum.getBottom(),
                                    frustum.getTop(),    frustum.getNear(),  frustum.getFar()};
    const double frustumDefaults[] = {-10.0, 10.0, -10.0, 10.0, 1.0, 6000.0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(frustumValues[i], frustumDefaults[i]) << i;

    vz_Ortho ortho;
    EXPECT_EQ(ortho.getProjectionMode(), VZ_PROJECTION_ORTHO);
    EXPECT_EQ(ortho.getType(), VZ_ORTHO);
    const double orthoValues[] = {ortho.getLeft(), ortho.getRight(), ortho.getBottom(),
                                  ortho.getTop(),  ortho.getNear(),  ortho.getFar()};
    const double orthoDefaults[] = {-500.0, 500.0, -500.0, 500.0, 0.0, 10000.0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(orthoValues[i], orthoDefaults[i]) << i;

    EXPECT_EQ(cap.take(), "");
}

TEST(Perspective, SettersStoreValuesInRangeAndReportTheRest) {
    using Setter = void (vz_Perspective::*)(double);
    using Getter = double (vz_Perspective::*)() const;
    // One row pairs a setter with its getter through member pointers, so a single loop can run the
    // same check on the three values.
    struct Case {
        const char* name;
        Setter set;
        Getter get;
        double value;
        const std::string* report;  // null when the value is accepted
    };
    // The field of view must lie above 0 and up to pi inclusive; near and far must be above 0. NaN
    // is refused as well. Near and far are not checked against each other, so near 9000 and far
    // 0.5 are accepted.
    const Case cases[] = {
        {"fovy pi", &vz_Perspective::setFovy, &vz_Perspective::getFovy, kPi, nullptr},
        {"fovy tiny", &vz_Perspective::setFovy, &vz_Perspective::getFovy, 1e-9, nullptr},
        {"fovy above pi", &vz_Perspective::setFovy, &vz_Perspective::getFovy, kPi + 0.001,
         &kFovyError},
        {"fovy zero", &vz_Perspective::setFovy, &vz_Perspective::getFovy, 0.0, &kFovyError},
        {"fovy negative", &vz_Perspective::setFovy, &vz_Perspective::getFovy, -0.5, &kFovyError},
        {"fovy NaN", &vz_Perspective::setFovy, &vz_Perspective::getFovy, kNaN, &kFovyError},
        {"near small", &vz_Perspective::setNear, &vz_Perspective::getNear, 0.01, nullptr},
        {"near above far", &vz_Perspective::setNear, &vz_Perspective::getNear, 9000.0, nullptr},
        {"near zero", &vz_Perspective::setNear, &vz_Perspective::getNear, 0.0, &kNearError},
        {"near negative", &vz_Perspective::setNear, &vz_Perspective::getNear, -1.0, &kNearError},
        {"near NaN", &vz_Perspective::setNear, &vz_Perspective::getNear, kNaN, &kNearError},
        {"far below near", &vz_Perspective::setFar, &vz_Perspective::getFar, 0.5, nullptr},
        {"far zero", &vz_Perspective::setFar, &vz_Perspective::getFar, 0.0, &kFarError},
        {"far negative", &vz_Perspective::setFar, &vz_Perspective::getFar, -6000.0, &kFarError},
        {"far NaN", &vz_Perspective::setFar, &vz_Perspective::getFar, kNaN, &kFarError},
    };
    ErrorCapture cap;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting values 1, 2 and 3 are valid and differ from the values under test, so a
        // refused value that was stored anyway would show.
        vz_Perspective perspective(1.0, 2.0, 3.0);
        const double before = (perspective.*c.get)();
        (perspective.*c.set)(c.value);
        EXPECT_EQ((perspective.*c.get)(), c.report ? before : c.value);
        // take() must also empty the capture, because accepted rows follow refused ones and expect
        // no text.
        EXPECT_EQ(cap.take(), c.report ? *c.report : "");
    }
}

TEST(Perspective, SetParametersJudgesEachValueOnItsOwn) {
    ErrorCapture cap;
    vz_Perspective perspective(1.0, 5.0, 50.0);
    // Only -1 is refused: the field of view stays 1, while near and far become 2 and 3.
    perspective.setParameters(-1.0, 2.0, 3.0);
    EXPECT_EQ(cap.take(), kFovyError);
    EXPECT_EQ(perspective.getFovy(), 1.0);
    EXPECT_EQ(perspective.getNear(), 2.0);
    EXPECT_EQ(perspective.getFar(), 3.0);

    // The refused values fall back to 2 and 3 from the previous call, not to the 5 and 50 of the
    // constructor. The reports come in the order near, far.
    perspective.setParameters(0.5, -2.0, 0.0);
    EXPECT_EQ(cap.take(), kNearError + kFarError);
    EXPECT_EQ(perspective.getFovy(), 0.5);
    EXPECT_EQ(perspective.getNear(), 2.0);
    EXPECT_EQ(perspective.getFar(), 3.0);
}

TEST(Perspective, RefusedConstructorArgumentsLeaveTheDefaults) {
    ErrorCapture cap;
    vz_Perspective allRefused(0.0, -1.0, 0.0);
    EXPECT_EQ(cap.take(), kFovyError + kNearError + kFarError);
    EXPECT_EQ(allRefused.getFovy(), vz_Perspective::kDefaultFovy);
    EXPECT_EQ(allRefused.getNear(), vz_Perspective::kDefaultNear);
    EXPECT_EQ(allRefused.getFar(), vz_Perspective::kDefaultFar);

    // 4.0 lies above pi, so only the field of view takes its default; a refusal does not discard
    // the other two arguments.
    vz_Perspective fovyRefused(4.0, 2.0, 3.0);
    EXPECT_EQ(cap.take(), kFovyError);
    EXPECT_EQ(fovyRefused.getFovy(), vz_Perspective::kDefaultFovy);
    EXPECT_EQ(fovyRefused.getNear(), 2.0);
    EXPECT_EQ(fovyRefused.getFar(), 3.0);
}

TEST(Perspective, CopiesTakeTheValuesAndResetTheModeWithoutReports) {
    ErrorCapture cap;
    vz_Perspective source(kPi, 100.0, 10.0);  // far below near is allowed
    // The source gets a mode that is not its own, so the checks can tell a copied mode from a
    // reset one.
    source.setProjectionMode(5);

    vz_Perspective copied(source);
    EXPECT_EQ(copied.getProjectionMode(), VZ_PROJECTION_PERSPECTIVE);
    EXPECT_EQ(copied.getType(), VZ_PERSPECTIVE);
    EXPECT_EQ(copied.getFovy(), kPi);
    EXPECT_EQ(copied.getNear(), 100.0);
    EXPECT_EQ(copied.getFar(), 10.0);

    vz_Perspective assigned;
    // Mode and type are both moved away from the perspective first; assignment has to bring back
    // both, not just the three values.
    assigned.setProjectionMode(VZ_PROJECTION_NONE);
    assigned = source;
    EXPECT_EQ(assigned.getProjectionMode(), VZ_PROJECTION_PERSPECTIVE);
    EXPECT_EQ(assigned.getType(), VZ_PERSPECTIVE);
    EXPECT_EQ(assigned.getFovy(), kPi);
    EXPECT_EQ(assigned.getNear(), 100.0);
    EXPECT_EQ(assigned.getFar(), 10.0);

    EXPECT_EQ(cap.take(), "");
}

// Frustum and ortho share their interface and accept every value.
template <typename T>
class ClipBox : public ::testing::Test {};
using ClipBoxTypes = ::testing::Types<vz_Frustum, vz_Ortho>;
// Each TYPED_TEST of this suite runs once for vz_Frustum and once for vz_Ortho, with TypeParam
// naming the type.
TYPED_TEST_SUITE(ClipBox, ClipBoxTypes);

namespace {

// Works for both box types because they have the same six getters. The array is taken by
// reference, so a list of any length but six does not compile.
template <typename T>
void expectValues(const T& box, const double (&expected)[6]) {
    const double values[] = {box.getLeft(), box.getRight(), box.getBottom(),
                             box.getTop(),  box.getNear(),  box.getFar()};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(values[i], expected[i]) << "value " << i;
}

}  // namespace

TYPED_TEST(ClipBox, StoresAnyValuesInOrderWithoutReports) {
    ErrorCapture cap;
    // Left above right, bottom above top, near negative and far zero: a perspective would refuse
    // the last two, while a box stores them silently.
    const double inverted[] = {5.0, -5.0, 2.0, -2.0, -1.0, 0.0};
    TypeParam box(5.0, -5.0, 2.0, -2.0, -1.0, 0.0);
    expectValues(box, inverted);

    const double mixed[] = {-1.0, 2.0, -3.0, 4.0, 0.5, 60.0};
    box.setParameters(-1.0, 2.0, -3.0, 4.0, 0.5, 60.0);
    expectValues(box, mixed);

    // The six values differ from one another, so a setter that wrote to the wrong field would
    // show.
    box.setLeft(-7.0);
    box.setRight(7.0);
    box.setBottom(-8.0);
    box.setTop(8.0);
    box.setNear(-9.0);
    box.setFar(-10.0);
    const double single[] = {-7.0, 7.0, -8.0, 8.0, -9.0, -10.0};
    expectValues(box, single);

    EXPECT_EQ(cap.take(), "");
}

TYPED_TEST(ClipBox, CopiesTakeTheValuesAndResetTheMode) {
    const double values[] = {-1.0, 2.0, -3.0, 4.0, 5.0, 6.0};
    TypeParam source(-1.0, 2.0, -3.0, 4.0, 5.0, 6.0);
    // An untouched object supplies the expected mode and type, which differ between the two box
    // types.
    const TypeParam fresh;
    source.setProjectionMode(VZ_PROJECTION_NONE);

    TypeParam copied(source);
    expectValues(copied, values);
    EXPECT_EQ(copied.getProjectionMode(), fresh.getProjectionMode());
    EXPECT_EQ(copied.getType(), fresh.getType());

    TypeParam assigned;
    // 9 is not a known mode, so it changes the mode but not the type, and the assignment must
    // restore the mode.
    assigned.setProjectionMode(9);
    assigned = source;
    expectValues(assigned, values);
    EXPECT_EQ(assigned.getProjectionMode(), fresh.getProjectionMode());
    EXPECT_EQ(assigned.getType(), fresh.getType());
}
