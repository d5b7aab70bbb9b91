// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/render/vz_DrawState.h>

class vz_Model;

// Draws the vertices of one model's shape (a face set's vertices, or the
// drawable points of a point set) as unlit GL points with the model's point
// size. Called by the graphics engine after the model's faces and before its
// lines; the engine restores the lighting switch afterwards.
class VZ_EXPORT vz_PointDraw {
public:
    // A renderer with its own, caching-nothing draw state and array mode off;
    // the engine makes one per view.
    vz_PointDraw() = default;
    virtual ~vz_PointDraw() = default;
    // state may point into the object itself.
    vz_PointDraw(const vz_PointDraw&) = delete;
    vz_PointDraw& operator=(const vz_PointDraw&) = delete;

    // Array mode submits a face set, or a point set without gaps, with one
    // draw call. A point set with gaps always goes through immediate mode.
    void setVertexArrayMode(bool on) { vertexArrayMode = on; }
    // The state cache shared with the engine's other renderers (not owned).
    // Null returns to this renderer's own, which caches nothing.
    void setDrawState(vz_DrawState* shared) { state = shared != nullptr ? shared : &ownState; }

    // The model must carry a shape. A pick pass draws every vertex as its own
    // point under the name vertex index * 3 + 2 (a point set uses point ids).
    void drawPoints(vz_Model* model, bool pickPass);

private:
    void pickPoints(vz_Model* model);
    void drawPalettePoints(vz_Model* model);
    void drawColorPoints(vz_Model* model, bool useModelColor);

    bool vertexArrayMode = false;
    vz_DrawState ownState;
    vz_DrawState* state = &ownState;
};
