// SPDX-License-Identifier: MIT
// A model never points at a destroyed shape: a shape destroyed while
// attached leaves its models without a shape, and a model destroyed or moved
// to another shape first is no longer told anything.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <vz/model/vz_Model.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Light.h>

TEST(ModelShapeLifetime, AShapeDestroyedWhileAttachedLeavesEveryModelWithoutShape) {
    auto shape = std::make_unique<vz_Block>(1.0, 2.0, 3.0);
    std::vector<std::unique_ptr<vz_Model>> models;
    for (int i = 0; i < 3; ++i) models.push_back(std::make_unique<vz_Model>(shape.get()));
    const vz_DrawMode mode = models[0]->getDrawFlags();
    shape.reset();
    for (const auto& m : models) {
        EXPECT_EQ(m->getAttachedShape(), nullptr);
        EXPECT_EQ(m->getDrawFlags(), mode);  // the draw mode stays as it was
    }
}

TEST(ModelShapeLifetime, ModelsThatWentFirstAreNotTouchedByTheShapesEnd) {
    struct Case {
        const char* name;
        void (*leave)(std::unique_ptr<vz_Model>&, vz_Shape* other);
    };
    const Case cases[] = {
        {"model destroyed", [](std::unique_ptr<vz_Model>& m, vz_Shape*) { m.reset(); }},
        {"other shape attached",
         [](std::unique_ptr<vz_Model>& m, vz_Shape* other) { m->attachShape(other); }},
        {"shape set to null",
         [](std::unique_ptr<vz_Model>& m, vz_Shape*) { m->attachShape(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vz_Light other(VZ_LIGHTKIND_PARALLEL);
        auto shape = std::make_unique<vz_IndexFaceSet>();
        auto model = std::make_unique<vz_Model>(shape.get());
        c.leave(model, &other);
        vz_Shape* const shown = model ? model->getAttachedShape() : nullptr;
        shape.reset();  // would write into a destroyed model without the fix
        if (model) {
            EXPECT_EQ(model->getAttachedShape(), shown);
        }
    }
}

TEST(ModelShapeLifetime, AttachingTheSameShapeTwiceNeedsOneDetach) {
    auto shape = std::make_unique<vz_Block>(1.0, 1.0, 1.0);
    vz_Model model(shape.get());
    model.attachShape(shape.get());
    shape.reset();
    EXPECT_EQ(model.getAttachedShape(), nullptr);
}

TEST(ModelShapeLifetime, AShapeOutlivingAModelThatOutlivedAnotherShapeStaysAttached) {
    vz_Block kept(1.0, 1.0, 1.0);
    auto dropped = std::make_unique<vz_Block>(2.0, 2.0, 2.0);
    vz_Model model(dropped.get());
    model.attachShape(&kept);
    dropped.reset();
    EXPECT_EQ(model.getAttachedShape(), &kept);
}
