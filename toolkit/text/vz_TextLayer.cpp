// SPDX-License-Identifier: MIT
#include <vz/text/vz_TextLayer.h>

#include <vz/math/vz_Matrix.h>

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glx.h>

#include <algorithm>
#include <cmath>

#include <vz/render/vz_GraphicsEngine.h>
#include <vz/text/vz_Utf8.h>

namespace {

// The GL context current on this thread: a window's (GLX) or an off-screen
// view's (EGL); null when neither is current.
const void* currentContext() {
    // The returned pointer is used as an identity: ensureTexture and releaseGL compare it with the
    // context the texture was made in. GLX is asked first, so EGL is consulted when no GLX context
    // is current.
    if (const void* glx = glXGetCurrentContext()) return glx;
    const EGLContext egl = eglGetCurrentContext();
    return egl == EGL_NO_CONTEXT ? nullptr : egl;
}

// Labels are drawn this far (window depth, 0 near ... 1 far) in front of
// their anchor, so the face an anchor lies on does not hide its own label.
constexpr double kLabelDepthBias = 1e-5;

// Clamps before rounding to nearest, so out-of-range input cannot wrap in the byte: 1.2 gives 255,
// and 0.5 gives 127.5, which rounds to 128.
std::uint8_t toByte(float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

// Halves go up on both sides of zero (2.5 gives 3, -1.5 gives -1). A plain cast would truncate
// toward zero and make a label crossing the window edge step unevenly.
int roundToPixel(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// A black outline as opaque as the glyphs is drawn with the glyphs in one
// quad each (VZ_GLYPH_OUTLINED); other outlines need a halo quad under each
// glyph.
bool outlineInOneQuad(const vz_Text& text) {
    // One quad carries one vertex colour, the text's. Multiplying by it leaves black texels black
    // but applies its alpha to the outline too, hence the exact tests for black and for equal
    // alpha.
    const vz_TextColor& o = text.getOutlineColor();
    return text.getOutlineWidth() > 0 && o.r == 0.0f && o.g == 0.0f && o.b == 0.0f &&
           o.a == text.getColor().a;
}

}  // namespace

vz_TextLayer::vz_TextLayer() = default;

vz_TextLayer::~vz_TextLayer() {
    releaseGL();
    // Texts can outlive the layer and would otherwise call textDestroyed on a dead object.
    for (vz_Text* t : texts) t->removeWatcher(this);
}

void vz_TextLayer::addText(vz_Text* text) {
    // Refusing duplicates keeps one registration per listed text, which the single removeWatcher
    // call in removeText and in the destructor relies on.
    if (!text || containsText(text)) return;
    texts.push_back(text);
    text->addWatcher(this);
}

void vz_TextLayer::removeText(vz_Text* text) {
    const auto it = std::find(texts.begin(), texts.end(), text);
    if (it == texts.end()) return;
    texts.erase(it);
    // Layouts are keyed by the text's address, so an entry left behind would linger after the text
    // is gone.
    layouts.erase(text);
    text->removeWatcher(this);
}

bool vz_TextLayer::containsText(const vz_Text* text) const {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

void vz_TextLayer::textDestroyed(vz_Text* text) {
    // Unlike removeText, this does not call back into the text, which is already being destroyed;
    // the pointer serves here as a value to compare and as a map key.
    texts.erase(std::remove(texts.begin(), texts.end(), text), texts.end());
    layouts.erase(text);
}

bool vz_TextLayer::setDefaultFontFile(const std::string& path) {
    // The font is opened before any member changes, so a failure leaves the previous default in
    // place. Success also replaces a null entry left by an earlier failure on the same path, and
    // marks the lookup as done so that fontFor does not search for a default.
    auto font = std::make_unique<vz_Font>();
    if (!font->open(path)) return false;
    fonts[path] = std::move(font);
    defaultFontFile = path;
    defaultLookedUp = true;
    return true;
}

// Resolves the text's own file or the default, then returns the cached font or opens it now. The
// result is owned by the fonts map and may be null.
vz_Font* vz_TextLayer::fontFor(const vz_Text& text) {
    std::string file = text.getFontFile();
    if (file.empty()) {
        if (!defaultLookedUp) {
            // Set before the search, so a search that finds nothing is not repeated each frame.
            // The null entry stored below under the empty name then answers later requests for the
            // default font.
            defaultLookedUp = true;
            defaultFontFile = vz_Font::findFontFile("sans-serif");
            if (defaultFontFile.empty()) {
                vz_Font probe;
                probe.openDefault();  // reports that no font is installed
                fonts[std::string()] = nullptr;
            }
        }
        file = defaultFontFile;
    }
    const auto it = fonts.find(file);
    // A null entry counts as found: a path that failed returns null here without another attempt
    // to open it.
    if (it != fonts.end()) return it->second.get();
    auto font = std::make_unique<vz_Font>();
    if (!font->open(file)) font.reset();  // reported by open, once: the null entry stays
    vz_Font* result = font.get();
    fonts[file] = std::move(font);
    return result;
}

bool vz_TextLayer::layOut(const vz_Text& text, vz_Font& font, Layout* out) {
    const int size = text.getPixelSize();
    vz_FontMetrics m;
    if (!font.getMetrics(size, &m)) return false;
    // Any atlas.find below may restart the atlas, so the generation is remembered here and
    // compared at the end.
    const int startGeneration = atlas.getGeneration();
    codePoints = decodeUtf8(text.getText());
    out->glyphs.clear();
    // First pass: glyphs at pen positions per line; second: align the lines.
    std::vector<std::pair<std::size_t, int>> lines;  // first glyph, line width
    std::size_t lineStart = 0;
    int pen = 0, line = 0;
    std::uint32_t previous = 0;
    // Runs one step past the last code point so the final line is closed by the same branch as a
    // newline. The index test comes first and guards the array access. "ab\n" therefore gives two
    // lines, the second empty with width 0.
    for (std::size_t i = 0; i <= codePoints.size(); ++i) {
        if (i == codePoints.size() || codePoints[i] == '\n') {
            lines.emplace_back(lineStart, pen);
            lineStart = out->glyphs.size();
            pen = 0;
            previous = 0;
            ++line;
            continue;
        }
        const std::uint32_t cp = codePoints[i];
        Layout::Glyph g;
        // A glyph the atlas cannot supply is skipped without moving the pen or changing the
        // previous character, so the next glyph is kerned against the last one that was found.
        if (!atlas.find(font, cp, size, &g.atlas)) continue;
        if (previous) pen += font.getKerning(previous, cp, size);
        const int baseline = m.ascender + line * m.lineHeight;
        g.x = pen + g.atlas.bearingX;
        g.y = baseline - g.atlas.bearingY;
        const int outline = text.getOutlineWidth();
        const vz_GlyphStyle haloStyle = outlineInOneQuad(text) ? VZ_GLYPH_OUTLINED : VZ_GLYPH_HALO;
        if (outline > 0 && atlas.find(font, cp, size, &g.halo, haloStyle, outline)) {
            g.haloX = pen + g.halo.bearingX;
            g.haloY = baseline - g.halo.bearingY;
        } else {
            // Without an outline, or when the atlas cannot supply the halo, the record is reset so
            // nothing from the failed call remains in it.
            g.halo = vz_AtlasGlyph{};
            g.haloX = g.haloY = 0;
        }
        pen += g.atlas.advance;
        previous = cp;
        // Glyphs without pixels, such as a space, have already advanced the pen but need no quad.
        // Line starts are therefore indexes into the stored glyphs, not into the code points.
        if (g.atlas.width > 0 && g.atlas.height > 0) out->glyphs.push_back(g);
    }
    int width = 0;
    for (const auto& l : lines) width = std::max(width, l.second);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const std::size_t end = l + 1 < lines.size() ? lines[l + 1].first : out->glyphs.size();
        const int spare = width - lines[l].second;
        const int shift = text.getAlign() == VZ_TEXT_CENTER ? spare / 2
                          : text.getAlign() == VZ_TEXT_RIGHT ? spare
                                                             : 0;
        for (std::size_t g = lines[l].first; g < end; ++g) {
            out->glyphs[g].x += shift;
            out->glyphs[g].haloX += shift;
        }
    }
    out->width = width;
    // The descender is added as a positive distance. Ascender 12, descender 4 and line height 18
    // give three lines a height of 16 + 2 * 18 = 52.
    out->height = m.ascender + m.descender + static_cast<int>(lines.size() - 1) * m.lineHeight;
    // From here on the inputs are recorded; emitText compares them to decide whether the layout
    // can be reused. Colour is absent because it is applied per quad, except where it changes
    // oneQuad.
    out->text = text.getText();
    out->font = font.getSerial();
    out->size = size;
    out->outline = text.getOutlineWidth();
    out->oneQuad = outlineInOneQuad(text);
    out->align = text.getAlign();
    // A restart of the atlas during the layout voids the glyphs placed before it.
    out->generation = atlas.getGeneration() == startGeneration ? startGeneration : -1;
    return true;
}

bool vz_TextLayer::measure(const vz_Text& text, int* width, int* height) {
    vz_Font* font = fontFor(text);
    // Works on a temporary layout, so the cached one and its frame count stay untouched, though
    // glyphs may still be added to the atlas. Either output pointer may be null, and on failure
    // neither is written.
    Layout layout;
    if (!font || !layOut(text, *font, &layout)) return false;
    if (width) *width = layout.width;
    if (height) *height = layout.height;
    return true;
}

void vz_TextLayer::emitQuad(std::vector<Vertex>& into, float x0, float y0, float x1, float y1,
                            float u0, float v0, float u1, float v1, const vz_TextColor& c, float z) {
    // Corners go top-left, bottom-left, bottom-right, top-right. Texture coordinates are in
    // texels; the texture matrix set in drawLayer scales them to 0 ... 1. The initialisers follow
    // the field order of Vertex, which has to match GL_T2F_C4UB_V3F.
    const std::uint8_t r = toByte(c.r), g = toByte(c.g), b = toByte(c.b), a = toByte(c.a);
    into.push_back({u0, v0, {r, g, b, a}, x0, y0, z});
    into.push_back({u0, v1, {r, g, b, a}, x0, y1, z});
    into.push_back({u1, v1, {r, g, b, a}, x1, y1, z});
    into.push_back({u1, v0, {r, g, b, a}, x1, y0, z});
}

bool vz_TextLayer::emitText(vz_Text& text, std::vector<Vertex>& into) {
    // Cleared first so that each early return below leaves wasDrawn false.
    text.drawn = false;
    if (!text.isVisible() || text.getText().empty()) return false;
    vz_Font* font = fontFor(text);
    if (!font) return false;
    // A new entry holds an empty string, and empty texts have already returned, so the comparison
    // below fails for it and the text gets laid out.
    Layout& layout = layouts[&text];
    if (layout.generation != atlas.getGeneration() || layout.font != font->getSerial() ||
        layout.size != text.getPixelSize() || layout.outline != text.getOutlineWidth() ||
        layout.align != text.getAlign() || layout.oneQuad != outlineInOneQuad(text) ||
        layout.text != text.getText()) {
        // Starting from a fresh layout also drops the composed picture and sets the count of
        // stable frames back to 0.
        layout = Layout{};
        if (!layOut(text, *font, &layout)) {
            layouts.erase(&text);
            return false;
        }
    } else if (!layout.baked && ++layout.stableFrames >= kFramesBeforeComposing &&
               (layout.outline == 0 || layout.oneQuad) && layout.glyphs.size() > 1) {
        // The pass that lays the text out leaves the count at 0 and each reuse adds one, so
        // composing is first tried on the fourth reuse. Outlines needing separate halo quads are
        // left out because one picture carries one colour, and a single glyph is one quad already.
        bake(layout);
    }

    // The placement point in window pixels (y downward) and its depth.
    double px = 0.0, py = 0.0, reportedY = 0.0;
    float z = 0.0f;
    switch (text.getPlacement()) {
        case VZ_TEXT_AT_PIXEL:
            px = text.getWindowX();
            py = reportedY = text.getWindowY();
            break;
        case VZ_TEXT_AT_CORNER: {
            const vz_TextCorner c = text.getCorner();
            const bool right = c == VZ_CORNER_TOP_RIGHT || c == VZ_CORNER_BOTTOM_RIGHT;
            const bool bottom = c == VZ_CORNER_BOTTOM_LEFT || c == VZ_CORNER_BOTTOM_RIGHT;
            // In a view 800 pixels wide, margin 4 puts a right-hand corner's point at x = 796; the
            // alignment applied further down then decides how the block extends from it.
            px = right ? viewWidth - text.getMargin() : text.getMargin();
            py = reportedY = bottom ? viewHeight - text.getMargin() : text.getMargin();
            break;
        }
        default: {
            const vz_Vector p = text.getAnchorPoint();
            const double* m = viewProjection;
            // Clip coordinates of the anchor with w = 1. The matrix is column-major, so elements
            // 12 to 15 hold the translation.
            const double cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
            const double cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
            const double cz = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
            const double cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
            // Behind the eye, or outside the depth range: the whole label goes.
            if (!(cw > 0.0) || cz < -cw || cz > cw) return false;
            // The test above guarantees cw > 0, so the divisions are valid. In an 800 x 600
            // viewport at the origin, cx/cw = 0.5 gives wx = 600 and cy/cw = 0.5 gives wy = 450,
            // counted from the bottom.
            const double wx = viewport[0] + viewport[2] * (cx / cw + 1.0) / 2.0;
            const double wy = viewport[1] + viewport[3] * (cy / cw + 1.0) / 2.0;
            const double depth = (cz / cw + 1.0) / 2.0;
            px = wx;
            // Flips to y downward for drawing: wy = 450 in a view 600 high becomes 150, while the
            // reported value is 149.
            py = viewHeight - wy;
            reportedY = viewHeight - 1.0 - wy;  // the numbers spaceToWindow gives
            // Clamped at 0 because the bias could otherwise push a label at the near plane outside
            // the depth range, where it would be clipped.
            z = static_cast<float>(std::max(0.0, depth - kLabelDepthBias));
            break;
        }
    }
    const int hx = text.getAlign() == VZ_TEXT_CENTER ? layout.width / 2
                   : text.getAlign() == VZ_TEXT_RIGHT ? layout.width
                                                      : 0;
    const int vy = text.getVAlign() == VZ_TEXT_MIDDLE ? layout.height / 2
                   : text.getVAlign() == VZ_TEXT_BOTTOM ? layout.height
                                                        : 0;
    // The anchor is rounded before the integer alignment and offset are applied, which keeps the
    // block on whole pixels: x = 400.4 with a centred block 101 wide gives 400 - 50 = 350.
    const int left = roundToPixel(px) - hx + text.getOffsetX();
    const int top = roundToPixel(py) - vy + text.getOffsetY();

    // Reached once placement has succeeded. drawnX and drawnY are the unrounded placement point,
    // before alignment and pixel offset; the box includes both.
    text.drawn = true;
    text.drawnX = px;
    text.drawnY = reportedY;
    text.boxLeft = left;
    text.boxTop = top;
    text.boxWidth = layout.width;
    text.boxHeight = layout.height;

    if (text.hasBackground()) {
        const int pad = text.getBackgroundPadding();
        // Both corners use the same texture coordinate, so the whole box samples one solid spot of
        // the atlas and needs no other texture. It is emitted before the glyphs so that they blend
        // over it.
        const float su = atlas.getSolidU(), sv = atlas.getSolidV();
        emitQuad(into, left - pad, top - pad, left + layout.width + pad, top + layout.height + pad,
                 su, sv, su, sv, text.getBackgroundColor(), z);
    }
    // The quad is as large in pixels as the glyph is in texels, which gives the one-to-one mapping
    // that nearest filtering depends on.
    auto emitGlyph = [&](int x, int y, const vz_AtlasGlyph& g, const vz_TextColor& c) {
        if (g.width <= 0 || g.height <= 0) return;
        const float x0 = static_cast<float>(left + x), y0 = static_cast<float>(top + y);
        emitQuad(into, x0, y0, x0 + g.width, y0 + g.height, g.x, g.y, g.x + g.width, g.y + g.height, c, z);
    };
    if (layout.baked) {
        // The picture holds no text colour, so a recoloured text can keep its composed picture.
        emitGlyph(layout.pictureX, layout.pictureY, layout.picture, text.getColor());
        return true;
    }
    if (layout.outline > 0 && layout.oneQuad) {
        for (const Layout::Glyph& g : layout.glyphs) emitGlyph(g.haloX, g.haloY, g.halo, text.getColor());
        return true;
    }
    // Halos first, all of them, so no halo covers a neighbouring glyph.
    if (layout.outline > 0)
        for (const Layout::Glyph& g : layout.glyphs) emitGlyph(g.haloX, g.haloY, g.halo, text.getOutlineColor());
    for (const Layout::Glyph& g : layout.glyphs) emitGlyph(g.x, g.y, g.atlas, text.getColor());
    return true;
}

void vz_TextLayer::bake(Layout& layout) {
    layout.baked = false;
    const bool halos = layout.outline > 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (const Layout::Glyph& g : layout.glyphs) {
        const vz_AtlasGlyph& a = halos ? g.halo : g.atlas;
        if (a.width <= 0 || a.height <= 0) continue;
        const int gx = halos ? g.haloX : g.x, gy = halos ? g.haloY : g.y;
        // The first glyph with pixels seeds the box; starting from zero would wrongly stretch it
        // to the block's corner.
        if (!any) x0 = gx, y0 = gy, x1 = gx + a.width, y1 = gy + a.height;
        x0 = std::min(x0, gx), y0 = std::min(y0, gy);
        x1 = std::max(x1, gx + a.width), y1 = std::max(y1, gy + a.height);
        any = true;
    }
    const int w = x1 - x0, h = y1 - y0;
    // Large blocks would take too much of the atlas, so they keep baked false and go on being
    // drawn glyph by glyph.
    if (!any || w > atlas.getWidth() / 2 || h > vz_GlyphAtlas::kMaxHeight / 8) return;
    // Drawing the glyphs one after another blends each over the last; the
    // same "over" in premultiplied terms gives one picture that blends the
    // same: alpha = 1 - prod(1 - a_i), luminance x alpha = the sum of each
    // glyph's l x a times the transparency of the glyphs after it.
    std::vector<float> alpha(static_cast<std::size_t>(w) * h, 0.0f), premul(alpha.size(), 0.0f);
    // This points into the atlas's own pixels, so the picture is composed in separate buffers and
    // the atlas is modified only afterwards, by addPicture.
    const std::uint8_t* texels = atlas.getPixels().data();
    const int stride = atlas.getWidth() * vz_GlyphAtlas::kBytesPerTexel;
    for (const Layout::Glyph& g : layout.glyphs) {
        const vz_AtlasGlyph& a = halos ? g.halo : g.atlas;
        const int gx = (halos ? g.haloX : g.x) - x0, gy = (halos ? g.haloY : g.y) - y0;
        for (int row = 0; row < a.height; ++row) {
            const std::uint8_t* src = texels + static_cast<std::size_t>(a.y + row) * stride + a.x * 2;
            for (int col = 0; col < a.width; ++col, src += 2) {
                const float l = src[0] / 255.0f, t = src[1] / 255.0f;
                const std::size_t at = static_cast<std::size_t>(gy + row) * w + gx + col;
                // Example: a black texel (l = 0) with t = 0.5 over premul 0.5 and alpha 0.5 gives
                // premul 0.25 and alpha 0.75. The loop below then stores luminance 0.25 / 0.75,
                // byte 85, and alpha byte 191.
                premul[at] = l * t + premul[at] * (1.0f - t);
                alpha[at] = t + alpha[at] * (1.0f - t);
            }
        }
    }
    std::vector<std::uint8_t> picture(alpha.size() * vz_GlyphAtlas::kBytesPerTexel);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        // Divides the alpha back out because GL_SRC_ALPHA blending multiplies by it again when the
        // picture is drawn. Where alpha is 0 nothing was covered, and the test avoids dividing by
        // zero.
        const float l = alpha[i] > 0.0f ? std::min(1.0f, premul[i] / alpha[i]) : 0.0f;
        picture[2 * i] = toByte(l);
        picture[2 * i + 1] = toByte(alpha[i]);
    }
    const int generation = atlas.getGeneration();
    if (!atlas.addPicture(w, h, picture, &layout.picture)) return;
    if (atlas.getGeneration() != generation) return;  // a restart voids the layout anyway
    layout.pictureX = x0;
    layout.pictureY = y0;
    layout.baked = true;
}

bool vz_TextLayer::ensureTexture() {
    const void* current = currentContext();
    if (!current) return false;
    // The old name is forgotten, not deleted: in the context now current the same number could
    // belong to another texture.
    if (texture != 0 && context != current) texture = 0;  // died with its context
    int first = 0, end = 0;
    atlas.takeDirtyRows(&first, &end);
    if (texture == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        if (name == 0) return false;
        texture = name;
        context = current;
        // Forces the full upload below, since a new texture has no storage yet and the dirty rows
        // alone would not fill it.
        textureHeight = 0;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::uint8_t* pixels = atlas.getPixels().data();
    // A changed atlas height needs new storage and so the whole image; otherwise only the rows
    // touched since the last call are sent.
    if (textureHeight != atlas.getHeight()) {
        textureHeight = atlas.getHeight();
        // Rows are packed without padding, while GL's default alignment of 4 would misread rows
        // whose byte length is not a multiple of 4. drawLayer's client attribute push restores the
        // setting.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8_ALPHA8, atlas.getWidth(), textureHeight, 0,
                     GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, pixels);
    } else if (first < end) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Dirty rows are the half-open range first ... end: 10 and 14 send four rows, read from
        // the start of row 10.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, atlas.getWidth(), end - first, GL_LUMINANCE_ALPHA,
                        GL_UNSIGNED_BYTE,
                        pixels + static_cast<std::size_t>(first) * atlas.getWidth() * vz_GlyphAtlas::kBytesPerTexel);
    }
    return true;
}

void vz_TextLayer::drawBatch(const std::vector<Vertex>& batch, bool depthTest) {
    if (batch.empty()) return;
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    quadCount += batch.size() / 4;
    // GL keeps only the pointer and reads the vertices in glDrawArrays, so the batch must not
    // change between the two calls.
    glInterleavedArrays(GL_T2F_C4UB_V3F, sizeof(Vertex), batch.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(batch.size()));
}

void vz_TextLayer::drawLayer(vz_GraphicsEngine& engine) {
    // After beginFrame the first drawing records the frame and clears framePending, so a second
    // eye's drawing is not counted. If beginFrame was never called, framesMarked stays false and
    // each drawing counts.
    if (statisticsShown && (!framesMarked || framePending))
        statistics.recordFrame(statistics.now(), engine.getFrameStatistics(), droppedFrames);
    framePending = false;
    // Reset ahead of the early returns, so a frame that draws no text reports 0 quads.
    quadCount = 0;
    if (texts.empty() && !statisticsShown) return;

    viewWidth = engine.getViewWidth();
    viewHeight = engine.getViewHeight();
    bool anyLabel = false;
    for (const vz_Text* t : texts) anyLabel = anyLabel || t->isLabel();
    if (anyLabel) {
        // The engine's own matrices, so labels sit exactly where its
        // spaceToWindow puts their anchors.
        const vz_Matrix m = engine.getViewProjection(viewport);
        // Transposes the row-major matrix: the x translation in m.m[3] (row 0, column 3) lands in
        // viewProjection[12], where emitText reads it.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) viewProjection[4 * c + r] = m.m[4 * r + c];
    }

    // Laying out may restart a full atlas; the glyphs placed before the
    // restart are then void, so the frame is laid out once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int generation = atlas.getGeneration();
        // Cleared inside the loop so a second attempt does not add to quads that refer to a voided
        // atlas.
        depthLabels.clear();
        plainLabels.clear();
        hud.clear();
        for (vz_Text* t : texts) {
            std::vector<Vertex>& into = !t->isLabel() ? hud : t->getDepthTest() ? depthLabels : plainLabels;
            emitText(*t, into);
        }
        if (statisticsShown) emitText(statistics.getText(), hud);
        if (atlas.getGeneration() == generation) break;
    }
    if (depthLabels.empty() && plainLabels.empty() && hud.empty()) return;

    // Saves the state changed below, including the texture binding made by ensureTexture, which is
    // why that call comes after the pushes and its failure path must pop both stacks.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_TEXTURE_BIT |
                 GL_CURRENT_BIT | GL_TRANSFORM_BIT | GL_POLYGON_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT | GL_CLIENT_PIXEL_STORE_BIT);
    if (!ensureTexture()) {
        glPopClientAttrib();
        glPopAttrib();
        return;
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Keeps a scene drawn as wireframe from turning the text quads into outlines.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_TEXTURE_2D);
    // Multiplies texel by vertex colour: white texels take on the text's colour and black outline
    // texels stay black.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);  // labels never hide one another or later drawing

    // Window pixels, y downward, z = window depth (glOrtho near 0, far -1).
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    // Quads carry texel coordinates, so the atlas may grow during layout without rewriting them;
    // its height is read here, after all texts are laid out.
    glScaled(1.0 / atlas.getWidth(), 1.0 / atlas.getHeight(), 1.0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // With these bounds a vertex z of 0 maps to depth 0 and 1 to depth 1, so the depth computed in
    // emitText is compared directly with the scene's.
    glOrtho(0.0, viewWidth, viewHeight, 0.0, 0.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    drawBatch(depthLabels, true);
    drawBatch(plainLabels, false);
    drawBatch(hud, false);

    // Matrix contents are not covered by glPushAttrib, so each of the three stacks is popped by
    // hand under its own matrix mode.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopClientAttrib();
    glPopAttrib();
}

void vz_TextLayer::releaseGL() {
    // Deletes only in the context that made the texture, since elsewhere the number could name
    // something else. The atlas keeps its pixels, so ensureTexture can rebuild the texture later
    // without rasterising again.
    if (texture != 0 && context != nullptr && context == currentContext()) {
        const GLuint name = texture;
        glDeleteTextures(1, &name);
    }
    // Elsewhere the name means nothing: it dies with its context.
    texture = 0;
    context = nullptr;
    textureHeight = 0;
}
