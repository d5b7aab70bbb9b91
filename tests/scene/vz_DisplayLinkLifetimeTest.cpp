// SPDX-License-Identifier: MIT
// A display link never points at a destroyed model: a model destroyed while
// registered leaves every list and stops being the camera or an eye camera,
// and a link destroyed first leaves its models nothing to call back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <vz/scene/vz_DisplayLink.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Light.h>

namespace {

// Touches every model the link points to, as a frame would; a dangling
// pointer shows up here under AddressSanitizer.
unsigned sumOfIds(const vz_DisplayLink& link) {
    unsigned sum = 0;
    for (const auto* list : {&link.getModels(), &link.getLightModels(), &link.getOverlayModels()}) {
        for (const vz_Model* m : *list) sum += m->getModelID();
    }
    // The camera is dereferenced with no null check, so this helper suits only links whose
    // getCamera() returns a model; both callers pass a vz_Scene. The eye cameras below may be null
    // and are skipped then.
    sum += link.getCamera()->getModelID();
    for (int eye = 0; eye < 2; ++eye) {
        if (const vz_Model* m = link.getStereoCamera(eye)) sum += m->getModelID();
    }
    return sum;
}

bool lists(const std::vector<vz_Model*>& list, const vz_Model* m) {
    return std::find(list.begin(), list.end(), m) != list.end();
}

// How a model is registered before it is destroyed.
struct Registration {
    const char* name;
    bool light;  // a light-shaped model (goes to the lights list)
    // A plain function pointer is enough because the lambdas in the table capture nothing; link
    // and model arrive as arguments, so one row can serve several tests.
    void (*registerIn)(vz_DisplayLink&, vz_Model*);
};

const Registration kRegistrations[] = {
    {"model", false, [](vz_DisplayLink& l, vz_Model* m) { l.addModel(m); }},
    {"light", true, [](vz_DisplayLink& l, vz_Model* m) { l.addModel(m); }},
    {"overlay", false, [](vz_DisplayLink& l, vz_Model* m) { l.addOverlayModel(m); }},
    {"camera", false, [](vz_DisplayLink& l, vz_Model* m) { l.setCamera(m); }},
    {"left eye", false, [](vz_DisplayLink& l, vz_Model* m) { l.setStereoCamera(0, m); }},
    {"right eye", false, [](vz_DisplayLink& l, vz_Model* m) { l.setStereoCamera(1, m); }},
    {"everywhere", false,
     [](vz_DisplayLink& l, vz_Model* m) {
         // One model holds five registrations at once, so its destruction has to undo all of them,
         // not just the first one found.
         l.addModel(m);
         l.addOverlayModel(m);
         l.setCamera(m);
         l.setStereoCamera(0, m);
         l.setStereoCamera(1, m);
     }},
};

}  // namespace

TEST(DisplayLinkLifetime, ADestroyedModelLeavesEveryListAndCamera) {
    // Both shapes are declared outside the loop so that they outlive every model attached to them.
    vz_Light light(VZ_LIGHTKIND_PARALLEL);
    vz_Block block(1.0, 1.0, 1.0);
    for (const Registration& r : kRegistrations) {
        SCOPED_TRACE(r.name);
        vz_Scene scene;
        vz_Model stays(&block);
        scene.addModel(&stays);
        // Read before registerIn, since the "camera" and "everywhere" rows replace the camera; the
        // scene must return to this same pointer once the model is gone.
        vz_Model* const defaultCamera = scene.getCamera();
        // The cast gives both branches of the conditional a common type: vz_Light* and vz_Block*
        // do not convert to each other, but each converts to vz_Shape*.
        auto dying = std::make_unique<vz_Model>(r.light ? static_cast<vz_Shape*>(&light) : &block);
        r.registerIn(scene, dying.get());
        // Kept only as an address to search for in the lists; it is never dereferenced after the
        // reset.
        const vz_Model* const gone = dying.get();
        dying.reset();

        EXPECT_GT(sumOfIds(scene), 0u);
        EXPECT_FALSE(lists(scene.getModels(), gone));
        EXPECT_FALSE(lists(scene.getLightModels(), gone));
        EXPECT_FALSE(lists(scene.getOverlayModels(), gone));
        EXPECT_EQ(scene.getCamera(), defaultCamera);
        EXPECT_EQ(scene.getStereoCamera(0), nullptr);
        EXPECT_EQ(scene.getStereoCamera(1), nullptr);
        // Comparing the whole list shows that the bystander is still there, exactly once, and that
        // nothing else was left behind.
        EXPECT_EQ(scene.getModels(), std::vector<vz_Model*>{&stays});
    }
}

TEST(DisplayLinkLifetime, ALinkDestroyedFirstLeavesItsModelsFreeToGo) {
    for (const Registration& r : kRegistrations) {
        SCOPED_TRACE(r.name);
        vz_Light light(VZ_LIGHTKIND_POINT);
        auto model = std::make_unique<vz_Model>(r.light ? &light : nullptr);
        auto link = std::make_unique<vz_DisplayLink>();
        r.registerIn(*link, model.get());
        link.reset();
        model.reset();  // must not call back into the destroyed link
    }
}

TEST(DisplayLinkLifetime, AModelRemovedFromOneListStillLeavesTheOthers) {
    vz_DisplayLink link;
    auto model = std::make_unique<vz_Model>();
    link.addModel(model.get());
    link.addOverlayModel(model.get());
    link.setCamera(model.get());
    // After this and setCamera(nullptr), the overlay entry is the one registration left. Dropping
    // the others must not stop the model's destruction from clearing it.
    link.removeModel(model.get());
    link.setCamera(nullptr);
    EXPECT_TRUE(lists(link.getOverlayModels(), model.get()));
    model.reset();
    EXPECT_TRUE(link.getOverlayModels().empty());
}

TEST(DisplayLinkLifetime, AModelNoLongerRegisteredOutlivesTheLinkSafely) {
    using Drop = void (*)(vz_DisplayLink&, vz_Model*);
    const Drop drops[] = {
        [](vz_DisplayLink& l, vz_Model* m) { l.removeModel(m); },
        [](vz_DisplayLink& l, vz_Model*) { l.removeAllModels(); },
        [](vz_DisplayLink& l, vz_Model*) { l.resetDisplay(); },
    };
    // Each way of dropping the model starts from a fresh pair, and the link goes before the model,
    // so a leftover registration on the model's side would reach a destroyed link.
    for (Drop drop : drops) {
        auto model = std::make_unique<vz_Model>();
        auto link = std::make_unique<vz_DisplayLink>();
        link->addModel(model.get());
        drop(*link, model.get());
        EXPECT_TRUE(link->getModels().empty());
        link.reset();
        model.reset();
    }
}

TEST(DisplayLinkLifetime, OneModelInSeveralLinksLeavesAllOfThem) {
    // On the heap so that it can be destroyed before b; the model must then forget a yet still
    // leave b's model list and camera.
    auto a = std::make_unique<vz_Scene>();
    vz_Scene b;
    auto model = std::make_unique<vz_Model>();
    a->addModel(model.get());
    b.addModel(model.get());
    b.setCamera(model.get());
    a.reset();
    model.reset();
    EXPECT_TRUE(b.getModels().empty());
    EXPECT_NE(b.getCamera(), nullptr);
    EXPECT_GT(sumOfIds(b), 0u);
}

namespace {

// The usual application scene: models as members, registered in the
// constructor and destroyed before the link itself.
class MemberScene : public vz_Scene {
public:
    MemberScene() : cube(&block), lamp(&light) {
        addModel(&cube);
        addModel(&lamp);
        setCamera(&eye);
    }
    // Members are built in declaration order, so block and light exist before cube and lamp take
    // their addresses. Destruction runs in reverse: eye, lamp, cube, then the shapes, and last the
    // vz_Scene base, which is therefore still alive as each model leaves it.
    vz_Block block{2.0, 2.0, 2.0};
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    vz_Model cube;
    vz_Model lamp;
    vz_Model eye;
};

}  // namespace

TEST(DisplayLinkLifetime, ASceneOwningItsModelsIsDestroyedCleanly) {
    auto scene = std::make_unique<MemberScene>();
    // The cube counts only as a model and the lamp only as a light; eye is set as camera without
    // being added, so it appears in neither count.
    EXPECT_EQ(scene->getModels().size(), 1u);
    EXPECT_EQ(scene->getLightModels().size(), 1u);
    scene.reset();
}
