// SPDX-License-Identifier: MIT
// The engine's state cache sends a lit model's material to GL only when it
// differs from the material set for the model before it. Each of the
// seventeen values GL takes - ambient, diffuse, specular and emission (red,
// green, blue, alpha each) and shininess - must count: two adjacent models
// whose materials differ in any one of them are drawn each in its own.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include <vz/model/vz_Model.h>
#include "render/RenderTestSupport.h"
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>

namespace render_test {
namespace {

constexpr int kValueCount = 17;
using MaterialValues = std::array<GLfloat, kValueCount>;

const char* const kValueNames[kValueCount] = {
    "ambient red",   "ambient green",  "ambient blue",  "ambient alpha",  "diffuse red",
    "diffuse green", "diffuse blue",   "diffuse alpha", "specular red",   "specular green",
    "specular blue", "specular alpha", "emission red",  "emission green", "emission blue",
    "emission alpha", "shininess",
};

// The values of a material in the order GL's material calls take them.
MaterialValues valuesOf(const vz_Material& m) {
    MaterialValues v{};
    const vz_Color* colours[] = {m.getAmbient(), m.getDiffuse(), m.getSpecular(), m.getEmission()};
    for (int c = 0; c < 4; ++c) {
        for (int channel = 0; channel < 4; ++channel) v[c * 4 + channel] = colours[c]->col[channel];
    }
    v[16] = m.getShininess();
    return v;
}

// Changes value k alone (the material's own alpha would change all four).
void changeValue(vz_Material& m, int k) {
    if (k == 16) {
        ASSERT_TRUE(m.setShininess(m.getShininess() + 40.0f));
        return;
    }
    vz_Color* colours[] = {m.getAmbient(), m.getDiffuse(), m.getSpecular(), m.getEmission()};
    float& value = colours[k / 4]->col[k % 4];
    value = value > 0.5f ? value - 0.25f : value + 0.25f;
}

// A model that draws nothing and reads, before its own (empty) draw, the
// front material GL holds from the models drawn before it.
class MaterialProbe : public vz_Model {
public:
    explicit MaterialProbe(vz_Shape* shape) : vz_Model(shape) { setDrawFlags(VZ_DRAW_NONE); }
    void beforeDraw() override {
        glGetMaterialfv(GL_FRONT, GL_AMBIENT, seen.data());
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, seen.data() + 4);
        glGetMaterialfv(GL_FRONT, GL_SPECULAR, seen.data() + 8);
        glGetMaterialfv(GL_FRONT, GL_EMISSION, seen.data() + 12);
        glGetMaterialfv(GL_FRONT, GL_SHININESS, seen.data() + 16);
        ++reads;
    }
    MaterialValues seen{};
    int reads = 0;
};

vz_Material baseMaterial() {
    vz_Material m;
    m.setAmbient(0.2f, 0.3f, 0.4f);
    m.setDiffuse(0.6f, 0.5f, 0.7f);
    m.setSpecular(0.3f, 0.2f, 0.1f);
    m.setEmission(0.1f, 0.15f, 0.05f);
    m.setAlpha(0.9f);
    m.setShininess(30.0f);
    return m;
}

class DrawStateMaterial : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
        engine.prepare(kViewSize, kViewSize);
        first.glPlace(-4.0, 0.0, -60.0);
        second.glPlace(4.0, 0.0, -60.0);
    }

    // Draws `a`, then `b` right after it, lit, in one frame; returns the
    // material GL holds once both are drawn.
    MaterialValues drawPair(const vz_Material& a, const vz_Material& b) {
        first.assignMaterial(a);
        second.assignMaterial(b);
        vz_Scene scene;
        Light light(VZ_LIGHTKIND_PARALLEL, 1.0f);
        scene.addModel(&light.model);
        scene.addModel(&first);
        scene.addModel(&second);
        scene.addModel(&probe);
        engine.attachScene(&scene);
        const int readsBefore = probe.reads;
        EXPECT_TRUE(view.renderEngine(engine));
        EXPECT_EQ(view.glError(), 0u);
        EXPECT_EQ(probe.reads, readsBefore + 1);
        engine.attachScene(nullptr);
        return probe.seen;
    }

    GlTestView view{kViewSize, kViewSize};
    vz_GraphicsEngine engine;
    vz_Block box{4.0, 4.0, 4.0};
    vz_Model first{&box};
    vz_Model second{&box};
    MaterialProbe probe{&box};
};

}  // namespace

TEST_F(DrawStateMaterial, EveryOneOfTheSeventeenValuesSetsTheNextModelsMaterial) {
    const vz_Material base = baseMaterial();
    // The same material twice: what GL holds is that material (the probe
    // reads what the models set).
    ASSERT_EQ(drawPair(base, base), valuesOf(base));
    for (int k = 0; k < kValueCount; ++k) {
        SCOPED_TRACE(kValueNames[k]);
        vz_Material changed = base;
        changeValue(changed, k);
        const MaterialValues want = valuesOf(changed);
        ASSERT_NE(want, valuesOf(base));
        const MaterialValues got = drawPair(base, changed);
        for (int i = 0; i < kValueCount; ++i) {
            EXPECT_EQ(got[i], want[i]) << kValueNames[i] << " after a change of " << kValueNames[k];
        }
    }
}

}  // namespace render_test
