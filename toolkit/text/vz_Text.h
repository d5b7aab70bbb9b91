// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include <vz/base/vz_Export.h>
#include <vz/base/vz_WatcherList.h>
#include <vz/math/vz_Vector.h>
#include <vz/model/vz_Model.h>

class vz_Text;

// Horizontal alignment of the lines in a text block, and which point of the
// block sits at its position.
enum vz_TextAlign : int {
    VZ_TEXT_LEFT = 0,    // the block's left edge at its position
    VZ_TEXT_CENTER = 1,  // its middle
    VZ_TEXT_RIGHT = 2,   // its right edge
};
// Vertical alignment: which of the block's top, middle or bottom sits at
// its position.
enum vz_TextVAlign : int {
    VZ_TEXT_TOP = 0,     // the block's top at its position
    VZ_TEXT_MIDDLE = 1,  // its middle
    VZ_TEXT_BOTTOM = 2,  // its bottom
};

// Where a text is drawn: in window pixels (HUD), at a window corner, or as
// a label at a world point or a model.
enum vz_TextPlacement : int {
    // At window pixel (setWindowPosition); the default.
    VZ_TEXT_AT_PIXEL = 0,
    // At a window corner (setCorner).
    VZ_TEXT_AT_CORNER = 1,
    // Label at a world point (setAnchor).
    VZ_TEXT_AT_POINT = 2,
    // Label at a point of a model (setAnchorModel).
    VZ_TEXT_AT_MODEL = 3,
};

// The window corner of a corner-placed text.
enum vz_TextCorner : int {
    // Each corner sets the matching alignment: left and top here.
    VZ_CORNER_TOP_LEFT = 0,
    // Right and top aligned.
    VZ_CORNER_TOP_RIGHT = 1,
    // Left and bottom aligned.
    VZ_CORNER_BOTTOM_LEFT = 2,
    // Right and bottom aligned.
    VZ_CORNER_BOTTOM_RIGHT = 3,
};

// A text colour: red, green, blue and alpha, each 0 ... 1.
struct vz_TextColor {
    // Components, each 0 ... 1; opaque white by default.
    float r = 1.0f;  // red
    float g = 1.0f;  // green
    float b = 1.0f;  // blue
    float a = 1.0f;  // opacity: 0 transparent, 1 opaque
};

// Something that keeps a plain pointer to a text (a view's text layer). The
// text calls textDestroyed at the start of its destruction.
class VZ_EXPORT vz_TextWatcher {
public:
    // Called once, while the text is being destroyed; the holder must drop its
    // pointer and not use the text afterwards.
    virtual void textDestroyed(vz_Text* text) = 0;

protected:
    // Not deleted through this interface.
    ~vz_TextWatcher() = default;
};

// One block of text a view draws over its scene: UTF-8, several lines
// ("\n"), a pixel size, colour and alpha, alignment, an optional background
// box and outline. HUD texts sit in window pixels and ignore camera, fog,
// lighting and depth; labels sit at a world point or follow a model, face the
// screen at constant pixel size and are hidden by nearer faces when depth
// testing is on (the default). A label whose anchor lies behind the near
// plane or beyond the far plane is not drawn at all, never in part.
//
// Setters validate: a size outside 1 ... kMaxTextSize or a colour component
// outside [0, 1] is refused with a report and changes nothing.
class VZ_EXPORT vz_Text : private vz_ModelWatcher {
public:
    // Largest pixel size setPixelSize accepts.
    static constexpr int kMaxTextSize = 512;
    // Pixel size of a new text.
    static constexpr int kDefaultSize = 16;

    // A visible HUD text at window pixel (0, 0), 16 pixels, opaque white, left
    // and top aligned, no background or outline. The text is UTF-8; malformed
    // bytes are drawn as U+FFFD.
    explicit vz_Text(std::string text = std::string());
    // Leaves every text layer that lists it and stops following its model.
    ~vz_Text();
    // Layers and the model hold pointers to this object.
    vz_Text(const vz_Text&) = delete;
    vz_Text& operator=(const vz_Text&) = delete;

    // The UTF-8 string, lines separated by "\n"; any bytes are accepted.
    void setText(std::string utf8) { text = std::move(utf8); }
    const std::string& getText() const { return text; }
    // Glyph size in pixels, 1 ... kMaxTextSize; outside it "Text Size Error."
    // is reported, false returned and the size kept.
    bool setPixelSize(int pixels);
    int getPixelSize() const { return pixelSize; }
    // Glyph colour, each component 0 ... 1; outside it "Color Range Error." is
    // reported, false returned and the colour kept.
    bool setColor(float r, float g, float b, float a = 1.0f);
    const vz_TextColor& getColor() const { return color; }
    // How lines align within the block and which point of the block is its
    // position (the defaults are left and top).
    void setAlignment(vz_TextAlign horizontal, vz_TextVAlign vertical);
    vz_TextAlign getAlign() const { return align; }
    vz_TextVAlign getVAlign() const { return valign; }
    // A filled box behind the block, padding pixels beyond its extent on
    // every side. Off until set.
    // Colour components 0 ... 1 and padding >= 0; otherwise "Color Range
    // Error." is reported, false returned and nothing changes.
    bool setBackground(float r, float g, float b, float a, int padding = 3);
    // Turns the box off; its colour and padding are kept.
    void clearBackground() { background = false; }
    bool hasBackground() const { return background; }
    const vz_TextColor& getBackgroundColor() const { return backgroundColor; }
    int getBackgroundPadding() const { return padding; }
    // Glyphs repeated in the outline colour around themselves, width pixels
    // out (0 turns it off; at most kMaxOutline).
    // Width 0 ... kMaxOutline and colour components 0 ... 1; otherwise
    // "Outline Error." is reported, false returned and nothing changes.
    bool setOutline(int width, float r = 0.0f, float g = 0.0f, float b = 0.0f, float a = 1.0f);
    int getOutlineWidth() const { return outlineWidth; }
    const vz_TextColor& getOutlineColor() const { return outlineColor; }
    // Widest outline in pixels.
    static constexpr int kMaxOutline = 4;
    // A font file by path; empty (the default) uses the layer's font.
    void setFontFile(std::string path) { fontFile = std::move(path); }
    const std::string& getFontFile() const { return fontFile; }
    // A hidden text is skipped by the layers (wasDrawn reads false after
    // their next frame); the end of an anchor model hides its label.
    void setVisible(bool on) { visible = on; }
    bool isVisible() const { return visible; }

    // --- placement ---------------------------------------------------------
    // HUD: the block's alignment point at window pixel (x, y), from the
    // top-left corner, y downward.
    void setWindowPosition(int x, int y);
    // HUD at a corner, margin pixels in from both edges; the alignment
    // becomes the corner's (top-left aligns left and top, ...).
    void setCorner(vz_TextCorner corner, int margin = 4);
    // Label at a world point.
    void setAnchor(const vz_Vector& worldPoint);
    // Label following a model: offset in the model's own coordinates. The
    // text watches the model; when the model is destroyed the label stops
    // being drawn (placement falls back to the last world point).
    void setAnchorModel(vz_Model* model, const vz_Vector& offset = vz_Vector(0.0, 0.0, 0.0));
    // The followed model, or null (also after it was destroyed).
    vz_Model* getAnchorModel() const { return anchorModel; }
    // Labels only: whether nearer faces hide it (on by default).
    void setDepthTest(bool on) { depthTest = on; }
    bool getDepthTest() const { return depthTest; }
    // Moves the drawn block by whole pixels (x right, y down) from where its
    // placement puts it.
    void setPixelOffset(int dx, int dy) { offsetX = dx, offsetY = dy; }

    // How the text is placed (set by the last placement call).
    vz_TextPlacement getPlacement() const { return placement; }
    // Whether it is placed at a world point or a model.
    bool isLabel() const { return placement == VZ_TEXT_AT_POINT || placement == VZ_TEXT_AT_MODEL; }
    // HUD position in window pixels, corner and margin, and the pixel offset,
    // as last set.
    int getWindowX() const { return windowX; }
    int getWindowY() const { return windowY; }
    vz_TextCorner getCorner() const { return corner; }
    int getMargin() const { return margin; }
    int getOffsetX() const { return offsetX; }
    int getOffsetY() const { return offsetY; }
    // The label's world point now (the model's, when it follows one).
    vz_Vector getAnchorPoint() const;

    // --- what the last frame did (written by the layer that drew it) --------
    // Whether the last frame of a layer drew it, where its placement point
    // was (window pixels, the numbers spaceToWindow gives for a label's
    // anchor) and the block's box (left, top, width, height, without
    // background padding).
    bool wasDrawn() const { return drawn; }
    double getDrawnX() const { return drawnX; }
    double getDrawnY() const { return drawnY; }
    void getDrawnBox(int* left, int* top, int* width, int* height) const;

    // For holders of plain pointers to the text (vz_TextLayer registers itself);
    // see vz_TextWatcher. Removing one that was not added does nothing.
    void addWatcher(vz_TextWatcher* watcher) { watchers.add(watcher); }
    void removeWatcher(vz_TextWatcher* watcher) { watchers.remove(watcher); }

private:
    friend class vz_TextLayer;
    void modelDestroyed(vz_Model* model) override;
    void follow(vz_Model* model);
    static bool validColor(float r, float g, float b, float a);

    std::string text;
    std::string fontFile;
    int pixelSize = kDefaultSize;
    vz_TextColor color;
    vz_TextAlign align = VZ_TEXT_LEFT;
    vz_TextVAlign valign = VZ_TEXT_TOP;
    bool background = false;
    vz_TextColor backgroundColor{0.0f, 0.0f, 0.0f, 0.6f};
    int padding = 3;
    int outlineWidth = 0;
    vz_TextColor outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool visible = true;

    vz_TextPlacement placement = VZ_TEXT_AT_PIXEL;
    int windowX = 0, windowY = 0;
    vz_TextCorner corner = VZ_CORNER_TOP_LEFT;
    int margin = 4;
    vz_Vector anchor;                // world point, or the offset in the model's coordinates
    vz_Vector lastWorldPoint;        // where a followed model's anchor was last seen
    vz_Model* anchorModel = nullptr; // not owned: it tells this text when it goes
    bool depthTest = true;
    int offsetX = 0, offsetY = 0;

    bool drawn = false;
    double drawnX = 0.0, drawnY = 0.0;
    int boxLeft = 0, boxTop = 0, boxWidth = 0, boxHeight = 0;

    vz_WatcherList<vz_TextWatcher> watchers;  // layers listing this text
};
