#include "render/vz_LineDraw.h"

#include <GL/gl.h>

#include <cstddef>
#include <vector>

#include "material/vz_Color.h"
#include "material/vz_Material.h"
#include "math/vz_FVector.h"
#include "model/vz_Model.h"
#include "shape/vz_IndexFaceSet.h"
#include "shape/vz_Shape.h"

namespace {

// The shape as a face set when its kind belongs to the indexed-face-set
// family, else null. The kind alone is not trusted: a shape of a family kind
// that is not really a face set is treated like any unknown kind. Half-edge
// solid kinds (6, 7, 8, 13, 46) have no line routine and end up here too.
const vz_IndexFaceSet* faceSetOf(const vz_Shape* shape) {
    switch (static_cast<int>(shape->getType())) {
    case 10: case 11: case 12: case 14: case 15: case 16:
        return dynamic_cast<const vz_IndexFaceSet*>(shape);
    default:
        return nullptr;
    }
}

// An array draw fetches every enabled client array, and the face and texture
// renderers leave theirs enabled pointing at another model's data, possibly
// shorter than these indices or already freed. Lines use positions only.
void useVertexArrayOnly(const vz_FVector* positions) {
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions);
}

}  // namespace

void vz_LineDraw::drawLines(vz_Model* model, bool pickPass) {
    vz_Shape* shape = model->getAttachedShape();
    if (shape == nullptr) return;
    const vz_ShapeMaterialMode shapeMode = shape->getMaterialMode();
    const vz_MaterialSource source = model->getMaterialSource();

    glDisable(GL_LIGHTING);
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
    const vz_IndexFaceSet* faceSet = faceSetOf(shape);
    if (faceSet == nullptr) return;

    const vz_Color* color = nullptr;
    if (useModelColor) {
        color = model->getEffectiveLineColor();
        if (color == nullptr) color = model->getEffectiveMaterial()->getAmbient();
    } else {
        color = shape->getMaterial(0)->getAmbient();
    }

    glDisable(GL_LIGHTING);
    glLineWidth(static_cast<GLfloat>(model->getLineWidth()));
    glColor4fv(color->col);

    const std::vector<vz_FVector>& positions = faceSet->getPositions();
    const std::vector<int>& edges = faceSet->getEdgeIndices();
    if (vertexArrayMode) {
        useVertexArrayOnly(positions.data());
        glDrawElements(GL_LINES, static_cast<GLsizei>(edges.size()), GL_UNSIGNED_INT, edges.data());
        return;
    }
    glBegin(GL_LINES);
    for (int index : edges) glVertex3fv(&positions[static_cast<std::size_t>(index)].x);
    glEnd();
}

void vz_LineDraw::pickLines(vz_Model* model) {
    const vz_IndexFaceSet* faceSet = faceSetOf(model->getAttachedShape());
    if (faceSet == nullptr) return;

    glLineWidth(static_cast<GLfloat>(model->getLineWidth()));
    const std::vector<vz_FVector>& positions = faceSet->getPositions();
    const std::vector<int>& edges = faceSet->getEdgeIndices();
    const std::size_t edgeCount = edges.size() / 2;
    glDisableClientState(GL_VERTEX_ARRAY);
    for (std::size_t k = 0; k < edgeCount; ++k) {
        glPushName(static_cast<GLuint>(k * 3 + 1));
        glBegin(GL_LINES);
        glVertex3fv(&positions[static_cast<std::size_t>(edges[2 * k])].x);
        glVertex3fv(&positions[static_cast<std::size_t>(edges[2 * k + 1])].x);
        glEnd();
        glPopName();
    }
}
