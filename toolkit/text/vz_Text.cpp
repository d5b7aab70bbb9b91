// SPDX-License-Identifier: MIT
#include <vz/text/vz_Text.h>

#include <utility>

#include <vz/base/vz_Error.h>
#include <vz/math/vz_HVector.h>
#include <vz/math/vz_Matrix.h>

// Holds the string, style and placement of a text block and works out the point it is anchored to.
// Setters that check their values report a bad one and leave the earlier state alone. The
// placement setters go through follow, which keeps the text registered as a watcher of the model
// it is anchored to and of no other. When that model is destroyed, modelDestroyed keeps its last
// position and hides the text.
vz_Text::vz_Text(std::string utf8) : text(std::move(utf8)) {}

// The watchers are told while the text is still whole; after that it leaves its model's watcher
// list, so the model keeps no pointer to a destroyed text.
vz_Text::~vz_Text() {
    watchers.notifyAll([this](vz_TextWatcher* w) { w->textDestroyed(this); });
    follow(nullptr);
}

// The test is negated so that NaN, for which both comparisons are false, is refused as well.
bool vz_Text::validColor(float r, float g, float b, float a) {
    for (float c : {r, g, b, a})
        if (!(c >= 0.0f && c <= 1.0f)) return false;
    return true;
}

bool vz_Text::setPixelSize(int pixels) {
    if (pixels < 1 || pixels > kMaxTextSize) {
        putError("vz_Text", "setPixelSize", 1, "Text Size Error.");
        return false;
    }
    pixelSize = pixels;
    return true;
}

bool vz_Text::setColor(float r, float g, float b, float a) {
    if (!validColor(r, g, b, a)) {
        putError("vz_Text", "setColor", 1, "Color Range Error.");
        return false;
    }
    color = {r, g, b, a};
    return true;
}

void vz_Text::setAlignment(vz_TextAlign horizontal, vz_TextVAlign vertical) {
    align = horizontal;
    valign = vertical;
}

bool vz_Text::setBackground(float r, float g, float b, float a, int pad) {
    if (!validColor(r, g, b, a) || pad < 0) {
        putError("vz_Text", "setBackground", 1, "Color Range Error.");
        return false;
    }
    background = true;
    backgroundColor = {r, g, b, a};
    padding = pad;
    return true;
}

bool vz_Text::setOutline(int width, float r, float g, float b, float a) {
    if (width < 0 || width > kMaxOutline || !validColor(r, g, b, a)) {
        putError("vz_Text", "setOutline", 1, "Outline Error.");
        return false;
    }
    outlineWidth = width;
    outlineColor = {r, g, b, a};
    return true;
}

void vz_Text::setWindowPosition(int x, int y) {
    follow(nullptr);
    placement = VZ_TEXT_AT_PIXEL;
    windowX = x;
    windowY = y;
}

// Also overwrites the alignment so that the block grows inwards from its corner; a different
// alignment has to be set after this call.
void vz_Text::setCorner(vz_TextCorner c, int marginPixels) {
    follow(nullptr);
    placement = VZ_TEXT_AT_CORNER;
    corner = c;
    margin = marginPixels;
    const bool right = c == VZ_CORNER_TOP_RIGHT || c == VZ_CORNER_BOTTOM_RIGHT;
    const bool bottom = c == VZ_CORNER_BOTTOM_LEFT || c == VZ_CORNER_BOTTOM_RIGHT;
    align = right ? VZ_TEXT_RIGHT : VZ_TEXT_LEFT;
    valign = bottom ? VZ_TEXT_BOTTOM : VZ_TEXT_TOP;
}

void vz_Text::setAnchor(const vz_Vector& worldPoint) {
    follow(nullptr);
    placement = VZ_TEXT_AT_POINT;
    anchor = worldPoint;
}

void vz_Text::setAnchorModel(vz_Model* model, const vz_Vector& offset) {
    if (!model) {
        // With no model the text stays where it is now: the point is worked out while the old
        // model is still followed, and only then does setAnchor let go of it.
        setAnchor(getAnchorPoint());
        return;
    }
    follow(model);
    placement = VZ_TEXT_AT_MODEL;
    anchor = offset;
    // Has to come last, as getAnchorPoint reads the model, placement and offset set just above.
    lastWorldPoint = getAnchorPoint();
}

void vz_Text::follow(vz_Model* model) {
    // Setting the same model again, for instance to change the offset, leaves the registration
    // untouched.
    if (anchorModel == model) return;
    if (anchorModel) anchorModel->removeWatcher(this);
    anchorModel = model;
    if (anchorModel) anchorModel->addWatcher(this);
}

void vz_Text::modelDestroyed(vz_Model* model) {
    if (model != anchorModel) return;
    // Must be read before the pointer is cleared, because from then on getAnchorPoint returns this
    // stored value.
    lastWorldPoint = getAnchorPoint();
    anchorModel = nullptr;
    visible = false;
}

vz_Vector vz_Text::getAnchorPoint() const {
    if (placement == VZ_TEXT_AT_MODEL) {
        if (!anchorModel) return lastWorldPoint;
        // The anchor is an offset in the model's own coordinates here, and w = 1 makes the
        // translation apply: a model moved by (10, 0, 0) with offset (0, 2, 0) gives (10, 2, 0).
        const vz_HVector p = anchorModel->getGlobalTransform() * vz_HVector(anchor.x, anchor.y, anchor.z, 1.0);
        return vz_Vector(p.x, p.y, p.z);
    }
    return anchor;
}

void vz_Text::getDrawnBox(int* left, int* top, int* width, int* height) const {
    if (left) *left = boxLeft;
    if (top) *top = boxTop;
    if (width) *width = boxWidth;
    if (height) *height = boxHeight;
}
