// SPDX-License-Identifier: MIT
#include <vz/render/vz_LineDraw.h>

#include <GL/gl.h>

#include <cstddef>
#include <vector>

#include <vz/material/vz_Color.h>
#include <vz/material/vz_Material.h>
#include <vz/math/vz_FVector.h>
#include <vz/model/vz_Model.h>
#include <vz/render/vz_DrawSupport.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Shape.h>

// Draws a shape's edges as unlit lines, either in one colour for display or one by one under GL
// names for selection. drawLines picks the path: a pick pass goes to pickLines whatever the
// material source; otherwise source and shape mode decide between the model's line colour, the
// shape's first material and drawing nothing. Both helpers fetch positions and an index list with
// two entries per edge, and return without drawing when lineListOf reports failure. Line width and
// the lighting switch are not put back on return.
void vz_LineDraw::drawLines(vz_Model* model, bool pickPass) {
    vz_Shape* shape = model->getAttachedShape();
    if (shape == nullptr) return;
    const vz_ShapeMaterialMode shapeMode = shape->getMaterialMode();
    const vz_MaterialSource source = model->getMaterialSource();

    state->setLighting(false);
    glLineWidth(static_cast<GLfloat>(model->getLineWidth()));

    if (pickPass) {
        pickLines(model);
        return;
    }
    switch (source) {
    case VZ_MATSRC_SHAPE:
        // Per-element colours do not exist for edges: a palette shape's edges
        // take the model's colour like any other.
        if (shapeMode == VZ_SHAPEMAT_PALETTE) {
            drawColorLines(model, true);
        } else if (shapeMode == VZ_SHAPEMAT_ID) {
            drawColorLines(model, false);
        }
        break;
    case VZ_MATSRC_MODEL:
        drawColorLines(model, true);
        break;
    default:
        break;
    }
}

void vz_LineDraw::drawColorLines(vz_Model* model, bool useModelColor) {
    vz_Shape* shape = model->getAttachedShape();
    const std::vector<vz_FVector>* positionList = nullptr;
    const std::vector<int>* edgeList = nullptr;
    if (!vz_DrawSupport::lineListOf(shape, positionList, edgeList)) return;

    const vz_Color* color =
        useModelColor ? vz_DrawSupport::ownColorOrAmbient(model->getEffectiveLineColor(), model)
                      : shape->getMaterial(0)->getAmbient();

    state->setLighting(false);
    glLineWidth(static_cast<GLfloat>(model->getLineWidth()));
    glColor4fv(color->col);

    const std::vector<vz_FVector>& positions = *positionList;
    const std::vector<int>& edges = *edgeList;
    if (vertexArrayMode) {
        vz_DrawSupport::useVertexArrayOnly(*state, positions.data());
        // The count is in indices, not edges: 12 edges pass 24. The int indices are read as
        // unsigned, so none may be negative.
        glDrawElements(GL_LINES, static_cast<GLsizei>(edges.size()), GL_UNSIGNED_INT, edges.data());
        return;
    }
    glBegin(GL_LINES);
    for (int index : edges) glVertex3fv(&positions[static_cast<std::size_t>(index)].x);
    glEnd();
}

void vz_LineDraw::pickLines(vz_Model* model) {
    const std::vector<vz_FVector>* positionList = nullptr;
    const std::vector<int>* edgeList = nullptr;
    if (!vz_DrawSupport::lineListOf(model->getAttachedShape(), positionList, edgeList)) return;

    glLineWidth(static_cast<GLfloat>(model->getLineWidth()));
    const std::vector<vz_FVector>& positions = *positionList;
    const std::vector<int>& edges = *edgeList;
    // Integer division leaves out an unpaired last index.
    const std::size_t edgeCount = edges.size() / 2;
    state->setClientArrays(false, false, false, false);
    for (std::size_t k = 0; k < edgeCount; ++k) {
        // Edge k gets the name 3k + 1, so edge 4 is 13, and integer division by 3 gives k back. GL
        // rejects name stack changes between glBegin and glEnd, so each edge needs its own pair.
        glPushName(static_cast<GLuint>(k * 3 + 1));
        glBegin(GL_LINES);
        glVertex3fv(&positions[static_cast<std::size_t>(edges[2 * k])].x);
        glVertex3fv(&positions[static_cast<std::size_t>(edges[2 * k + 1])].x);
        glEnd();
        glPopName();
    }
}
