// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The kind of every toolkit object. The numbers are fixed: models pick their
// default draw mode from them, renderers dispatch on them and picking reports
// element kinds with them. The gaps are deliberate.
enum vz_ObjectType : std::int32_t {
    VZ_BASEOBJECT = 0,
    VZ_MODEL = 2,
    VZ_DISPLAYLINK = 3,
    VZ_SCENE = 4,
    VZ_SHAPE = 5,
    VZ_SOLID = 6,
    VZ_POINT = 9,
    VZ_SPHERE = 11,
    VZ_BLOCK = 12,
    VZ_INDEXFACESET = 16,
    VZ_LIGHT = 17,
    VZ_IMAGE = 22,
    VZ_TEXTURE = 24,
    VZ_RECTTEXTURE = 25,
    VZ_TRITEXTURE = 26,
    VZ_MESHTEXTURE = 27,
    VZ_IFSTEXTURE = 28,
    VZ_COLOR = 32,
    VZ_MATERIAL = 33,
    VZ_PALETTE = 34,
    VZ_PLANE = 35,
    VZ_WINDOW = 36,
    VZ_PICKDATA = 37,
    VZ_PROJECTBASE = 38,
    VZ_PERSPECTIVE = 39,
    VZ_FRUSTUM = 40,
    VZ_ORTHO = 41,
    VZ_VERTEX = 42,
    VZ_HALFEDGE = 43,
    VZ_EDGE = 44,
    VZ_LOOP = 45,
    VZ_FACE = 46,
    VZ_LINESET = 50,
};

// Gives an object its kind. Derived constructors refine the value with
// setType once their base has been built.
class vz_BaseObject {
public:
    constexpr explicit vz_BaseObject(vz_ObjectType t = VZ_BASEOBJECT) : type(t) {}

    constexpr vz_ObjectType getType() const { return type; }
    constexpr void setType(vz_ObjectType t) { type = t; }

protected:
    vz_ObjectType type;
};
