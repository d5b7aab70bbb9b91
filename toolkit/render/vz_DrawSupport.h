// SPDX-License-Identifier: MIT
#pragma once

#include <GL/gl.h>

#include <vector>

#include <vz/base/vz_Export.h>

class vz_Color;
class vz_DrawState;
class vz_IndexFaceSet;
class vz_Model;
class vz_Shape;
struct vz_FVector;

// Pieces shared by the renderers; not part of the toolkit's drawing
// interface.
class VZ_EXPORT vz_DrawSupport {
public:
    // The shape as a face set when its kind belongs to the indexed-face-set
    // family, else null. The kind alone is not trusted: a shape of a family
    // kind that is not really a face set is treated like any unknown kind.
    // Half-edge solid kinds (6, 7, 8, 13, 46) have no routine yet and get
    // null here too, as does a null shape.
    static const vz_IndexFaceSet* faceSetOf(const vz_Shape* shape);
    static vz_IndexFaceSet* faceSetOf(vz_Shape* shape);

    // The positions and segment pairs the line renderer draws: a face set's
    // edge list or a line set's segments. False for any other shape.
    static bool lineListOf(const vz_Shape* shape, const std::vector<vz_FVector>*& positions,
                           const std::vector<int>*& pairs);

    // Primitive and corner count of a face set's faces; false for a face kind
    // the renderers do not draw.
    static bool facePrimitive(const vz_IndexFaceSet& set, int& corners, GLenum& primitive);

    // An array draw fetches every enabled client array, and the face and
    // texture renderers leave theirs enabled pointing at another model's data,
    // possibly shorter than this one or already freed. Lines and points use
    // positions only: every other array is switched off.
    static void useVertexArrayOnly(vz_DrawState& state, const vz_FVector* positions);

    // The model's own line or point colour when it has one, else the ambient
    // colour of its effective material.
    static const vz_Color* ownColorOrAmbient(const vz_Color* own, const vz_Model* model);
};
