// SPDX-License-Identifier: MIT
#include <vz/render/vz_PointDraw.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include <vz/material/vz_Color.h>
#include <vz/material/vz_Material.h>
#include <vz/math/vz_FVector.h>
#include <vz/model/vz_Model.h>
#include <vz/render/vz_DrawSupport.h>
#include <vz/shape/vz_Array.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Point.h>
#include <vz/shape/vz_Shape.h>
#include <vz/shape/vz_ShapeKinds.h>

namespace {

// The shape as a point set when its kind belongs to the point-set family.
// Half-edge solid kinds (6, 8, 13, 46) have no point routine and, like
// unknown kinds, get null from both lookups.
const vz_Point* pointSetOf(const vz_Shape* shape) {
    if (!vz_ShapeKinds::isPointSet(shape->getType())) return nullptr;
    return dynamic_cast<const vz_Point*>(shape);
}

// A face set's vertices as far as positions are stored for them.
GLsizei vertexCountOf(const vz_IndexFaceSet& faceSet) {
    // Taking the smaller count keeps the draw and pick loops within the stored positions: 8
    // vertices with 6 positions give 6.
    return static_cast<GLsizei>(std::min<std::size_t>(
        static_cast<std::size_t>(faceSet.getVertexCount()), faceSet.getPositions().size()));
}

const vz_Color* modelPointColor(const vz_Model* model) {
    return vz_DrawSupport::ownColorOrAmbient(model->getEffectivePointColor(), model);
}

}  // namespace

void vz_PointDraw::drawPoints(vz_Model* model, bool pickPass) {
    vz_Shape* shape = model->getAttachedShape();
    if (shape == nullptr) return;
    const vz_ShapeMaterialMode shapeMode = shape->getMaterialMode();
    const vz_MaterialSource source = model->getMaterialSource();

    // With lighting off, GL shows the colour set by glColor as it is, which the drawing routines
    // below rely on.
    state->setLighting(false);
    glPointSize(static_cast<GLfloat>(model->getPointSize()));

    // Picking branches off before the material switch, so points can be hit even under a material
    // source or shape mode that draws nothing.
    if (pickPass) {
        pickPoints(model);
        return;
    }
    switch (source) {
    // Shape modes other than palette and id draw no points here.
    case VZ_MATSRC_SHAPE:
        if (shapeMode == VZ_SHAPEMAT_PALETTE) {
            drawPalettePoints(model);
        } else if (shapeMode == VZ_SHAPEMAT_ID) {
            drawColorPoints(model, false);
        }
        break;
    case VZ_MATSRC_MODEL:
        drawColorPoints(model, true);
        break;
    default:
        break;
    }
}

void vz_PointDraw::drawColorPoints(vz_Model* model, bool useModelColor) {
    vz_Shape* shape = model->getAttachedShape();
    const vz_IndexFaceSet* faceSet = vz_DrawSupport::faceSetOf(shape);
    const vz_Point* pointSet = faceSet == nullptr ? pointSetOf(shape) : nullptr;
    if (faceSet == nullptr && pointSet == nullptr) return;

    // One colour serves the whole set: the model's point colour, or the ambient colour of the
    // shape's material 0. It is set ahead of both the array and the immediate route, as neither
    // changes it afterwards.
    const vz_Color* color =
        useModelColor ? modelPointColor(model) : shape->getMaterial(0)->getAmbient();
    glColor4fv(color->col);

    if (faceSet != nullptr) {
        const GLsizei count = vertexCountOf(*faceSet);
        const vz_FVector* positions = faceSet->getPositions().data();
        if (vertexArrayMode) {
            vz_DrawSupport::useVertexArrayOnly(*state, positions);
            glDrawArrays(GL_POINTS, 0, count);
            return;
        }
        glBegin(GL_POINTS);
        for (GLsizei i = 0; i < count; ++i) glVertex3fv(&positions[i].x);
        glEnd();
        return;
    }

    const vz_Array<vz_FVector>& points = pointSet->getPoints();
    // One array call covers a gap-free set with every point drawn; a hidden
    // point would show in it, so sets with hidden points take the walk below.
    if (vertexArrayMode && points.isGapFree() && pointSet->isAllDrawn()) {
        vz_DrawSupport::useVertexArrayOnly(*state, points.getData());
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(pointSet->getPointCount()));
        return;
    }
    glBegin(GL_POINTS);
    // Ids can have gaps, so the walk asks for the next one in use, starting from -1 and ending
    // when -1 comes back.
    for (int id = points.nextInUse(-1); id != -1; id = points.nextInUse(id)) {
        if (pointSet->isPointDrawn(id)) glVertex3fv(&points.at(id)->x);
    }
    glEnd();
}

void vz_PointDraw::drawPalettePoints(vz_Model* model) {
    vz_Shape* shape = model->getAttachedShape();
    // A face set gets the model's single point colour here, although the material source is the
    // shape.
    if (vz_DrawSupport::faceSetOf(shape) != nullptr) {
        drawColorPoints(model, true);
        return;
    }
    const vz_Point* pointSet = pointSetOf(shape);
    if (pointSet == nullptr) return;

    // Per-point colours change inside one batch, so this route stays in
    // immediate mode and sets a colour only where the id changes.
    const vz_Color* defaultColor = modelPointColor(model);
    const int paletteSize = shape->getPaletteSize();
    const vz_Material* palette = shape->getMaterialVector();
    const vz_Array<vz_FVector>& points = pointSet->getPoints();

    glBegin(GL_POINTS);
    // Ids are reduced to -1 or a palette index below, so -2 matches none of them and the first
    // drawn point is sure to set its colour.
    int current = -2;
    for (int id = points.nextInUse(-1); id != -1; id = points.nextInUse(id)) {
        if (!pointSet->isPointDrawn(id)) continue;
        int colorId = pointSet->getPointColorId(id);
        // Ids outside the palette all become -1, the default colour, so the palette is not read
        // out of range. With 3 entries, ids 1, 1, 7, -1, 0 become 1, 1, -1, -1, 0 and cause three
        // colour calls.
        if (colorId < 0 || colorId >= paletteSize) colorId = -1;
        if (colorId != current) {
            glColor4fv(colorId == -1 ? defaultColor->col : palette[colorId].getAmbient()->col);
            current = colorId;
        }
        glVertex3fv(&points.at(id)->x);
    }
    glEnd();
}

// Gives each point its own name for GL selection. GL does not allow name stack calls between
// glBegin and glEnd, so every point needs a separate begin/end pair and cannot share a batch as in
// the drawing routines.
void vz_PointDraw::pickPoints(vz_Model* model) {
    const vz_Shape* shape = model->getAttachedShape();
    if (const vz_IndexFaceSet* faceSet = vz_DrawSupport::faceSetOf(shape)) {
        const GLsizei count = vertexCountOf(*faceSet);
        const vz_FVector* positions = faceSet->getPositions().data();
        state->setClientArrays(false, false, false, false);
        for (GLsizei i = 0; i < count; ++i) {
            // The name holds the vertex index times 3 plus 2: vertex 4 gets 14, and 14 / 3 gives
            // back 4 with remainder 2. Code that reads the hits must use the same arithmetic.
            glPushName(static_cast<GLuint>(i) * 3 + 2);
            glBegin(GL_POINTS);
            glVertex3fv(&positions[i].x);
            glEnd();
            // Each push is matched by a pop, so names already on the stack stay beneath and the
            // next point does not nest under this one.
            glPopName();
        }
        return;
    }
    const vz_Point* pointSet = pointSetOf(shape);
    if (pointSet == nullptr) return;
    const vz_Array<vz_FVector>& points = pointSet->getPoints();
    state->setClientArrays(false, false, false, false);
    for (int id = points.nextInUse(-1); id != -1; id = points.nextInUse(id)) {
        // Hidden points get no name and no vertex, so only points that the drawing routines would
        // show can be hit.
        if (!pointSet->isPointDrawn(id)) continue;
        // Built from the point's id, not its place in the walk: if id 1 is unused, ids 0 and 2
        // give the names 2 and 8, and 5 does not occur.
        glPushName(static_cast<GLuint>(id) * 3 + 2);
        glBegin(GL_POINTS);
        glVertex3fv(&points.at(id)->x);
        glEnd();
        glPopName();
    }
}
