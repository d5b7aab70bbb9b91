// SPDX-License-Identifier: MIT
// The texture renderer drawn for real under Xvfb: the four geometry kinds
// showing their image texel for texel, repeat and region coordinates,
// environment and sampling modes, material modes, whole and regional
// re-uploads, resizing with the byte count following, the bind cache, the
// renderer's texture list, degenerate triangles and pick geometry.
#include <FL/Fl.H>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <vz/image/vz_Image.h>
#include <vz/material/vz_Material.h>
#include <vz/math/vz_FVector.h>
#include <vz/math/vz_Vector.h>
#include <vz/model/vz_Model.h>
#include "render/RenderTestSupport.h"
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/render/vz_TextureDraw.h>
#include <vz/scene/vz_Projection.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Palette.h>
#include <vz/shape/vz_Texture.h>
#include "support/ErrorCapture.h"
#include "support/GlTestView.h"

namespace render_test {
namespace {

// The pixel frame with texturing on, as the engine leaves it for texture
// models: a texture spread over (0, 0) ... (64, 64) samples texel (x, y) of
// its buffer at window pixel (x, y) in GL order.
void beginTextureFrame() {
    beginPixelFrame();
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// A picture whose every pixel differs from its neighbours, so that a
// misplaced or flipped texel shows.
void paintPattern(vz_Image& image) {
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setRGB(x, y, (x * 4) & 255, (y * 4) & 255, (x * 7 + y * 3) & 255);
}

Rgba picturePixel(const vz_Image& image, int x, int y) {
    return Rgba{image.getR(x, y), image.getG(x, y), image.getB(x, y), 255};
}

// Every window pixel (x, y) in GL order with x < width and y < height shows
// picture pixel (x, height - 1 - y); reports the first mismatch.
::testing::AssertionResult showsPicture(const GlTestView& view, const vz_Image& image, int width,
                                        int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba expected = picturePixel(image, x, height - 1 - y);
            if (!GlTestView::near(view.glPixel(x, y), expected, 0)) {
                return ::testing::AssertionFailure() << "window pixel (" << x << ", " << y << ") is "
                                                     << view.glPixel(x, y) << ", expected " << expected;
            }
        }
    return ::testing::AssertionSuccess();
}

// A model that records the texture names handed to its hook.
class RecordingModel : public vz_Model {
public:
    using vz_Model::vz_Model;
    void beforeTextureDraw(unsigned int* textureName) override { names.push_back(*textureName); }
    std::vector<unsigned int> names;
};

class TextureDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
        unlit.setAmbient(0.5f, 1.0f, 0.25f);
    }
    // Each test leaves no texture behind, deleted while its context is
    // current.
    void TearDown() override {
        view.runInContext([this] { renderer.releaseAllTextures(); });
    }

    // Draws each model at its offset (a rectangle is centred on its origin)
    // on a black background; true when drawn.
    bool drawModels(const std::vector<std::pair<vz_Model*, vz_Vector>>& models, bool lightsOn = false) {
        return view.runInContext([&] {
            beginTextureFrame();
            for (const auto& [model, at] : models) {
                glPushMatrix();
                glTranslated(at.x, at.y, at.z);
                renderer.drawTexture(model, lightsOn, false);
                glPopMatrix();
            }
            lightingAfter = glIsEnabled(GL_LIGHTING);
        });
    }
    bool drawCentred(vz_Model& model, bool lightsOn = false) {
        return drawModels({{&model, vz_Vector(kViewSize / 2.0, kViewSize / 2.0, 0.0)}}, lightsOn);
    }
    bool drawAtOrigin(vz_Model& model) { return drawModels({{&model, vz_Vector()}}); }

    // A model showing the image on a 64 x 64 rectangle covering the view,
    // texture colours only, nearest sampling.
    std::unique_ptr<vz_Model> fullViewRect(vz_RectTexture& rect, vz_Image& image) {
        rect.setSize(kViewSize, kViewSize);
        rect.setImage(&image);
        rect.setTextureMode(VZ_TEXMODE_REPLACE);
        auto model = std::make_unique<vz_Model>(&rect);
        model->assignMaterial(unlit);
        return model;
    }

    // Names of every hit record of a selection pass with model name 7 loaded.
    NameRecords pickNames(vz_Model& model) {
        return selectNames(view, beginTextureFrame, [&] { renderer.drawTexture(&model, false, true); });
    }

    // Level-0 size and filters of a texture, read in the view's context.
    struct TextureState {
        bool isTexture = false;
        GLint width = 0, height = 0, magFilter = 0, minFilter = 0;
    };
    TextureState textureState(unsigned int name) {
        TextureState s;
        view.runInContext([&] {
            s.isTexture = glIsTexture(name);
            if (!s.isTexture) return;
            glBindTexture(GL_TEXTURE_2D, name);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &s.width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &s.height);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &s.magFilter);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &s.minFilter);
        });
        return s;
    }

    GlTestView view{kViewSize, kViewSize};
    vz_TextureDraw renderer;
    vz_Material unlit;
    GLboolean lightingAfter = GL_FALSE;
};

}  // namespace

TEST_F(TextureDraw, RectangleShowsTheImageTexelForTexel) {
    vz_Image image(64, 64);
    paintPattern(image);
    vz_RectTexture rect;
    auto model = fullViewRect(rect, image);
    ASSERT_TRUE(drawCentred(*model));
    EXPECT_EQ(view.glError(), 0u);
    EXPECT_TRUE(showsPicture(view, image, 64, 64));

    EXPECT_NE(image.getTextureName(), 0u);
    EXPECT_FALSE(image.isChanged());
    EXPECT_EQ(renderer.getTextureBytes(), 64 * 64 * 4);
    const TextureState state = textureState(image.getTextureName());
    EXPECT_TRUE(state.isTexture);
    EXPECT_EQ(state.width, 64);
    EXPECT_EQ(state.height, 64);
}

TEST_F(TextureDraw, PictureSmallerThanItsBufferIsMappedByItsShare) {
    // A 40 x 30 picture in a 64 x 64 buffer, on a 40 x 30 rectangle whose
    // lower left corner is the window's: region (0, 0) ... (1, 1) of the
    // picture covers it exactly.
    vz_Image image(40, 30);
    image.fillColor(255, 0, 255, 255);  // beyond the picture too
    paintPattern(image);
    vz_RectTexture rect(40.0f, 30.0f);
    rect.setImage(&image);
    rect.setTextureMode(VZ_TEXMODE_REPLACE);
    vz_Model model(&rect);
    ASSERT_TRUE(drawModels({{&model, vz_Vector(20.0, 15.0, 0.0)}}));
    EXPECT_TRUE(showsPicture(view, image, 40, 30));
    EXPECT_EQ(view.countNear(GlTestView::rgb(1, 0, 1), 0), 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (x >= 40 || y >= 30) {
                ASSERT_EQ(view.glPixel(x, y), kBackground) << x << ", " << y;
            }

    // A region of the picture: its right half, stretched over the rectangle.
    vz_Image halves(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) halves.setRGB(x, y, x < 20 ? 255 : 0, x < 20 ? 0 : 255, 0);
    rect.setImage(&halves);
    rect.setTextureRegion(vz_TexCoord(0.5, 0.0), vz_TexCoord(1.0, 1.0));
    ASSERT_TRUE(drawModels({{&model, vz_Vector(20.0, 15.0, 0.0)}}));
    EXPECT_EQ(view.countNear(GlTestView::rgb(0, 1, 0), 0), 40 * 30);
}

TEST_F(TextureDraw, RepeatSpreadsTheWholeBufferByTheFactors) {
    // Four quadrants of four colours.
    vz_Image image(64, 64);
    const Rgba colours[4] = {GlTestView::rgb(1, 0, 0), GlTestView::rgb(0, 1, 0), GlTestView::rgb(0, 0, 1),
                             GlTestView::rgb(1, 1, 0)};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const Rgba& c = colours[(x >= 32 ? 1 : 0) + (y >= 32 ? 2 : 0)];
            image.setRGB(x, y, c.r, c.g, c.b);
        }
    vz_RectTexture rect;
    auto model = fullViewRect(rect, image);
    rect.setRepeat(true);
    rect.setRepeatFactors(2.0f, 4.0f);
    ASSERT_TRUE(drawCentred(*model));
    // Cells of 32 x 16 window pixels, each a quadrant of 16 x 8.
    for (int cy = 0; cy < 4; ++cy)
        for (int cx = 0; cx < 2; ++cx)
            for (int qy = 0; qy < 2; ++qy)
                for (int qx = 0; qx < 2; ++qx) {
                    const int x = cx * 32 + qx * 16 + 8;
                    const int glY = cy * 16 + qy * 8 + 4;
                    // GL row 0 is buffer row 0, the picture's bottom row.
                    const Rgba& expected = colours[qx + (qy == 0 ? 2 : 0)];
                    EXPECT_EQ(view.glPixel(x, glY), expected) << x << ", " << glY;
                }

    // A 40 x 40 picture in its 64 x 64 buffer: repeats show the picture
    // resampled over the whole buffer, never the rest of the buffer.
    vz_Image small(40, 40);
    small.fillColor(0, 0, 255, 255);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) small.setRGB(x, y, x < 20 ? 255 : 0, x < 20 ? 0 : 255, 0);
    rect.setImage(&small);
    rect.setRepeatFactors(2.0f, 1.0f);
    ASSERT_TRUE(drawCentred(*model));
    EXPECT_EQ(view.countNear(GlTestView::rgb(0, 0, 1), 0), 0);
    // Two repeats of red | green across 64 pixels: 16-pixel bands.
    for (int x : {4, 20, 36, 52}) EXPECT_EQ(view.glPixel(x, 30), GlTestView::rgb((x / 16) % 2 == 0, (x / 16) % 2, 0)) << x;
    rect.setRepeat(false);
    ASSERT_TRUE(drawCentred(*model));
    // Without repeat the picture keeps its share of the buffer, exactly.
    EXPECT_EQ(view.countNear(GlTestView::rgb(1, 0, 0), 0), 32 * 64);
    EXPECT_EQ(view.countNear(GlTestView::rgb(0, 1, 0), 0), 32 * 64);
}

TEST_F(TextureDraw, CoordinatesBeyondThePictureRepeatItOnEveryKind) {
    // A 50 x 50 picture: left half red, right half green, in a 64 x 64 buffer.
    vz_Image image(50, 50);
    image.fillColor(0, 0, 255, 255);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) image.setRGB(x, y, x < 25 ? 255 : 0, x < 25 ? 0 : 255, 0);
    const float s = static_cast<float>(kViewSize);
    // Two repeats across the view, corners (0, 0) ... (64, 64).
    const std::vector<vz_Vector> corners{{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, 0, 0}, {s, s, 0}, {0, s, 0}};
    const std::vector<vz_TexCoord> coords{{0, 0}, {2, 0}, {2, 1}, {0, 0}, {2, 1}, {0, 1}};
    vz_MeshTexture mesh;
    ASSERT_TRUE(mesh.setMesh(corners, coords));
    vz_IFSTexture ifs;
    const std::vector<vz_Vector> points{{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}};
    const std::vector<std::vector<int>> faces{{1, 2, 3}, {1, 3, 4}};
    ASSERT_TRUE(ifs.getFaceSet().buildFromLists(&points, &faces, nullptr, false));
    ifs.setTexCoords({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    for (vz_Texture* texture : std::vector<vz_Texture*>{&mesh, &ifs}) {
        SCOPED_TRACE(texture->getType());
        texture->setImage(&image);
        texture->setTextureMode(VZ_TEXMODE_REPLACE);
        EXPECT_NE(&image, texture->getDrawImage()) << "repeats draw the resampled copy";
        vz_Model model(texture);
        model.assignMaterial(unlit);
        ASSERT_TRUE(drawAtOrigin(model));
        EXPECT_EQ(view.countNear(GlTestView::rgb(0, 0, 1), 0), 0) << "the padding shows";
        for (int x : {4, 20, 36, 52}) EXPECT_EQ(view.glPixel(x, 30), GlTestView::rgb((x / 16) % 2 == 0, (x / 16) % 2, 0)) << x;
    }
    // A changed picture is resampled again.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) image.setRGB(x, y, 255, 255, 255);
    vz_Model model(&mesh);
    model.assignMaterial(unlit);
    ASSERT_TRUE(drawAtOrigin(model));
    EXPECT_EQ(view.countNear(GlTestView::rgb(1, 1, 1), 0), kViewSize * kViewSize);
    // Within 0 ... 1 the image itself is drawn.
    ifs.setTexCoords({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_EQ(&image, ifs.getDrawImage());
}

TEST_F(TextureDraw, EnvironmentModeFollowsTheTextureMode) {
    // Unlit, the surface colour is the material's ambient (0.5, 1, 0.25).
    vz_Image image(64, 64);
    image.fillColor(200, 100, 50, 128);
    struct Case {
        int textureMode;
        GLint environment;
        Rgba expected;
    };
    const auto mix = [](float surface, int texel, float alpha) {
        return surface * (1.0f - alpha) + texel / 255.0f * alpha;
    };
    const float a = 128.0f / 255.0f;
    const Case cases[] = {
        {VZ_TEXMODE_MODULATE, GL_MODULATE, GlTestView::rgb(0.5f * 200 / 255, 100.0f / 255, 0.25f * 50 / 255)},
        {VZ_TEXMODE_REPLACE, GL_REPLACE, Rgba{200, 100, 50, 255}},
        {VZ_TEXMODE_DECAL, GL_DECAL, GlTestView::rgb(mix(0.5f, 200, a), mix(1.0f, 100, a), mix(0.25f, 50, a))},
        {7, GL_MODULATE, GlTestView::rgb(0.5f * 200 / 255, 100.0f / 255, 0.25f * 50 / 255)},
    };
    vz_RectTexture rect;
    auto model = fullViewRect(rect, image);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "texture mode " << c.textureMode);
        rect.setTextureMode(c.textureMode);
        GLint environment = 0;
        ASSERT_TRUE(view.runInContext([&] {
            beginTextureFrame();
            glTranslated(32.0, 32.0, 0.0);
            renderer.drawTexture(model.get(), false, false);
            glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
        }));
        EXPECT_EQ(environment, c.environment);
        EXPECT_TRUE(view.isNear(32, 32, c.expected, kRounding));
        EXPECT_EQ(view.countNear(c.expected, kRounding), 64 * 64);
    }
}

TEST_F(TextureDraw, SamplingModeSetsTheFiltersOfANewTexture) {
    struct Case {
        int samplingMode;
        GLint mag, min;
    };
    // Other modes leave GL's defaults.
    const Case cases[] = {
        {VZ_SAMPLING_NEAREST, GL_NEAREST, GL_NEAREST},
        {VZ_SAMPLING_LINEAR, GL_LINEAR, GL_LINEAR},
        {VZ_SAMPLING_DEFAULT, GL_LINEAR, GL_NEAREST_MIPMAP_LINEAR},
        {-3, GL_LINEAR, GL_NEAREST_MIPMAP_LINEAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sampling mode " << c.samplingMode);
        vz_Image image(64, 64);
        vz_RectTexture rect;
        auto model = fullViewRect(rect, image);
        rect.setSamplingMode(c.samplingMode);
        ASSERT_TRUE(drawCentred(*model));
        const TextureState state = textureState(image.getTextureName());
        EXPECT_EQ(state.magFilter, c.mag);
        EXPECT_EQ(state.minFilter, c.min);
    }
}

TEST_F(TextureDraw, MaterialModeChoosesTheSurfaceColour) {
    // A white texture, modulated: the window shows the surface colour.
    vz_Image white(64, 64);
    white.fillColor(255, 255, 255, 255);
    vz_Material first, second;
    first.setAmbient(1.0f, 0.0f, 0.0f);
    second.setAmbient(0.0f, 0.0f, 1.0f);
    enum Setup { kDefault, kColorID1, kColorIDOutside, kNone };
    struct Case {
        const char* name;
        Setup setup;
        Rgba expected;
        bool drawn;
    };
    const Case cases[] = {
        {"a new texture takes the model's material", kDefault, GlTestView::rgb(0.5f, 1.0f, 0.25f), true},
        {"colour id takes its palette entry, not entry 0", kColorID1, GlTestView::rgb(0, 0, 1), true},
        {"colour id outside the palette takes the fallback", kColorIDOutside, ambientOf(MatFallback), true},
        {"no shape material draws nothing", kNone, kBackground, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vz_RectTexture rect;
        auto model = fullViewRect(rect, white);
        rect.setTextureMode(VZ_TEXMODE_MODULATE);
        EXPECT_EQ(rect.getMaterialMode(), VZ_SHAPEMAT_PALETTE);
        EXPECT_EQ(rect.getPaletteSize(), 0);
        if (c.setup == kColorID1 || c.setup == kColorIDOutside) {
            rect.pushPalette(first);
            rect.pushPalette(second);
            rect.setColorID(c.setup == kColorID1 ? 1 : 5);
        }
        if (c.setup == kNone) rect.setMaterialMode(VZ_SHAPEMAT_NONE);
        ASSERT_TRUE(drawCentred(*model));
        EXPECT_EQ(view.countNear(c.expected, kRounding), 64 * 64);
        EXPECT_EQ(white.getTextureName() != 0u, c.drawn);
        view.runInContext([this] { renderer.releaseAllTextures(); });
    }
}

TEST_F(TextureDraw, NothingIsDrawnWithoutTheTextureFlagAnImageOrABuffer) {
    vz_Image image(64, 64);
    image.fillColor(255, 255, 255, 255);
    vz_Image empty;
    vz_RectTexture rect;
    auto model = fullViewRect(rect, image);
    model->setDrawFlags(VZ_DRAW_FACES);
    ASSERT_TRUE(drawCentred(*model));
    EXPECT_EQ(countNotBackground(view), 0);
    EXPECT_EQ(image.getTextureName(), 0u);

    model->setDrawFlags(VZ_DRAW_TEXTURE);
    rect.setImage(nullptr);
    ASSERT_TRUE(drawCentred(*model));
    EXPECT_EQ(countNotBackground(view), 0);

    rect.setImage(&empty);
    ASSERT_TRUE(drawCentred(*model));
    EXPECT_EQ(countNotBackground(view), 0);

    // A model of another kind, and none at all, are ignored.
    vz_IndexFaceSet faces;
    vz_Model other(&faces);
    other.setDrawFlags(VZ_DRAW_TEXTURE);
    ASSERT_TRUE(drawCentred(other));
    EXPECT_EQ(countNotBackground(view), 0);
    ASSERT_TRUE(view.runInContext([&] { renderer.drawTexture(nullptr, false, false); }));
    EXPECT_EQ(view.glError(), 0u);
}

TEST_F(TextureDraw, LightingIsLeftAsTheLightsSay) {
    vz_Image image(64, 64);
    vz_RectTexture rect;
    auto model = fullViewRect(rect, image);
    ASSERT_TRUE(drawCentred(*model, true));
    EXPECT_TRUE(lightingAfter);
    ASSERT_TRUE(drawCentred(*model, false));
    EXPECT_FALSE(lightingAfter);
}

TEST_F(TextureDraw, ModelHookReceivesTheTextureName) {
    vz_Image image(64, 64);
    vz_RectTexture rect;
    rect.setImage(&image);
    RecordingModel model(&rect);
    ASSERT_TRUE(drawCentred(model));
    ASSERT_TRUE(drawCentred(model));
    ASSERT_EQ(model.names.size(), 2u);
    EXPECT_NE(model.names[0], 0u);
    EXPECT_EQ(model.names[0], image.getTextureName());
    EXPECT_EQ(model.names[1], image.getTextureName());
}

TEST_F(TextureDraw, ChangedRegionAloneIsSentClippedToThePicture) {
    // The whole picture is repainted but only the marked region is declared
    // changed: exactly that region (clipped) may change on screen.
    struct Case {
        const char* name;
        int x, y, w, h;             // the marked region, in picture pixels
        int x0, y0, x1, y1;         // what changes on screen, picture pixels from the top
    };
    const Case cases[] = {
        {"inside", 8, 4, 16, 8, 8, 4, 24, 12},
        {"reaching beyond the right and bottom", 56, 60, 100, 100, 56, 60, 64, 64},
        {"starting before the left and top", -5, -3, 10, 10, 0, 0, 5, 7},
        {"larger than the picture on every side", -10, -10, 1000, 1000, 0, 0, 64, 64},
        {"outside: nothing", 64, 0, 5, 5, 0, 0, 0, 0},
        {"above: nothing", 0, -20, 5, 20, 0, 0, 0, 0},
        {"corner sums beyond int: clipped", 60, 60, INT_MAX, INT_MAX, 60, 60, 64, 64},
        {"empty size: the whole picture", 3, 3, 0, 0, 0, 0, 64, 64},
    };
    const Rgba before = Rgba{10, 20, 30, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vz_Image image(64, 64);
        image.fillColor(before.r, before.g, before.b, 255);
        vz_RectTexture rect;
        auto model = fullViewRect(rect, image);
        ASSERT_TRUE(drawCentred(*model));
        ASSERT_EQ(view.countNear(before, 0), 64 * 64);
        const unsigned int name = image.getTextureName();

        paintPattern(image);
        image.markChanged(c.x, c.y, c.w, c.h);
        ASSERT_TRUE(drawCentred(*model));
        EXPECT_EQ(view.glError(), 0u);
        EXPECT_FALSE(image.isChanged());
        EXPECT_EQ(image.getTextureName(), name);
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                if (view.pixel(x, y) != (inside ? picturePixel(image, x, y) : before)) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        view.runInContext([this] { renderer.releaseAllTextures(); });
    }
}

TEST_F(TextureDraw, ResizedImageGetsANewTextureAndTheByteCountFollows) {
    vz_Image image(64, 64);
    image.fillColor(255, 0, 0, 255);
    vz_RectTexture rect;
    auto model = fullViewRect(rect, image);
    ASSERT_TRUE(drawCentred(*model));
    ASSERT_EQ(renderer.getTextureBytes(), 64 * 64 * 4);
    const unsigned int first = image.getTextureName();

    // Same buffer: the texture stays and is sent again whole.
    ASSERT_TRUE(image.resizeImage(60, 64, false));
    image.fillColor(0, 255, 0, 255);
    EXPECT_EQ(image.getTextureName(), first);
    ASSERT_TRUE(drawCentred(*model));
    EXPECT_EQ(image.getTextureName(), first);
    EXPECT_EQ(renderer.getTextureBytes(), 64 * 64 * 4);
    EXPECT_EQ(view.countNear(GlTestView::rgb(0, 1, 0), 0), 64 * 64);

    // Another buffer: the old texture goes at once, a new one comes with the
    // next draw.
    ASSERT_TRUE(image.resizeImage(100, 70, true));
    EXPECT_EQ(image.getTextureName(), 0u);
    EXPECT_EQ(renderer.getTextureBytes(), 0);
    EXPECT_FALSE(textureState(first).isTexture);
    image.fillColor(0, 0, 255, 255);
    ASSERT_TRUE(drawCentred(*model));
    EXPECT_EQ(renderer.getTextureBytes(), 128 * 128 * 4);
    const TextureState state = textureState(image.getTextureName());
    EXPECT_EQ(state.width, 128);
    EXPECT_EQ(state.height, 128);
    EXPECT_EQ(view.countNear(GlTestView::rgb(0, 0, 1), 0), 64 * 64);
}

TEST_F(TextureDraw, BufferResizedUnderItsTextureIsUploadedAgain) {
    // Without the image's release hook the texture outlives a resize of the
    // buffer; the next draw finds the sizes differ and uploads it whole.
    vz_Image image(64, 64);
    image.fillColor(255, 0, 0, 255);
    vz_RectTexture rect;
    auto model = fullViewRect(rect, image);
    ASSERT_TRUE(drawCentred(*model));
    const unsigned int name = image.getTextureName();

    vz_Image::setTextureReleaseHook(nullptr);
    const bool resized = image.resizeImage(200, 100, true);
    vz_Image::setTextureReleaseHook(&vz_TextureDraw::releaseImageTexture);
    ASSERT_TRUE(resized);
    ASSERT_EQ(image.getTextureName(), name);
    image.fillColor(0, 255, 0, 255);
    ASSERT_TRUE(drawCentred(*model));
    EXPECT_EQ(view.glError(), 0u);
    EXPECT_EQ(image.getTextureName(), name);
    EXPECT_EQ(renderer.getTextureBytes(), 256 * 128 * 4);
    const TextureState state = textureState(name);
    EXPECT_EQ(state.width, 256);
    EXPECT_EQ(state.height, 128);
    EXPECT_EQ(view.countNear(GlTestView::rgb(0, 1, 0), 0), 64 * 64);
}

TEST_F(TextureDraw, BindCacheOnAndOffGiveTheSamePicture) {
    vz_Image red(64, 64), blue(64, 64);
    red.fillColor(255, 0, 0, 255);
    blue.fillColor(0, 0, 255, 255);
    vz_RectTexture redRect(16.0f, 16.0f), blueRect(16.0f, 16.0f);
    redRect.setImage(&red);
    blueRect.setImage(&blue);
    redRect.setTextureMode(VZ_TEXMODE_REPLACE);
    blueRect.setTextureMode(VZ_TEXMODE_REPLACE);
    vz_Model a(&redRect), b(&blueRect), c(&redRect), d(&redRect);
    const std::vector<std::pair<vz_Model*, vz_Vector>> row = {
        {&a, {8, 32, 0}}, {&b, {24, 32, 0}}, {&c, {40, 32, 0}}, {&d, {56, 32, 0}}};
    Picture pictures[2];
    for (bool cache : {false, true}) {
        renderer.setBindCache(cache);
        EXPECT_EQ(renderer.getBindCache(), cache);
        renderer.resetBoundTexture();
        ASSERT_TRUE(drawModels(row));
        pictures[cache] = capture(view);
        EXPECT_EQ(view.countNear(GlTestView::rgb(1, 0, 0), kRounding), 3 * 16 * 16);
        EXPECT_EQ(view.countNear(GlTestView::rgb(0, 0, 1), kRounding), 16 * 16);
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST_F(TextureDraw, BindCacheSkipsTheTextureBoundLast) {
    vz_Image red(64, 64);
    red.fillColor(255, 0, 0, 255);
    vz_RectTexture rect;
    auto model = fullViewRect(rect, red);
    rect.setTextureMode(VZ_TEXMODE_MODULATE);
    // Draws the model, unbinds its texture behind the renderer's back and
    // draws it again: a cached bind leaves the untextured surface.
    const auto drawTwice = [&](bool resetBetween) {
        return view.runInContext([&] {
            beginTextureFrame();
            glTranslated(32.0, 32.0, 0.0);
            renderer.drawTexture(model.get(), false, false);
            glBindTexture(GL_TEXTURE_2D, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            if (resetBetween) renderer.resetBoundTexture();
            renderer.drawTexture(model.get(), false, false);
        });
    };
    const Rgba textured = GlTestView::rgb(0.5f, 0.0f, 0.0f);
    renderer.setBindCache(true);
    ASSERT_TRUE(drawTwice(false));
    EXPECT_FALSE(view.isNear(32, 32, textured, kRounding));
    renderer.resetBoundTexture();
    ASSERT_TRUE(drawTwice(true));
    EXPECT_TRUE(view.isNear(32, 32, textured, kRounding));
    renderer.setBindCache(false);
    ASSERT_TRUE(drawTwice(false));
    EXPECT_TRUE(view.isNear(32, 32, textured, kRounding));
}

TEST_F(TextureDraw, ReleasingTexturesEmptiesTheRenderersList) {
    vz_Image a(64, 64), b(100, 50);
    vz_RectTexture rectA, rectB;
    auto modelA = fullViewRect(rectA, a);
    auto modelB = fullViewRect(rectB, b);
    ASSERT_TRUE(drawModels({{modelA.get(), {32, 32, 0}}, {modelB.get(), {32, 32, 0}}}));
    const unsigned int nameA = a.getTextureName();
    const unsigned int nameB = b.getTextureName();
    ASSERT_NE(nameA, nameB);
    EXPECT_EQ(renderer.getTextureBytes(), 64 * 64 * 4 + 128 * 64 * 4);

    // One image: its texture only.
    a.markChanged(1, 1, 1, 1);
    view.runInContext([&] { vz_TextureDraw::releaseImageTexture(&a); });
    EXPECT_EQ(a.getTextureName(), 0u);
    EXPECT_FALSE(a.isChanged());
    EXPECT_FALSE(textureState(nameA).isTexture);
    EXPECT_TRUE(textureState(nameB).isTexture);
    EXPECT_EQ(renderer.getTextureBytes(), 128 * 64 * 4);
    view.runInContext([&] {
        vz_TextureDraw::releaseImageTexture(&a);  // no texture any more
        vz_TextureDraw::releaseImageTexture(nullptr);
    });
    EXPECT_EQ(renderer.getTextureBytes(), 128 * 64 * 4);

    // An image whose texture is not listed is left alone.
    vz_Image stranger(64, 64);
    stranger.setTextureName(987654);
    view.runInContext([&] { vz_TextureDraw::releaseImageTexture(&stranger); });
    EXPECT_EQ(stranger.getTextureName(), 987654u);
    stranger.setTextureName(0);

    // All of them: every listed image forgets its texture.
    ASSERT_TRUE(drawModels({{modelA.get(), {32, 32, 0}}}));
    const unsigned int newA = a.getTextureName();
    b.markAllChanged();
    view.runInContext([this] { renderer.releaseAllTextures(); });
    EXPECT_EQ(a.getTextureName(), 0u);
    EXPECT_EQ(b.getTextureName(), 0u);
    EXPECT_FALSE(b.isChanged());
    EXPECT_FALSE(textureState(newA).isTexture);
    EXPECT_FALSE(textureState(nameB).isTexture);
    EXPECT_EQ(renderer.getTextureBytes(), 0);

    // The next draw makes a fresh texture.
    ASSERT_TRUE(drawCentred(*modelA));
    EXPECT_NE(a.getTextureName(), 0u);
    EXPECT_EQ(renderer.getTextureBytes(), 64 * 64 * 4);
}

TEST_F(TextureDraw, DestroyedImageTakesItsTextureAlong) {
    vz_RectTexture rect;
    auto image = std::make_unique<vz_Image>(64, 64);
    auto model = fullViewRect(rect, *image);
    ASSERT_TRUE(drawCentred(*model));
    const unsigned int name = image->getTextureName();
    ASSERT_EQ(renderer.getTextureBytes(), 64 * 64 * 4);
    rect.setImage(nullptr);
    view.runInContext([&] { image.reset(); });
    EXPECT_EQ(renderer.getTextureBytes(), 0);
    EXPECT_FALSE(textureState(name).isTexture);
    // Releasing all afterwards does not reach the destroyed image.
    view.runInContext([this] { renderer.releaseAllTextures(); });
}

TEST_F(TextureDraw, TriangleShowsItsCornersOfThePicture) {
    // A 32 x 32 picture in a 64 x 64 buffer; coordinates are fractions of
    // the picture.
    vz_Image image(32, 32);
    image.fillColor(255, 0, 255, 255);
    paintPattern(image);
    vz_TriTexture tri;
    tri.setTriangle({0, 0, 0}, {32, 0, 0}, {0, 32, 0}, {0, 0}, {1, 0}, {0, 1});
    tri.setImage(&image);
    tri.setTextureMode(VZ_TEXMODE_REPLACE);
    vz_Model model(&tri);
    ErrorCapture cap;
    ASSERT_TRUE(drawAtOrigin(model));
    EXPECT_EQ(cap.take(), "");
    int checked = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x + y < 31; ++x) {
            EXPECT_EQ(view.glPixel(x, y), picturePixel(image, x, 31 - y)) << x << ", " << y;
            ++checked;
        }
    EXPECT_GT(checked, 400);
    EXPECT_EQ(view.glPixel(31, 31), kBackground);
    EXPECT_EQ(view.countNear(GlTestView::rgb(1, 0, 1), 0), 0);
}

TEST_F(TextureDraw, DegenerateTriangleIsReportedAtEveryDrawAndNotDrawn) {
    vz_Image image(64, 64);
    image.fillColor(255, 255, 255, 255);
    vz_TriTexture tri;
    tri.setTriangle({0, 0, 0}, {32, 32, 0}, {64, 64, 0}, {0, 0}, {1, 0}, {0, 1});
    tri.setImage(&image);
    vz_Model model(&tri);
    ErrorCapture cap;
    ASSERT_TRUE(drawAtOrigin(model));
    ASSERT_TRUE(drawAtOrigin(model));
    const std::string report =
        ErrorCapture::report("vz_Window", "DrawTriTextureObj", 1, "Triangle Normal Vector Error.");
    EXPECT_EQ(cap.take(), report + report);
    EXPECT_EQ(countNotBackground(view), 0);
}

TEST_F(TextureDraw, MeshDrawsItsTrianglesAndReportsTheDegenerateOnes) {
    vz_Image image(64, 64);
    paintPattern(image);
    vz_MeshTexture mesh;
    // Two triangles covering the view, with a degenerate one between them.
    const std::vector<vz_Vector> p = {{0, 0, 0},  {64, 0, 0},  {64, 64, 0}, {5, 5, 0},
                                      {5, 5, 0},  {9, 9, 0},   {0, 0, 0},   {64, 64, 0},
                                      {0, 64, 0}};
    const std::vector<vz_TexCoord> t = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {0, 0},
                                        {0, 0}, {0, 0}, {1, 1}, {0, 1}};
    ASSERT_TRUE(mesh.setMesh(p, t));
    EXPECT_EQ(mesh.getTriangleCount(), 3);
    mesh.setImage(&image);
    mesh.setTextureMode(VZ_TEXMODE_REPLACE);
    vz_Model model(&mesh);
    ErrorCapture cap;
    ASSERT_TRUE(drawAtOrigin(model));
    EXPECT_EQ(cap.take(), ErrorCapture::report("vz_Window", "DrawMeshTextureObj", 1, "Normal Vector Error."));
    EXPECT_TRUE(showsPicture(view, image, 64, 64));

    mesh.clearMesh();
    ASSERT_TRUE(drawAtOrigin(model));
    EXPECT_EQ(countNotBackground(view), 0);
    EXPECT_EQ(cap.take(), "");
}

TEST_F(TextureDraw, FaceSetUsesItsCoordinatesUnscaledInBothRoutes) {
    // A 48 x 48 picture in a 64 x 64 buffer; coordinates 0 ... 1 span the
    // whole buffer, so the filler beyond the picture shows.
    vz_Image image(48, 48);
    image.fillColor(255, 0, 255, 255);
    paintPattern(image);
    vz_IFSTexture ifs;
    const vz_Vector corners[4] = {{0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}};
    const int quad[4] = {0, 1, 2, 3};
    ASSERT_TRUE(ifs.getFaceSet().buildFromArrays(1, 4, quad, 4, corners, 0));
    ifs.setTexCoords({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_TRUE(ifs.hasCoordPerVertex());
    ifs.setImage(&image);
    ifs.setTextureMode(VZ_TEXMODE_REPLACE);
    vz_Model model(&ifs);
    Picture pictures[2];
    for (bool arrays : {false, true}) {
        SCOPED_TRACE(arrays ? "arrays" : "immediate");
        renderer.setVertexArrayMode(arrays);
        ASSERT_TRUE(drawAtOrigin(model));
        EXPECT_EQ(view.glError(), 0u);
        pictures[arrays] = capture(view);
        // GL row y is buffer row y, picture row 47 - y.
        EXPECT_TRUE(showsPicture(view, image, 48, 48));
        EXPECT_EQ(view.countNear(GlTestView::rgb(1, 0, 1), 0), 64 * 64 - 48 * 48);
    }
    EXPECT_EQ(pictures[0], pictures[1]);

    // Without one coordinate per vertex the face set is not drawn.
    ifs.setTexCoords({{0, 0}, {1, 0}, {1, 1}});
    for (bool arrays : {false, true}) {
        renderer.setVertexArrayMode(arrays);
        ASSERT_TRUE(drawAtOrigin(model));
        EXPECT_EQ(countNotBackground(view), 0);
    }
}

TEST_F(TextureDraw, PickPassNamesTheElementsOfEveryKind) {
    vz_Image image(64, 64);
    vz_Image empty;

    vz_RectTexture rect(20.0f, 20.0f);
    rect.setImage(&image);
    vz_Model rectModel(&rect);
    EXPECT_EQ(pickNames(rectModel), (NameRecords{{7, 0}}));

    vz_TriTexture tri;
    tri.setTriangle({0, 0, 0}, {30, 0, 0}, {0, 30, 0}, {0, 0}, {1, 0}, {0, 1});
    tri.setImage(&image);
    vz_Model triModel(&tri);
    EXPECT_EQ(pickNames(triModel), (NameRecords{{7, 0}}));

    vz_MeshTexture mesh;
    ASSERT_TRUE(mesh.setMesh({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {20, 20, 0}, {30, 20, 0}, {20, 30, 0},
                              {40, 40, 0}, {50, 40, 0}, {40, 50, 0}},
                             std::vector<vz_TexCoord>(9)));
    mesh.setImage(&image);
    vz_Model meshModel(&mesh);
    EXPECT_EQ(pickNames(meshModel), (NameRecords{{7, 0}, {7, 3}, {7, 6}}));

    // The face set is picked even with an image too small to draw; its
    // coordinates are not needed.
    vz_IFSTexture ifs;
    const vz_Vector corners[4] = {{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}};
    const int triangles[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(ifs.getFaceSet().buildFromArrays(2, 3, triangles, 4, corners, 0));
    ifs.setImage(&empty);
    vz_Model ifsModel(&ifs);
    EXPECT_EQ(pickNames(ifsModel), (NameRecords{{7, 0}, {7, 3}}));

    // The other kinds need a drawable buffer, every kind an image.
    rect.setImage(&empty);
    EXPECT_TRUE(pickNames(rectModel).empty());
    ifs.setImage(nullptr);
    EXPECT_TRUE(pickNames(ifsModel).empty());
    // A pick pass makes no texture.
    EXPECT_EQ(image.getTextureName(), 0u);
    EXPECT_EQ(renderer.getTextureBytes(), 0);
}

TEST_F(TextureDraw, EngineDrawsTexturedModelsBetweenOthers) {
    // One unit per pixel: a 32 x 64 picture on a rectangle over the left
    // half of the view, an unlit box on the right half drawn after it.
    vz_Image image(32, 64);
    paintPattern(image);
    vz_RectTexture rect(32.0f, 64.0f);
    rect.setImage(&image);
    rect.setTextureMode(VZ_TEXMODE_REPLACE);
    vz_Model rectModel(&rect);
    rectModel.glPlace(-16.0, 0.0, -10.0);
    vz_Block block(10.0, 10.0, 10.0);
    vz_Model boxModel(&block);
    boxModel.glPlace(16.0, 0.0, -20.0);
    vz_Material green;
    green.setAmbient(0.0f, 1.0f, 0.0f);
    boxModel.assignMaterial(green);

    vz_Scene scene;
    const vz_Ortho ortho(-32.0, 32.0, -32.0, 32.0, 0.1, 100.0);
    scene.setProjection(&ortho);
    scene.addModel(&rectModel);
    scene.addModel(&boxModel);
    // Preparing and discarding count context generations, which other tests
    // expect to find as they left them.
    const auto savedGeneration = vz_GraphicsEngine::contextGeneration;
    vz_GraphicsEngine engine;
    engine.prepare(kViewSize, kViewSize);
    engine.attachScene(&scene);
    ASSERT_TRUE(view.renderEngine(engine, 2));
    EXPECT_EQ(view.glError(), 0u);
    EXPECT_TRUE(showsPicture(view, image, 32, 64));
    EXPECT_TRUE(view.isNear(48, 32, GlTestView::rgb(0, 1, 0), kRounding));
    EXPECT_EQ(engine.getTextureBytes(), 64 * 64 * 4);
    ASSERT_TRUE(view.runInContext([&] { engine.discardTextures(); }));
    EXPECT_EQ(image.getTextureName(), 0u);
    EXPECT_EQ(engine.getTextureBytes(), 0);
    vz_GraphicsEngine::contextGeneration = savedGeneration;
}

}  // namespace render_test

namespace render_test {
namespace {

// A view with its own engine and scene of texture rectangles side by side:
// each image on a 32 x 64 rectangle, the first over the left half of the view.
struct TexturedView {
    GlTestView view{kViewSize, kViewSize};
    vz_GraphicsEngine engine;
    vz_Scene scene;
    const vz_Ortho ortho{-32.0, 32.0, -32.0, 32.0, 0.1, 100.0};
    std::vector<std::unique_ptr<vz_RectTexture>> rects;
    std::vector<std::unique_ptr<vz_Model>> models;

    explicit TexturedView(const std::vector<vz_Image*>& images) {
        scene.setProjection(&ortho);
        for (std::size_t i = 0; i < images.size(); ++i) {
            rects.push_back(std::make_unique<vz_RectTexture>(32.0f, 64.0f));
            rects.back()->setImage(images[i]);
            rects.back()->setTextureMode(VZ_TEXMODE_REPLACE);
            models.push_back(std::make_unique<vz_Model>(rects.back().get()));
            models.back()->glPlace(-16.0 + 32.0 * static_cast<double>(i), 0.0, -10.0);
            scene.addModel(models.back().get());
        }
        engine.prepare(kViewSize, kViewSize);
        engine.attachScene(&scene);
    }
    bool render() { return view.renderEngine(engine, 1) && view.glError() == 0u; }
    bool shows(int x, const Rgba& colour) const { return GlTestView::near(view.pixel(x, 32), colour, 0); }
};

}  // namespace

// Texture names mean something only in the GL context that made them: two
// views each keep their own textures, an image shown in both has one in each,
// and destroying one view leaves the other's textures alone.
TEST(TextureDrawManyViews, EachViewKeepsItsOwnTexturesAndOutlivesTheOther) {
    ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
    const auto savedGeneration = vz_GraphicsEngine::contextGeneration;
    vz_Image red(64, 64), green(64, 64);
    red.fillColor(255, 0, 0, 255);
    green.fillColor(0, 255, 0, 255);
    const Rgba kRed = GlTestView::rgb(1, 0, 0);
    const Rgba kGreen = GlTestView::rgb(0, 1, 0);

    auto first = std::make_unique<TexturedView>(std::vector<vz_Image*>{&red});
    TexturedView second({&green, &red});
    ASSERT_TRUE(first->render());
    ASSERT_TRUE(first->shows(10, kRed));
    // The second view's first texture may get the same name in its context as
    // the first view's texture of the red image; the red image still needs a
    // texture of its own there.
    ASSERT_TRUE(second.render());
    EXPECT_TRUE(second.shows(10, kGreen));
    EXPECT_TRUE(second.shows(50, kRed));
    EXPECT_EQ(first->engine.getTextureBytes(), 64 * 64 * 4);
    EXPECT_EQ(second.engine.getTextureBytes(), 2 * 64 * 64 * 4);

    // The first view goes while the second view's context is current, as
    // when it drew last.
    GLuint redInSecond = 0;
    ASSERT_TRUE(second.view.runInContext([&] {
        second.engine.renderView();
        redInSecond = red.getTextureName();  // the context that drew it last
    }));
    first.reset();
    EXPECT_EQ(second.engine.getTextureBytes(), 2 * 64 * 64 * 4);
    EXPECT_NE(green.getTextureName(), 0u);
    EXPECT_NE(red.getTextureName(), 0u);
    EXPECT_EQ(red.getTextureName(), redInSecond);
    bool stillTexture = false;
    ASSERT_TRUE(second.view.runInContext([&] { stillTexture = glIsTexture(redInSecond); }));
    EXPECT_TRUE(stillTexture);
    ASSERT_TRUE(second.render());
    EXPECT_TRUE(second.shows(10, kGreen));
    EXPECT_TRUE(second.shows(50, kRed));

    // An image that changes its buffer lets go of its textures; the view
    // makes a new one when it next draws it.
    ASSERT_TRUE(red.resizeImage(100, 64, true));  // another buffer: the textures go
    EXPECT_EQ(red.getTextureName(), 0u);
    EXPECT_EQ(second.engine.getTextureBytes(), 64 * 64 * 4);
    red.fillColor(0, 0, 255, 255);
    ASSERT_TRUE(second.render());
    EXPECT_TRUE(second.shows(50, GlTestView::rgb(0, 0, 1)));
    EXPECT_EQ(second.engine.getTextureBytes(), 64 * 64 * 4 + 128 * 64 * 4);
    ASSERT_TRUE(second.view.runInContext([&] { second.engine.discardTextures(); }));
    vz_GraphicsEngine::contextGeneration = savedGeneration;
}

// Hiding a view takes its GL context along; the next frame draws in a new
// one, where none of the old texture names mean anything, while the images
// live on. The view makes their textures again: a new texture can get a name
// an image's old texture had, and that image must not be drawn with it.
TEST(TextureDrawNewContext, ImagesLivingOnGetTexturesOfTheirOwnInTheNewContext) {
    ASSERT_TRUE(GlTestView::displayAvailable()) << GlTestView::kNoDisplayMessage;
    const auto savedGeneration = vz_GraphicsEngine::contextGeneration;
    vz_Image red(64, 64), green(64, 64);
    red.fillColor(255, 0, 0, 255);
    green.fillColor(0, 255, 0, 255);
    const Rgba kRed = GlTestView::rgb(1, 0, 0);
    const Rgba kGreen = GlTestView::rgb(0, 1, 0);
    TexturedView textured({&red, &green});
    ASSERT_TRUE(textured.render());
    ASSERT_TRUE(textured.shows(10, kRed));
    ASSERT_TRUE(textured.shows(50, kGreen));
    const GLuint oldRedName = red.getTextureName();
    ASSERT_NE(oldRedName, 0u);

    textured.view.hide();
    Fl::wait(0.05);
    // The new context starts with GL's default matrices: the view's size is
    // given again so that the engine loads its projection there (the
    // textures are not told anything).
    textured.engine.resizeView(kViewSize, kViewSize);
    // Only the green image first: in the new context its texture may take
    // the name the red one had in the old.
    textured.models[0]->setDrawFlags(VZ_DRAW_NONE);
    bool oldNameWasFree = false;
    ASSERT_TRUE(textured.view.drawFrames(1, [&](int, bool newContext) {
        EXPECT_TRUE(newContext);
        oldNameWasFree = !glIsTexture(oldRedName);
        if (newContext) textured.engine.setupGLState();
        textured.engine.renderView();
    }));
    EXPECT_TRUE(oldNameWasFree) << "a new context holds none of the old textures";
    EXPECT_TRUE(textured.shows(50, kGreen));
    // GL hands out the lowest free name: the case this test is about.
    EXPECT_EQ(green.getTextureName(), oldRedName);
    textured.models[0]->setDrawFlags(VZ_DRAW_TEXTURE);
    ASSERT_TRUE(textured.render());
    EXPECT_TRUE(textured.shows(10, kRed)) << textured.view.pixel(10, 32);
    EXPECT_TRUE(textured.shows(50, kGreen)) << textured.view.pixel(50, 32);
    EXPECT_NE(red.getTextureName(), green.getTextureName());
    EXPECT_EQ(textured.engine.getTextureBytes(), 2 * 64 * 64 * 4);
    ASSERT_TRUE(textured.view.runInContext([&] { textured.engine.discardTextures(); }));
    vz_GraphicsEngine::contextGeneration = savedGeneration;
}

}  // namespace render_test
