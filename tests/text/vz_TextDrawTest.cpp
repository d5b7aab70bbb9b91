// SPDX-License-Identifier: MIT
// Text drawn for real under Xvfb: HUD boxes where the font metrics put
// them, colour and alpha, labels at the projected anchor, depth hiding,
// UTF-8 glyphs, one glyph texture per view, and a missing font.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "TextTestSupport.h"
#include <vz/material/vz_Material.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Light.h>
#include "support/ErrorCapture.h"
#include <vz/text/vz_Font.h>

using text_test::Box;
using text_test::boundsNear;
using text_test::boundsNotNear;
using text_test::Rgba;
using text_test::TextViewFixture;

namespace {

using TextDrawTest = TextViewFixture;

const Rgba kGreen = GlTestView::rgb(0.0f, 1.0f, 0.0f);
const Rgba kBlack = GlTestView::rgb(0.0f, 0.0f, 0.0f);

vz_Material flat(float r, float g, float b) {
    vz_Material m;
    m.setAmbient(r, g, b);
    m.setDiffuse(0.0f, 0.0f, 0.0f);
    m.setSpecular(0.0f, 0.0f, 0.0f);
    return m;
}

}  // namespace

// The background box of a corner text spans the measured block plus its
// padding, margin pixels in from the corner's edges, in its exact colour:
// fog, lighting and a face right in front of the camera do not touch it.
TEST_F(TextDrawTest, CornerTextCoversItsMeasuredBoxWhateverTheScene) {
    // A lit face filling the view just before the camera, in thick fog.
    vz_Light light(VZ_LIGHTKIND_PARALLEL);
    vz_Model lamp(&light);
    lamp.glVec(0.0, 0.0, -1.0);
    vz_Block wall(200.0, 200.0, 1.0);
    vz_Model front(&wall);
    front.glPlace(0.0, 0.0, 45.0);
    front.assignMaterial(flat(0.5f, 0.2f, 0.8f));
    scene.addModel(&lamp);
    scene.addModel(&front);
    scene.setFogMode(VZ_FOG_LINEAR);
    scene.setFogRange(1.0, 10.0);
    scene.setFogColor(1.0f, 0.0f, 0.0f, 1.0f);

    constexpr int kMargin = 7, kPad = 3;
    vz_Text text("Hgy\nA longer line");
    text.setPixelSize(14);
    text.setBackground(0.0f, 1.0f, 0.0f, 1.0f, kPad);
    text.setColor(1.0f, 1.0f, 1.0f);
    layer->addText(&text);
    int w = 0, h = 0;
    ASSERT_TRUE(layer->measure(text, &w, &h));
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 28);  // two lines of 14 px

    struct Case {
        vz_TextCorner corner;
        int left, top;
    } cases[] = {
        {VZ_CORNER_TOP_LEFT, kMargin - kPad, kMargin - kPad},
        {VZ_CORNER_TOP_RIGHT, kSize - kMargin - w - kPad, kMargin - kPad},
        {VZ_CORNER_BOTTOM_LEFT, kMargin - kPad, kSize - kMargin - h - kPad},
        {VZ_CORNER_BOTTOM_RIGHT, kSize - kMargin - w - kPad, kSize - kMargin - h - kPad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        text.setCorner(c.corner, kMargin);
        ASSERT_TRUE(draw());
        const Rgba scenery = view->pixel(kSize / 2, kSize / 2);
        ASSERT_FALSE(GlTestView::near(scenery, kGreen, 40)) << scenery;
        const Box box = boundsNotNear(*view, scenery, 3);
        EXPECT_NEAR(box.left, c.left, 1);
        EXPECT_NEAR(box.top, c.top, 1);
        EXPECT_NEAR(box.width, w + 2 * kPad, 1);
        EXPECT_NEAR(box.height, h + 2 * kPad, 1);
        EXPECT_TRUE(view->isNear(box.left + 1, box.top + 1, kGreen, 1));
        // The glyphs lie inside the block and reach across it.
        const Box ink = boundsNear(*view, GlTestView::rgb(1.0f, 1.0f, 1.0f), 3);
        EXPECT_GE(ink.left, box.left + kPad - 1);
        EXPECT_LE(ink.left + ink.width, box.left + box.width - kPad + 1);
        EXPECT_GT(ink.width, w * 3 / 4);
        EXPECT_GT(ink.height, h / 2);
    }
}

// Fully covered glyph pixels carry the text's colour blended by its alpha
// over what lies behind.
TEST_F(TextDrawTest, GlyphsBlendTheirColourByTheirAlpha) {
    scene.setBackgroundColor(0.0f, 0.0f, 1.0f);
    vz_Text text("HIH");
    text.setPixelSize(48);
    text.setColor(1.0f, 0.0f, 0.0f, 0.5f);
    text.setWindowPosition(10, 10);
    layer->addText(&text);
    ASSERT_TRUE(draw());
    int maxRed = 0, blueAtMax = 0, full = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Rgba p = view->pixel(x, y);
            if (p.r > maxRed) maxRed = p.r, blueAtMax = p.b;
            if (p.r >= 126) ++full;
        }
    EXPECT_NEAR(maxRed, 128, 2);
    EXPECT_NEAR(blueAtMax, 127, 2);
    EXPECT_GT(full, 100);  // stems of 48-pixel capitals are several pixels wide
}

// An outline rings the glyphs in its own colour, a black one drawn with the
// glyphs in one quad each and any other under them; inside, the glyphs keep
// their colour.
TEST_F(TextDrawTest, OutlineRingsTheGlyphsInItsColour) {
    scene.setBackgroundColor(1.0f, 1.0f, 1.0f);
    vz_Text text("HOH");
    text.setPixelSize(40);
    text.setColor(1.0f, 0.0f, 0.0f);
    text.setWindowPosition(8, 8);
    layer->addText(&text);
    ASSERT_TRUE(draw());
    const int plainRed = view->countNear(GlTestView::rgb(1.0f, 0.0f, 0.0f), 2);
    ASSERT_GT(plainRed, 200);
    struct Case {
        float r, g, b;
    } cases[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b);
        ASSERT_TRUE(text.setOutline(2, c.r, c.g, c.b, 1.0f));
        ASSERT_TRUE(draw());
        const int ring = view->countNear(GlTestView::rgb(c.r, c.g, c.b), 2);
        // Two pixels around every stroke edge of three 40-pixel capitals.
        EXPECT_GT(ring, 400);
        EXPECT_NEAR(view->countNear(GlTestView::rgb(1.0f, 0.0f, 0.0f), 2), plainRed, plainRed / 10);
        EXPECT_EQ(view->countNear(GlTestView::rgb(0.0f, 0.0f, c.b == 0.0f ? 1.0f : 0.0f), 2), 0);
    }
}

// A text drawn unchanged for a few frames becomes one quad of a composed
// picture, and the picture it draws stays the same (within blending's
// rounding); a change of string goes back to glyph quads.
TEST_F(TextDrawTest, ComposedTextsDrawAsTheirGlyphsDid) {
    scene.setBackgroundColor(0.3f, 0.5f, 0.7f);
    vz_Text plain("Plain text, kerned: AVATAR"), outlined("Outlined é");
    plain.setPixelSize(13);
    plain.setColor(1.0f, 1.0f, 0.0f, 0.8f);
    plain.setWindowPosition(2, 4);
    outlined.setPixelSize(18);
    outlined.setOutline(2);
    outlined.setAnchor(vz_Vector(0.0, -5.0, 0.0));
    outlined.setAlignment(VZ_TEXT_CENTER, VZ_TEXT_MIDDLE);
    layer->addText(&plain);
    layer->addText(&outlined);
    ASSERT_TRUE(draw());
    const std::size_t glyphQuads = layer->getQuadCount();
    EXPECT_GT(glyphQuads, 30u);
    const std::vector<std::uint8_t> glyphs = view->pictureRgba();
    ASSERT_TRUE(draw(vz_TextLayer::kFramesBeforeComposing + 1));
    EXPECT_EQ(layer->getQuadCount(), 2u);
    const std::vector<std::uint8_t> composed = view->pictureRgba();
    ASSERT_EQ(composed.size(), glyphs.size());
    int differing = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        if (std::abs(int(glyphs[i]) - int(composed[i])) > 2) ++differing;
    EXPECT_EQ(differing, 0);
    plain.setText("Plain text, changed");
    ASSERT_TRUE(draw());
    EXPECT_GT(layer->getQuadCount(), 10u);
}

// A label's placement point is the anchor's window position as
// spaceToWindow gives it, however camera and model move, and the drawn box
// is centred there.
TEST_F(TextDrawTest, LabelFollowsItsModelWhenTheCameraMoves) {
    vz_Model target;
    vz_Text label("ab");
    label.setPixelSize(12);
    label.setBackground(0.0f, 1.0f, 0.0f, 1.0f, 2);
    label.setAnchorModel(&target, vz_Vector(1.0, 2.0, 0.0));
    label.setAlignment(VZ_TEXT_CENTER, VZ_TEXT_MIDDLE);
    layer->addText(&label);
    struct Case {
        vz_Vector camera, model;
    } cases[] = {
        {{0, 0, 50}, {0, 0, 0}},
        {{20, 10, 40}, {0, 0, 0}},
        {{-30, -5, 35}, {4, -3, 2}},
        {{10, 25, 30}, {-6, 5, -10}},
    };
    for (const Case& c : cases) {
        camera.glPlace(c.camera.x, c.camera.y, c.camera.z);
        camera.glFocus(0.0, 0.0, 0.0);
        target.glPlace(c.model.x, c.model.y, c.model.z);
        ASSERT_TRUE(draw());
        ASSERT_TRUE(label.wasDrawn());
        vz_Vector expected;
        ASSERT_TRUE(view->runInContext([&] {
            ASSERT_TRUE(engine->spaceToWindow(c.model + vz_Vector(1.0, 2.0, 0.0), &expected));
        }));
        EXPECT_NEAR(label.getDrawnX(), expected.x, 1e-6);
        EXPECT_NEAR(label.getDrawnY(), expected.y, 1e-6);
        const Box box = boundsNear(*view, kGreen, 3);
        ASSERT_GT(box.width, 0);
        // spaceToWindow's y is the view height - 1 - GL's y; from the top
        // edge of the view the point lies one pixel further down.
        EXPECT_NEAR(box.left + box.width / 2.0, expected.x, 1.0);
        EXPECT_NEAR(box.top + box.height / 2.0, expected.y + 1.0, 1.0);
    }
}

// A label behind an opaque face is hidden while depth testing is on and
// shown, whole, with it off; a label behind the camera is never drawn.
TEST_F(TextDrawTest, DepthDecidesWhetherAFaceHidesALabel) {
    vz_Block wall(20.0, 20.0, 1.0);
    vz_Model front(&wall);
    front.assignMaterial(flat(0.2f, 0.2f, 0.6f));
    scene.addModel(&front);
    vz_Text label("hidden?");
    label.setPixelSize(12);
    label.setBackground(0.0f, 1.0f, 0.0f, 1.0f, 2);
    label.setAlignment(VZ_TEXT_CENTER, VZ_TEXT_MIDDLE);
    layer->addText(&label);
    int w = 0, h = 0;
    ASSERT_TRUE(layer->measure(label, &w, &h));

    // The camera stands at z = 50 with the near plane 1 in front of it.
    struct Case {
        vz_Vector anchor;
        bool depthTest;
        bool drawn;
        bool shown;
    } cases[] = {
        {{0, 0, -10}, true, true, false},   // behind the wall
        {{0, 0, -10}, false, true, true},
        {{0, 0, 10}, true, true, true},     // in front of it
        {{0, 0, 48.5}, true, true, true},   // just beyond the near plane: whole
        {{0, 0, 49.5}, false, false, false},  // nearer than the near plane
        {{0, 0, 80}, false, false, false},  // behind the camera
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor.z);
        label.setAnchor(c.anchor);
        label.setDepthTest(c.depthTest);
        ASSERT_TRUE(draw());
        const Box box = boundsNear(*view, kGreen, 3);
        if (c.shown) {
            EXPECT_NEAR(box.width, w + 4, 1);
            EXPECT_NEAR(box.height, h + 4, 1);
        } else {
            EXPECT_EQ(box.width, 0);
        }
        EXPECT_EQ(label.wasDrawn(), c.drawn);
    }
}

// Accented letters, sharp s and an arrow come from the font, not as its
// box glyph, and each draws differently from the box.
TEST_F(TextDrawTest, Utf8DrawsGlyphsNotBoxes) {
    vz_Text text;
    text.setPixelSize(40);
    text.setWindowPosition(20, 20);
    layer->addText(&text);
    text.setText("\xEE\x80\x80");  // U+E000, private use: no glyph in the font
    ASSERT_TRUE(draw());
    const std::vector<std::uint8_t> box = view->pictureRgba();
    for (const char* s : {"\xC3\xA9", "\xC3\x9F", "\xE2\x86\x92"}) {
        SCOPED_TRACE(s);
        text.setText(s);
        ASSERT_TRUE(draw());
        EXPECT_NE(view->pictureRgba(), box);
        EXPECT_GT(boundsNotNear(*view, kBlack).width, 5);
    }
    vz_Font font;
    ASSERT_TRUE(font.openDefault());
    vz_GlyphBitmap g;
    for (std::uint32_t cp : {0xE9u, 0xDFu, 0x2192u}) {
        ASSERT_TRUE(font.renderGlyph(cp, 40, &g));
        EXPECT_FALSE(g.missing) << cp;
    }
    ASSERT_TRUE(font.renderGlyph(0xE000u, 40, &g));
    EXPECT_TRUE(g.missing);
}

// A font file that does not exist is reported once; that text is skipped
// and the rest of the frame (scene and other texts) draws.
TEST_F(TextDrawTest, MissingFontIsReportedOnceAndTheFrameStillDraws) {
    ErrorCapture errors;
    vz_Block block(10.0, 10.0, 1.0);
    vz_Model model(&block);
    model.assignMaterial(flat(0.0f, 0.0f, 1.0f));
    scene.addModel(&model);
    vz_Text broken("broken"), fine("fine");
    broken.setFontFile("/nonexistent/folder/font.ttf");
    broken.setWindowPosition(2, 2);
    fine.setBackground(0.0f, 1.0f, 0.0f, 1.0f);
    fine.setCorner(VZ_CORNER_BOTTOM_LEFT);
    layer->addText(&broken);
    layer->addText(&fine);
    ASSERT_TRUE(draw(3));
    EXPECT_EQ(errors.take(), ErrorCapture::report("vz_Font", "open", 1, "Font File Not Found."));
    EXPECT_FALSE(broken.wasDrawn());
    EXPECT_TRUE(fine.wasDrawn());
    EXPECT_TRUE(view->isNear(kSize / 2, kSize / 2, GlTestView::rgb(0.0f, 0.0f, 1.0f)));
    EXPECT_GT(boundsNear(*view, kGreen, 3).width, 10);
}

// Each view's engine keeps its own glyph texture: destroying one view (its
// textures released in its own context) leaves the other's text as it was.
TEST(TextViews, DestroyingOneViewLeavesTheOtherTextIntact) {
    ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
    vz_Text text("Two views");
    text.setPixelSize(16);
    text.setWindowPosition(4, 4);
    auto makeEngine = [&text](vz_TextLayer** layer) {
        auto engine = std::make_unique<vz_GraphicsEngine>();
        engine->prepare(96, 48);
        auto owned = std::make_unique<vz_TextLayer>();
        owned->addText(&text);
        *layer = owned.get();
        engine->setFrameLayer(std::move(owned));
        return engine;
    };
    GlTestView keep(96, 48, "vz text kept view");
    keep.position(text_test::kViewScreenX, text_test::kViewScreenY);
    vz_TextLayer* keptLayer = nullptr;
    auto keptEngine = makeEngine(&keptLayer);
    ASSERT_TRUE(keep.renderEngine(*keptEngine));
    const std::vector<std::uint8_t> before = keep.pictureRgba();
    ASSERT_GT(boundsNotNear(keep, kBlack).width, 40);
    {
        auto gone = std::make_unique<GlTestView>(96, 48, "vz text gone view");
        gone->position(text_test::kViewScreenX, text_test::kViewScreenY + 80);
        vz_TextLayer* goneLayer = nullptr;
        auto goneEngine = makeEngine(&goneLayer);
        ASSERT_TRUE(gone->renderEngine(*goneEngine));
        EXPECT_EQ(gone->pictureRgba(), before);
        EXPECT_NE(goneLayer, keptLayer);
        ASSERT_NE(goneLayer->getTextureName(), 0u);
        ASSERT_TRUE(gone->runInContext([&] { goneEngine->discardTextures(); }));
        EXPECT_EQ(goneLayer->getTextureName(), 0u);
        goneEngine.reset();
        gone.reset();
    }
    const unsigned name = keptLayer->getTextureName();
    ASSERT_TRUE(keep.renderEngine(*keptEngine, 2));
    EXPECT_EQ(keep.pictureRgba(), before);
    EXPECT_EQ(keptLayer->getTextureName(), name);
    bool alive = false;
    ASSERT_TRUE(keep.runInContext([&] { alive = glIsTexture(name) == GL_TRUE; }));
    EXPECT_TRUE(alive);
}
