// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/render/vz_FrameLayer.h>
#include <vz/text/vz_Font.h>
#include <vz/text/vz_GlyphAtlas.h>
#include <vz/text/vz_StatisticsOverlay.h>
#include <vz/text/vz_Text.h>

class vz_GraphicsEngine;

// The text a view draws over its scene: the texts listed here and the frame
// statistics readout, drawn after the scene's overlay models as textured
// quads with OpenGL 1.1 calls (one luminance-alpha glyph texture, at most
// three vertex-array draws a frame; one quad per glyph, two for an outline
// that is not black). Its engine owns it, and with it the glyph texture of the
// engine's context: another view's text has its own.
//
// Draw order: labels tested against depth, then labels that ignore depth,
// then HUD texts, then the readout; each group in list order. Texts keep
// whole-pixel positions, so glyphs map one texel to one pixel.
//
// Fonts are opened by path when first needed and kept; a text whose font
// cannot be opened is skipped (the failure is reported once per path) and
// the rest of the frame draws.
class VZ_EXPORT vz_TextLayer : public vz_FrameLayer, private vz_TextWatcher {
public:
    // No texts, the readout off, no fonts open and no GL texture yet. Nothing
    // is loaded or made until the first frame that draws text.
    vz_TextLayer();
    // Deletes the glyph texture when its context is current (releaseGL) and
    // unregisters from every listed text; the texts themselves stay.
    ~vz_TextLayer() override;
    vz_TextLayer(const vz_TextLayer&) = delete;
    vz_TextLayer& operator=(const vz_TextLayer&) = delete;

    // Not owned. A text is listed once; a destroyed text leaves by itself.
    void addText(vz_Text* text);
    // Removing a text that is not listed does nothing.
    void removeText(vz_Text* text);
    // Whether the text is listed; the number of listed texts.
    bool containsText(const vz_Text* text) const;
    std::size_t getTextCount() const { return texts.size(); }

    // The font of texts that name none: fontconfig's sans-serif until a file
    // is set here. False (with the font's report) when the file cannot be
    // opened; the previous font stays.
    bool setDefaultFontFile(const std::string& path);

    // The frame statistics readout, drawn at the top-left corner while on.
    void setStatisticsShown(bool on) { statisticsShown = on; }
    bool isStatisticsShown() const { return statisticsShown; }
    // The readout itself, to restyle its text or give it a fixed clock.
    vz_StatisticsOverlay& getStatistics() { return statistics; }
    // Redraws dropped by the view's pacing so far (the view keeps it current).
    void setDroppedFrames(long long total) { droppedFrames = total; }
    // A view calls this before each frame, so the readout counts a stereo
    // frame (drawn once per eye) once. Without it every drawing counts.
    void beginFrame() {
        framesMarked = true;
        framePending = true;
    }

    // The block's extent in pixels as the text would be drawn (lines, size
    // and font; without background padding or outline). False when its font
    // cannot be opened.
    bool measure(const vz_Text& text, int* width, int* height);

    // Glyphs rasterised so far, and the GL texture that shows them in the
    // engine's context (0 before the first frame with text, and after
    // releaseGL).
    const vz_GlyphAtlas& getAtlas() const { return atlas; }
    unsigned int getTextureName() const { return texture; }
    // Quads the last frame drew (glyphs, halos, boxes).
    std::size_t getQuadCount() const { return quadCount; }
    // A text drawn this many frames unchanged is composed into one picture
    // in the atlas and drawn as one quad from then on (its glyphs cost the
    // rasteriser a setup each).
    static constexpr int kFramesBeforeComposing = 4;

    // Draws the listed texts and the readout over the finished frame (see
    // vz_FrameLayer); the engine calls it with the view's context current.
    void drawLayer(vz_GraphicsEngine& engine) override;
    // Deletes the glyph texture if its context is current, else forgets it;
    // the next frame with text makes a new one from the atlas.
    void releaseGL() override;

private:
    struct Vertex {  // GL_T2F_C4UB_V3F
        float u, v;
        std::uint8_t rgba[4];
        float x, y, z;
    };
    struct Layout {
        struct Glyph {
            int x, y;  // top-left pixel, relative to the block's top-left corner
            vz_AtlasGlyph atlas;
            int haloX, haloY;  // the same for the outline's halo glyph
            vz_AtlasGlyph halo;
        };
        std::vector<Glyph> glyphs;
        int width = 0, height = 0;
        // What the layout was made from; a text that still matches reuses it.
        std::string text;
        std::uint64_t font = 0;
        int size = 0, outline = 0, align = 0, generation = -1;
        bool oneQuad = false;  // outlined glyphs in one quad each (black outline)
        int stableFrames = 0;  // frames drawn since the layout was made
        bool baked = false;    // the glyphs composed into `picture`, drawn as one quad
        vz_AtlasGlyph picture;
        int pictureX = 0, pictureY = 0;  // its top-left, relative to the block
    };
    void textDestroyed(vz_Text* text) override;
    vz_Font* fontFor(const vz_Text& text);
    bool layOut(const vz_Text& text, vz_Font& font, Layout* out);
    // Places and emits one text; false when it is not drawn this frame.
    bool emitText(vz_Text& text, std::vector<Vertex>& into);
    void emitQuad(std::vector<Vertex>& into, float x0, float y0, float x1, float y1, float u0,
                  float v0, float u1, float v1, const vz_TextColor& c, float z);
    // Composes the glyphs of a layout into one atlas picture.
    void bake(Layout& layout);
    bool ensureTexture();
    void drawBatch(const std::vector<Vertex>& batch, bool depthTest);

    std::vector<vz_Text*> texts;  // not owned: a destroyed text leaves through textDestroyed
    // Owned fonts by file; a null entry remembers a file that failed (reported once).
    std::map<std::string, std::unique_ptr<vz_Font>> fonts;
    std::string defaultFontFile;  // empty: fontconfig's choice, looked up once
    bool defaultLookedUp = false;
    vz_GlyphAtlas atlas;
    unsigned int texture = 0;       // GL name in `context`; 0 when none
    const void* context = nullptr;  // GL context the texture was made in
    int textureHeight = 0;          // atlas height the texture was made with
    vz_StatisticsOverlay statistics;
    bool statisticsShown = false;
    long long droppedFrames = 0;
    bool framesMarked = false;  // beginFrame has been called
    bool framePending = false;  // the frame begun has not been recorded yet

    // This frame's view: size, and projection x camera for labels.
    int viewWidth = 0, viewHeight = 0;
    int viewport[4] = {0, 0, 0, 0};
    double viewProjection[16] = {};  // column-major, as GL keeps it
    std::vector<Vertex> depthLabels, plainLabels, hud;  // kept for their capacity
    std::vector<std::uint32_t> codePoints;
    std::size_t quadCount = 0;
    // Each drawn text's last layout, reused while its string, font, size,
    // outline, alignment and the atlas generation stay the same.
    std::unordered_map<const vz_Text*, Layout> layouts;
};
