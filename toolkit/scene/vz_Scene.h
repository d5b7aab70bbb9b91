// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/material/vz_Color.h>
#include <vz/scene/vz_DisplayLink.h>
#include <vz/scene/vz_Fog.h>

// A display link with a background colour, an alpha-blending switch and fog.
// Applications derive their scenes from it and own their models as members.
class VZ_EXPORT vz_Scene : public vz_DisplayLink, public vz_Fog {
public:
    // Black background, blending off, fog off (vz_Fog's defaults).
    vz_Scene();
    ~vz_Scene() override = default;

    // The colour each frame is cleared to. Its alpha is ignored: the view is
    // always cleared opaque. The float form is all-or-nothing: a component
    // outside 0..1 is reported and the colour stays as it was.
    void setBackgroundColor(const vz_Color& c);
    void setBackgroundColor(float r, float g, float b);  // alpha 1
    // The clear colour as last accepted.
    vz_Color getBackgroundColor() const { return backgroundColor; }
    // Alpha blending (source alpha over the frame) for every model of the scene.
    // With vz_GraphicsEngine::setBackToFrontSorting on, translucent models are
    // also drawn farthest first. Off by default.
    void setBlending(bool on) { blending = on; }
    bool isBlending() const { return blending; }

private:
    vz_Color backgroundColor{0.0f, 0.0f, 0.0f};  // alpha 1
    bool blending = false;
};
