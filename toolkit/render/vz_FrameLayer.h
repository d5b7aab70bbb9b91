// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>

class vz_GraphicsEngine;

// Something the engine draws over every finished scene picture, in the same
// frame (so captures and the swap include it): text, readouts. The engine
// owns its layer, because the GL objects a layer makes (a glyph texture)
// belong to the engine's context, as the engine's textures do.
class VZ_EXPORT vz_FrameLayer {
public:
    // Deleted through the engine that owns it.
    virtual ~vz_FrameLayer() = default;
    // Called at the end of every ordinary frame and stereo eye, after the
    // overlay models, with the view's projection loaded and the camera's
    // transform on the modelview stack. A layer leaves the GL state, the
    // matrices and the matrix mode as it found them.
    virtual void drawLayer(vz_GraphicsEngine& engine) = 0;
    // The engine's context is going away (discardTextures): delete the GL
    // objects made in it when it is current, otherwise forget them.
    virtual void releaseGL() = 0;
};
