// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_BaseObject.h>

// The families of shape kinds the renderers and the pick dispatch on, named
// once. Some kinds of a family have no enumerator: they belong to shapes
// the toolkit does not make itself but draws when they come (10, 14 and 15
// are face sets, 49 a point set).
namespace vz_ShapeKinds {

// Kinds drawn as indexed face sets: the sphere, the block, the plain face set
// and three more.
inline constexpr bool isFaceSet(int kind) {
    return kind == 10 || kind == VZ_SPHERE || kind == VZ_BLOCK || kind == 14 || kind == 15 ||
           kind == VZ_INDEXFACESET;
}

// Kinds drawn as point sets.
inline constexpr bool isPointSet(int kind) { return kind == VZ_POINT || kind == 49; }

// The texture shapes: rectangle, triangle, mesh and face-set textures.
inline constexpr bool isTexture(int kind) { return kind >= VZ_RECTTEXTURE && kind <= VZ_IFSTEXTURE; }

}  // namespace vz_ShapeKinds
