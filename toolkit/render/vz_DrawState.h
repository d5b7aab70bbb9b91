// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/render/vz_GLTypes.h>

class vz_Material;

// The GL state the renderers switch per model, remembered so that a run of
// models with the same settings issues each call once instead of once per
// model, and without asking GL (a query stalls the pipeline on GPU drivers).
//
// The engine keeps one per context with caching on and forgets it (invalidate)
// at the start of every frame and pass and whenever code it does not control
// has run: a model's own draw hooks, the texture renderer. A renderer used on
// its own keeps a private one with caching off, which issues every request.
class VZ_EXPORT vz_DrawState {
public:
    // caching off: every request reaches GL; on: a request that repeats the
    // remembered state issues nothing. Everything starts unknown.
    explicit vz_DrawState(bool cache = false) : caching(cache) {}

    // Everything unknown: the next request of each kind reaches GL.
    void invalidate();

    // GL_LIGHTING on or off.
    void setLighting(bool on);
    // The settling primitive that Mesa needs after a flat-to-smooth change is
    // drawn here, so callers only say which model they want.
    void setShadeModel(vz_GLenum mode);
    // Culling and polygon mode of the face draw flags.
    enum class Sides {
        Front,  // back faces culled, fronts filled
        Back,   // front faces culled, backs filled
        Both,   // no culling, both sides filled
    };
    // Sets culling and polygon mode for the sides asked for, when they differ
    // from the last ones set.
    void setSides(Sides sides);
    // Lit: the front material's five values when they differ from the last
    // ones set. Unlit: the ambient colour as current colour, every time (the
    // line and point renderers change the current colour in between).
    void setMaterial(const vz_Material* material, bool lit);
    // Materials were set behind the cache's back (per-face palette materials).
    void forgetMaterial() { materialKnown = false; }
    // The material calls themselves, uncached and without switching
    // lighting (GL accepts them between glBegin and glEnd, unlike enables):
    // lit, the front material's five values; unlit, the ambient colour as
    // the current colour. Every material the renderers set goes through it.
    static void sendMaterial(const vz_Material* material, bool lit);
    // Client arrays besides the vertex array; the vertex array is switched
    // on or off with vertex.
    void setClientArrays(bool vertex, bool normal, bool texCoord, bool color);
    // Filled faces pushed back by the engine's polygon offset: only while
    // faces are drawn that the model's edges or points go over.
    void setPolygonOffsetFill(bool on);
    // Smoothing costs the rasteriser even for triangles: on only while the
    // points or lines themselves are drawn.
    void setPointSmooth(bool on);
    void setLineSmooth(bool on);

private:
    enum : signed char { kUnknown = -1 };
    // One switch: enables or disables cap when caching is off or the
    // remembered value differs.
    void setCap(vz_GLenum cap, bool on, signed char& known);
    void setClientCap(vz_GLenum array, bool on, signed char& known);

    bool caching;
    signed char lighting = kUnknown;
    signed char polygonOffset = kUnknown;
    signed char pointSmooth = kUnknown;
    signed char lineSmooth = kUnknown;
    signed char vertexArray = kUnknown;
    signed char normalArray = kUnknown;
    signed char texCoordArray = kUnknown;
    signed char colorArray = kUnknown;
    vz_GLenum shadeModel = 0;  // 0: unknown
    signed char sides = kUnknown;
    bool materialKnown = false;
    // ambient, diffuse, specular, emission (4 each), shininess
    vz_GLfloat material[17] = {};
};
