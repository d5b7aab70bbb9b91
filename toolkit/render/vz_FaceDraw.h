// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/model/vz_Model.h>
#include <vz/render/vz_DrawState.h>

class vz_IndexFaceSet;
class vz_Material;

// Draws the faces of one model's shape. Called by the graphics engine after
// the model's transform is applied and before its points and lines. Sets
// culling and polygon mode from the draw flags, applies the material (lit) or
// its ambient colour (unlit), and submits the faces flat or smooth, as vertex
// arrays or in immediate mode. A pick pass draws every face as its own
// polygon under the name face index * 3 instead.
//
// It leaves its GL state behind for whatever is drawn next: culling and
// polygon mode, shade model, lighting switch and material or colour, and,
// after an array draw, the enabled vertex and normal client arrays.
class VZ_EXPORT vz_FaceDraw {
public:
    // A renderer with its own, caching-nothing draw state and array mode off;
    // the engine makes one per view.
    vz_FaceDraw() = default;
    virtual ~vz_FaceDraw() = default;
    // state may point into the object itself.
    vz_FaceDraw(const vz_FaceDraw&) = delete;
    vz_FaceDraw& operator=(const vz_FaceDraw&) = delete;

    // Array mode submits smooth-shaded faces with one indexed draw call and
    // flat-shaded faces with one draw of the face set's flat copy.
    void setVertexArrayMode(bool on) { vertexArrayMode = on; }
    // The state cache shared with the engine's other renderers (not owned;
    // the engine's outlives its renderers' use of it). Null returns to this
    // renderer's own, which caches nothing.
    void setDrawState(vz_DrawState* shared) { state = shared != nullptr ? shared : &ownState; }

    // The model must carry a shape. lightsOn: whether any GL light is on (off
    // draws unlit with the material's ambient colour); drawFlags: the model's
    // culling and polygon-mode flags; pickPass: draw pick names only.
    void drawFaces(vz_Model* model, bool lightsOn, vz_DrawMode drawFlags, bool pickPass);

private:
    void pickFaces(vz_Model* model);
    void drawPaletteFaces(vz_Model* model, bool lightsOn);
    void drawSmoothFaces(vz_Model* model, bool lightsOn, bool useModelMaterial);
    void drawFlatFaces(vz_Model* model, bool lightsOn, bool useModelMaterial);
    void applyFaceMaterial(vz_Model* model, bool lightsOn, bool useModelMaterial);

    bool vertexArrayMode = false;
    vz_DrawState ownState;
    vz_DrawState* state = &ownState;
};
