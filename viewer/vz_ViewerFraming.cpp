// SPDX-License-Identifier: MIT
#include "vz_ViewerFraming.h"

#include <algorithm>
#include <cmath>

#include <vz/model/vz_Model.h>

namespace {

// Room left around the sphere: it fills this share of the narrower side.
constexpr double kFillShare = 0.9;

struct NamedDirection {
    const char* name;
    vz_ViewerDirection direction;
    vz_Vector fromCentre;  // towards the camera
    vz_Vector up;
};

// The top and bottom views look along y, so their up vectors lie on z: a y up would shrink to zero
// length when frameSphere makes it perpendicular.
const NamedDirection kDirections[] = {
    {"iso", VZ_VIEWER_ISO, vz_Vector(1, 0.8, 1.4), vz_Vector(0, 1, 0)},
    {"front", VZ_VIEWER_FRONT, vz_Vector(0, 0, 1), vz_Vector(0, 1, 0)},
    {"back", VZ_VIEWER_BACK, vz_Vector(0, 0, -1), vz_Vector(0, 1, 0)},
    {"left", VZ_VIEWER_LEFT, vz_Vector(-1, 0, 0), vz_Vector(0, 1, 0)},
    {"right", VZ_VIEWER_RIGHT, vz_Vector(1, 0, 0), vz_Vector(0, 1, 0)},
    {"top", VZ_VIEWER_TOP, vz_Vector(0, 1, 0), vz_Vector(0, 0, -1)},
    {"bottom", VZ_VIEWER_BOTTOM, vz_Vector(0, -1, 0), vz_Vector(0, 0, 1)},
};

}  // namespace

// Matches exact, case-sensitive names; on false, *direction keeps its old value.
bool parseViewerDirection(const std::string& name, vz_ViewerDirection* direction) {
    for (const NamedDirection& d : kDirections) {
        if (name == d.name) {
            *direction = d.direction;
            return true;
        }
    }
    return false;
}

void frameSphere(vz_Model& camera, vz_ViewerDirection direction, const vz_Vector& centre,
                 double radius, double fovy, double aspect, double* nearPlane, double* farPlane) {
    // The iso entry stays chosen if no entry matches the direction.
    const NamedDirection* chosen = &kDirections[0];
    for (const NamedDirection& d : kDirections)
        if (d.direction == direction) chosen = &d;
    // The negated test also catches NaN, which a plain radius <= 0 would let through.
    if (!(radius > 0.0) || !std::isfinite(radius)) radius = 1.0;
    // The narrower of the two fields of view decides the distance.
    const double halfVertical = fovy / 2.0;
    // The floor on aspect keeps the angle, and so the divisor below, above zero.
    const double halfHorizontal = std::atan(std::tan(halfVertical) * std::max(aspect, 1e-6));
    const double halfField = std::min(halfVertical, halfHorizontal);
    // Sine, not tangent, because the view's edge rays touch the sphere's side. With radius 1 and a
    // half field of 20 degrees, 1 / (0.342 * 0.9) gives about 3.25, so the planes below fall near
    // 1.75 and 4.75.
    const double distance = radius / (std::sin(halfField) * kFillShare);

    vz_Vector toCamera = chosen->fromCentre;
    toCamera = toCamera * (1.0 / toCamera.length());
    const vz_Vector look = toCamera * -1.0;
    // The up vector made exactly perpendicular to the view direction.
    vz_Vector up = chosen->up - look * (chosen->up.x * look.x + chosen->up.y * look.y + chosen->up.z * look.z);
    up = up * (1.0 / up.length());

    camera.glPlace(centre + toCamera * distance);
    camera.glVec(look);
    camera.glUpvec(up);
    *nearPlane = std::max(distance - radius * 1.5, distance * 1e-3);
    *farPlane = distance + radius * 1.5;
}
