// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/render/vz_DrawState.h>

class vz_Model;

// Draws the edges of one model's shape as unlit GL lines in one colour, with
// the model's line width. Called by the graphics engine after the model's
// transform is applied; the engine restores the lighting switch afterwards.
class VZ_EXPORT vz_LineDraw {
public:
    // A renderer with its own, caching-nothing draw state and array mode off;
    // the engine makes one per view.
    vz_LineDraw() = default;
    virtual ~vz_LineDraw() = default;
    // state may point into the object itself.
    vz_LineDraw(const vz_LineDraw&) = delete;
    vz_LineDraw& operator=(const vz_LineDraw&) = delete;

    // Array mode submits a face set's whole edge list with one indexed draw.
    void setVertexArrayMode(bool on) { vertexArrayMode = on; }
    // The state cache shared with the engine's other renderers (not owned).
    // Null returns to this renderer's own, which caches nothing.
    void setDrawState(vz_DrawState* shared) { state = shared != nullptr ? shared : &ownState; }

    // The model must carry a shape. A pick pass draws every edge as its own
    // line under the name edge index * 3 + 1.
    void drawLines(vz_Model* model, bool pickPass);

private:
    void pickLines(vz_Model* model);
    void drawColorLines(vz_Model* model, bool useModelColor);

    bool vertexArrayMode = false;
    vz_DrawState ownState;
    vz_DrawState* state = &ownState;
};
