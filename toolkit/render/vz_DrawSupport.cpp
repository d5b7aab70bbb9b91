// SPDX-License-Identifier: MIT
#include <vz/render/vz_DrawSupport.h>

#include <vz/material/vz_Color.h>
#include <vz/material/vz_Material.h>
#include <vz/math/vz_FVector.h>
#include <vz/render/vz_DrawState.h>
#include <vz/model/vz_Model.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_LineSet.h>
#include <vz/shape/vz_Shape.h>
#include <vz/shape/vz_ShapeKinds.h>

// Sorts shapes into what the renderers can draw and hands out their data by pointer, not by copy.
// faceSetOf settles whether a shape is a face set; lineListOf asks it first and then tries a line
// set, while facePrimitive turns a face set's kind into a GL primitive. The position and pair
// lists still belong to the shape, so the pointers must not outlive it.
const vz_IndexFaceSet* vz_DrawSupport::faceSetOf(const vz_Shape* shape) {
    if (shape == nullptr) return nullptr;
    if (!vz_ShapeKinds::isFaceSet(shape->getType())) return nullptr;
    return dynamic_cast<const vz_IndexFaceSet*>(shape);
}

vz_IndexFaceSet* vz_DrawSupport::faceSetOf(vz_Shape* shape) {
    // Casting the argument to const picks the other overload; without it this one would call
    // itself without end.
    return const_cast<vz_IndexFaceSet*>(faceSetOf(static_cast<const vz_Shape*>(shape)));
}

bool vz_DrawSupport::lineListOf(const vz_Shape* shape, const std::vector<vz_FVector>*& positions,
                                const std::vector<int>*& pairs) {
    if (const vz_IndexFaceSet* set = faceSetOf(shape)) {
        positions = &set->getPositions();
        pairs = &set->getEdgeIndices();
        return true;
    }
    if (shape == nullptr || shape->getType() != VZ_LINESET) return false;
    const vz_LineSet* lines = dynamic_cast<const vz_LineSet*>(shape);
    if (lines == nullptr) return false;
    positions = &lines->getPositions();
    pairs = &lines->getEdgeIndices();
    return true;
}

bool vz_DrawSupport::facePrimitive(const vz_IndexFaceSet& set, int& corners, GLenum& primitive) {
    switch (set.getFaceKind()) {
        case VZ_FACE_TRIANGLES:
            corners = 3;
            primitive = GL_TRIANGLES;
            return true;
        case VZ_FACE_QUADS:
            corners = 4;
            primitive = GL_QUADS;
            return true;
        default:
            // Both outputs keep the caller's values here, so they mean something only when the
            // result is true.
            return false;
    }
}

void vz_DrawSupport::useVertexArrayOnly(vz_DrawState& state, const vz_FVector* positions) {
    state.setClientArrays(true, false, false, false);
    glVertexPointer(3, GL_FLOAT, 0, positions);
}

const vz_Color* vz_DrawSupport::ownColorOrAmbient(const vz_Color* own, const vz_Model* model) {
    return own != nullptr ? own : model->getEffectiveMaterial()->getAmbient();
}
