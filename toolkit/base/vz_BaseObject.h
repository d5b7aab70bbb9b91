// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The kind of every toolkit object. The numbers are fixed: models pick their
// default draw mode from them, renderers dispatch on them and picking reports
// element kinds with them. The gaps are deliberate.
enum vz_ObjectType : std::int32_t {
    // An object of no particular kind.
    VZ_BASEOBJECT = 0,
    // A vz_Model, a vz_DisplayLink and a vz_Scene.
    VZ_MODEL = 2,
    VZ_DISPLAYLINK = 3,
    VZ_SCENE = 4,
    // Geometry: a plain vz_Shape (or vz_ParserData), a half-edge vz_Solid, a
    // vz_Point set, a vz_Sphere, a vz_Block, a vz_IndexFaceSet and a vz_Light.
    VZ_SHAPE = 5,
    VZ_SOLID = 6,
    VZ_POINT = 9,
    VZ_SPHERE = 11,
    VZ_BLOCK = 12,
    VZ_INDEXFACESET = 16,
    VZ_LIGHT = 17,
    // A vz_Image.
    VZ_IMAGE = 22,
    // The texture shapes: vz_Texture and its kinds vz_RectTexture,
    // vz_TriTexture, vz_MeshTexture and vz_IFSTexture.
    VZ_TEXTURE = 24,
    VZ_RECTTEXTURE = 25,
    VZ_TRITEXTURE = 26,
    VZ_MESHTEXTURE = 27,
    VZ_IFSTEXTURE = 28,
    // A vz_Color, a vz_Material and a vz_Palette.
    VZ_COLOR = 32,
    VZ_MATERIAL = 33,
    VZ_PALETTE = 34,
    // A picking plane (vz_Plane).
    VZ_PLANE = 35,
    // A vz_Window.
    VZ_WINDOW = 36,
    // A pick result (vz_PickData).
    VZ_PICKDATA = 37,
    // The projections: the vz_ProjectBase base, vz_Perspective, vz_Frustum and
    // vz_Ortho.
    VZ_PROJECTBASE = 38,
    VZ_PERSPECTIVE = 39,
    VZ_FRUSTUM = 40,
    VZ_ORTHO = 41,
    // The elements of a half-edge solid: vertex, half-edge, edge, loop and face.
    VZ_VERTEX = 42,
    VZ_HALFEDGE = 43,
    VZ_EDGE = 44,
    VZ_LOOP = 45,
    VZ_FACE = 46,
    // A vz_LineSet.
    VZ_LINESET = 50,
};

// Gives an object its kind. Derived constructors refine the value with
// setType once their base has been built.
class vz_BaseObject {
public:
    // An object of the given kind (a derived class refines it with setType).
    constexpr explicit vz_BaseObject(vz_ObjectType t = VZ_BASEOBJECT) : type(t) {}

    // The object's kind, as the most derived constructor set it (setType is
    // for those constructors).
    constexpr vz_ObjectType getType() const { return type; }
    constexpr void setType(vz_ObjectType t) { type = t; }

protected:
    // Set by the constructors; never changes once the object is built.
    vz_ObjectType type;
};
