// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Matrix.h>
#include <vz/math/vz_Vector.h>

class vz_DisplayLink;
class vz_Model;
class vz_SphereBoundary;

// How a scene's camera and projection map the world onto a view of a given
// size, worked out on the CPU with the very matrices the graphics engine
// loads into GL (vz_ViewState's view and projection matrices): the camera's
// inverse placement (its parents' included) and the projection with
// aspect = width / height. Window points are view pixels
// from the top-left corner, y downward, converted as the engine's view
// queries convert them. A snapshot: it reads the camera and projection when
// it is made.
class VZ_EXPORT vz_ViewGeometry {
public:
    // Without a scene, or for a view with no pixels, the geometry is not
    // valid and every conversion fails.
    vz_ViewGeometry(const vz_DisplayLink* scene, int width, int height);

    // Whether there was a scene and a view of at least one pixel.
    bool isValid() const { return valid; }
    // Window x, window y and depth (0 near ... 1 far) of a world point. False
    // for a point in the camera's plane (perspective) or an invalid geometry.
    bool spaceToWindow(const vz_Vector& point, vz_Vector* out) const;
    // The view line through window point (x, y): its point on the near plane
    // and its unit direction away from the camera. False when the geometry is
    // invalid or the projection cannot be inverted.
    bool windowToRay(double x, double y, vz_Vector* origin, vz_Vector* direction) const;
    // World units one pixel spans, vertically, on the plane facing the
    // camera at the given distance in front of it (ortho: at any distance).
    double unitsPerPixel(double distance) const;
    // Whether the projection is orthographic (the view lines are parallel).
    bool isOrtho() const { return ortho; }
    // The camera's position and unit axes in world coordinates.
    vz_Vector getEye() const { return eye; }
    vz_Vector getForward() const { return forward; }
    vz_Vector getUp() const { return up; }
    vz_Vector getRight() const { return right; }
    // Projection x inverse camera placement.
    const vz_Matrix& getViewProjection() const { return viewProjection; }

private:
    bool valid = false;
    bool ortho = false;
    int width = 0;
    int height = 0;
    double pixelSlope = 0.0;  // perspective: world units per pixel per unit of distance
    double pixelSize = 0.0;   // ortho: world units per pixel
    vz_Vector eye, forward, up, right;
    vz_Matrix viewProjection;
    vz_Matrix inverse;  // of viewProjection
};

// The sphere around the model's shape in world coordinates: the bounds of
// its face set (or of a face-set texture's), carried through the model's
// world transform. The radius grows by the largest stretch the transform's
// scale and its parents' scales can give a vector. False, with out
// untouched, for a model whose shape has no faces (lights, points, lines,
// plain textures) or whose bounds are not finite.
VZ_EXPORT bool worldBoundingSphere(const vz_Model& model, vz_SphereBoundary* out);

// One sphere around the world bounding spheres of every model the scene
// lists (overlays and lights are not part of it). False, with out untouched,
// when no model has bounds.
VZ_EXPORT bool sceneBoundingSphere(const vz_DisplayLink& scene, vz_SphereBoundary* out);

// The smallest sphere around both a and b (the centre and radius of either
// when it holds the other).
VZ_EXPORT void enclosingSphere(const vz_SphereBoundary& a, const vz_SphereBoundary& b,
                     vz_SphereBoundary* out);
