// SPDX-License-Identifier: MIT
#include <vz/scene/vz_DisplayLink.h>

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Light.h>
#include "support/ErrorCapture.h"

namespace {

using Models = std::vector<vz_Model*>;

}  // namespace

// Checks how a display link files models into separate lists, falls back to its own camera and
// projection, and counts projection changes, and how a scene built on it adds background and fog
// state. Each test builds fresh objects, drives them through setters and reads the result back
// through getters. Pointer comparisons matter as much as values here, because several rules
// concern which object the link hands out. The two compile-time checks come first: copying either
// type would duplicate an id and a camera that belong to one object.
static_assert(!std::is_copy_constructible<vz_DisplayLink>::value, "a link owns its id and camera");
static_assert(!std::is_copy_assignable<vz_Scene>::value, "a scene owns its id and camera");

TEST(DisplayLink, StartsEmptyWithItsOwnCameraAndPerspective) {
    vz_DisplayLink link;
    EXPECT_EQ(link.getType(), VZ_DISPLAYLINK);
    EXPECT_TRUE(link.getModels().empty());
    EXPECT_TRUE(link.getLightModels().empty());
    EXPECT_TRUE(link.getOverlayModels().empty());
    ASSERT_NE(link.getCamera(), nullptr);
    EXPECT_EQ(link.getCamera()->getAttachedShape(), nullptr);
    ASSERT_EQ(link.getProjection()->getProjectionMode(), VZ_PROJECTION_PERSPECTIVE);
    auto* p = static_cast<vz_Perspective*>(link.getProjection());
    // The default field of view is 2*pi/9 radians, which is 40 degrees.
    EXPECT_DOUBLE_EQ(p->getFovy(), 0.6981317007977318);
    EXPECT_DOUBLE_EQ(p->getNear(), 1.0);
    EXPECT_DOUBLE_EQ(p->getFar(), 6000.0);
    EXPECT_EQ(link.getProjectionRevision(), 0);
    EXPECT_EQ(link.getStereoCamera(0), nullptr);
    // An eye without a projection of its own answers with the link's main projection, whereas an
    // eye without a camera answers null.
    EXPECT_EQ(link.getStereoProjection(0), link.getProjection());
    EXPECT_EQ(link.getStereoProjection(1), link.getProjection());
    EXPECT_TRUE(link.isOverlayPerEye());
}

TEST(DisplayLink, DisplayIdsAreUniqueAndReusedAfterDestruction) {
    vz_DisplayLink a;
    int released;
    {
        // The inner block ends b's life while a is still alive. The id b gives back is then the
        // one c must pick up, and a's id stays taken throughout.
        vz_DisplayLink b;
        EXPECT_NE(a.getDisplayID(), b.getDisplayID());
        released = b.getDisplayID();
    }
    vz_DisplayLink c;
    EXPECT_EQ(c.getDisplayID(), released);
}

TEST(DisplayLink, ModelsAreRoutedByShapeKindAndNeverListedTwice) {
    vz_Light lamp(VZ_LIGHTKIND_PARALLEL);
    // What makes this model a light is the shape attached to it; a and b have no shape and land in
    // the ordinary list.
    vz_Model light(&lamp), a, b;
    vz_DisplayLink link;
    link.addModel(&a);
    link.addModel(&light);
    link.addModel(&b);
    // The list runs {a}, {a, b}, then {b, a}: adding a listed model again changes its place, not
    // the count.
    link.addModel(&a);  // moves a to the end
    link.addModel(nullptr);
    EXPECT_EQ(link.getModels(), (Models{&b, &a}));
    EXPECT_EQ(link.getLightModels(), (Models{&light}));

    link.addOverlayModel(&light);  // lights are never overlays
    link.addOverlayModel(&a);
    link.addOverlayModel(&b);
    link.addOverlayModel(&a);
    EXPECT_EQ(link.getOverlayModels(), (Models{&b, &a}));
    EXPECT_EQ(link.getModels(), (Models{&b, &a})) << "overlays are a separate registration";

    // One removeModel call serves both the ordinary and the light list, but leaves the overlay
    // registration of a in place.
    link.removeModel(&light);
    link.removeModel(&a);
    EXPECT_EQ(link.getModels(), (Models{&b}));
    EXPECT_TRUE(link.getLightModels().empty());
    EXPECT_EQ(link.getOverlayModels(), (Models{&b, &a}));
    link.removeOverlayModel(&b);
    EXPECT_EQ(link.getOverlayModels(), (Models{&a}));
}

TEST(DisplayLink, NullCameraRestoresTheDefaultCamera) {
    vz_DisplayLink link;
    // The default camera has to outlive its replacement, since the same pointer is expected back
    // after the null call.
    vz_Model* defaultCamera = link.getCamera();
    vz_Model other;
    link.setCamera(&other);
    EXPECT_EQ(link.getCamera(), &other);
    link.setCamera(nullptr);
    EXPECT_EQ(link.getCamera(), defaultCamera);
}

// The revision counts calls with a non-null projection, even those that change nothing: frustum 1,
// mode 0 gives 2, the impostor 3, and null leaves it at 3.
TEST(DisplayLink, SetProjectionCopiesTheValuesAndAdvancesTheRevision) {
    vz_DisplayLink link;
    vz_Frustum frustum(-1, 1, -2, 2, 3, 40);
    link.setProjection(&frustum);
    frustum.setLeft(-99);  // the link keeps its own copy
    ASSERT_EQ(link.getProjection()->getProjectionMode(), VZ_PROJECTION_FRUSTUM);
    auto* copy = static_cast<vz_Frustum*>(link.getProjection());
    EXPECT_NE(copy, &frustum);
    EXPECT_EQ(copy->getLeft(), -1);
    EXPECT_EQ(copy->getFar(), 40);
    EXPECT_EQ(link.getProjectionRevision(), 1);

    vz_ProjectBase none;  // mode 0: the projection stays, the revision moves
    link.setProjection(&none);
    EXPECT_EQ(link.getProjection(), copy);
    EXPECT_EQ(link.getProjectionRevision(), 2);

    // The mode alone must not decide the cast: this object claims ortho but has none of the
    // vz_Ortho fields a copy would read.
    vz_ProjectBase impostor(VZ_PROJECTION_ORTHO);  // mode 3 but not a vz_Ortho
    link.setProjection(&impostor);
    EXPECT_EQ(link.getProjection(), copy);
    EXPECT_EQ(link.getProjectionRevision(), 3);

    link.setProjection(nullptr);
    EXPECT_EQ(link.getProjectionRevision(), 3);

    vz_Ortho ortho(-5, 5, -6, 6, 0, 100);
    link.setProjection(&ortho);
    ASSERT_EQ(link.getProjection()->getProjectionMode(), VZ_PROJECTION_ORTHO);
    EXPECT_EQ(static_cast<vz_Ortho*>(link.getProjection())->getTop(), 6);
}

TEST(DisplayLink, SetProjectionOfAPerspectiveReturnsToTheOwnPerspective) {
    vz_DisplayLink link;
    // The pointer is kept to show that the link's own perspective survives while an ortho is
    // active, and that new perspective values are written into that same object.
    vz_ProjectBase* own = link.getProjection();
    vz_Ortho ortho;
    link.setProjection(&ortho);
    vz_Perspective narrow(0.5, 2.0, 500.0);
    ErrorCapture capture;
    link.setProjection(&narrow);
    EXPECT_EQ(link.getProjection(), own);
    auto* p = static_cast<vz_Perspective*>(own);
    EXPECT_DOUBLE_EQ(p->getFovy(), 0.5);
    EXPECT_DOUBLE_EQ(p->getNear(), 2.0);
    EXPECT_DOUBLE_EQ(p->getFar(), 500.0);
    EXPECT_EQ(capture.take(), "");
}

TEST(DisplayLink, StereoEyesOutsideZeroAndOneAreIgnored) {
    vz_DisplayLink link;
    vz_Model left;
    // The out-of-range call comes first, so the null checks below also show that it did not spill
    // into eye 1.
    link.setStereoCamera(2, &left);
    link.setStereoCamera(0, &left);
    EXPECT_EQ(link.getStereoCamera(0), &left);
    EXPECT_EQ(link.getStereoCamera(1), nullptr);
    EXPECT_EQ(link.getStereoCamera(2), nullptr);
    EXPECT_EQ(link.getStereoProjection(-1), nullptr);

    vz_Ortho ortho(-1, 1, -1, 1, 0, 10);
    link.setStereoProjection(1, &ortho);
    vz_ProjectBase* eye = link.getStereoProjection(1);
    ASSERT_EQ(eye->getProjectionMode(), VZ_PROJECTION_ORTHO);
    EXPECT_NE(eye, link.getProjection());
    EXPECT_EQ(link.getProjectionRevision(), 0) << "eye projections do not move the revision";

    // Null drops the eye's own projection, so the eye follows the main one again.
    link.setStereoProjection(1, nullptr);
    EXPECT_EQ(link.getStereoProjection(1), link.getProjection());

    link.setStereoProjection(0, &ortho);
    link.resetStereo();
    EXPECT_EQ(link.getStereoCamera(0), nullptr);
    EXPECT_EQ(link.getStereoProjection(0), link.getProjection());
}

TEST(DisplayLink, ResetDisplayEmptiesTheListsAndRestoresTheDefaults) {
    vz_DisplayLink link;
    vz_Model camera, a;
    vz_Ortho ortho;
    vz_ProjectBase* ownPerspective = link.getProjection();
    link.addModel(&a);
    link.addOverlayModel(&a);
    link.setCamera(&camera);
    link.setProjection(&ortho);
    link.setStereoCamera(0, &camera);
    link.resetDisplay();
    EXPECT_TRUE(link.getModels().empty());
    EXPECT_TRUE(link.getOverlayModels().empty());
    EXPECT_NE(link.getCamera(), &camera);
    EXPECT_EQ(link.getProjection(), ownPerspective);
    // Two steps: setProjection moved the revision to 1 and the reset moved it to 2. The reset does
    // not set the counter back to 0.
    EXPECT_EQ(link.getProjectionRevision(), 2);
    EXPECT_EQ(link.getStereoCamera(0), nullptr);
}

TEST(Scene, DefaultsAndFogChangedFlag) {
    vz_Scene scene;
    EXPECT_EQ(scene.getType(), VZ_SCENE);
    EXPECT_EQ(scene.getBackgroundColor(), vz_Color(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(scene.isBlending());
    EXPECT_EQ(scene.getFogMode(), VZ_FOG_OFF);
    EXPECT_EQ(scene.getFogHint(), VZ_FOG_DONT_CARE);
    EXPECT_EQ(scene.getFogStart(), 1.0);
    EXPECT_EQ(scene.getFogEnd(), 5.0);
    EXPECT_EQ(scene.getFogDensity(), 0.35);
    EXPECT_EQ(scene.getFogColor(), vz_Color(0.5f, 0.5f, 0.5f));

    // Taking the flag also clears it, hence the pairs of calls: the first answers true, the second
    // false until a fog setter runs again.
    EXPECT_TRUE(scene.takeFogChanged()) << "a new scene's fog is applied once";
    EXPECT_FALSE(scene.takeFogChanged());
    scene.setFogMode(7);  // stored unvalidated
    EXPECT_EQ(scene.getFogMode(), 7);
    EXPECT_TRUE(scene.takeFogChanged());
    EXPECT_FALSE(scene.takeFogChanged());
    // Two changes before one take are answered by a single true.
    scene.setFogRange(2.0, 9.0);
    scene.setFogColor(0.1, 0.2, 0.3, 0.4);
    EXPECT_TRUE(scene.takeFogChanged());
    EXPECT_FLOAT_EQ(scene.getFogColor().getA(), 0.4f);

    scene.setBackgroundColor(0.25f, 0.5f, 0.75f);
    EXPECT_EQ(scene.getBackgroundColor(), vz_Color(0.25f, 0.5f, 0.75f));
    // The three-argument setter leaves the background opaque, with alpha 1.
    EXPECT_FLOAT_EQ(scene.getBackgroundColor().getA(), 1.0f);
}

TEST(Scene, CanBeDestroyedThroughEitherBase) {
    // Deleting through a base pointer needs a virtual destructor in that base, so both bases are
    // exercised. There is no expectation; the deletes themselves are the test.
    vz_DisplayLink* asLink = new vz_Scene;
    delete asLink;
    vz_Fog* asFog = new vz_Scene;
    delete asFog;
}
