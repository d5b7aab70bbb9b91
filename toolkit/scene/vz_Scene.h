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
    vz_Scene();
    ~vz_Scene() override = default;

    void setBackgroundColor(const vz_Color& c);
    void setBackgroundColor(float r, float g, float b);  // alpha 1
    vz_Color getBackgroundColor() const { return backgroundColor; }
    void setBlending(bool on) { blending = on; }
    bool isBlending() const { return blending; }

private:
    vz_Color backgroundColor{0.0f, 0.0f, 0.0f};  // alpha 1
    bool blending = false;
};
