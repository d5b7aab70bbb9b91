// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <vz/math/vz_Vector.h>

class vz_Model;

// The directions the viewer can look at its content from.
enum vz_ViewerDirection : int {
    VZ_VIEWER_ISO = 0,  // from the front, right and above
    VZ_VIEWER_FRONT,    // from +z, y up
    VZ_VIEWER_BACK,     // from -z
    VZ_VIEWER_LEFT,     // from -x
    VZ_VIEWER_RIGHT,    // from +x
    VZ_VIEWER_TOP,      // from +y, -z up
    VZ_VIEWER_BOTTOM,   // from -y, +z up
};

// "iso", "front", ... as above; false for any other name.
bool parseViewerDirection(const std::string& name, vz_ViewerDirection* direction);

// Places the camera so that the sphere (centre, radius) fills the view of a
// perspective projection with the vertical field of view fovy (radians) and
// the aspect width / height, looking from the direction; gives the near and
// far planes that hold the sphere with a margin.
void frameSphere(vz_Model& camera, vz_ViewerDirection direction, const vz_Vector& centre,
                 double radius, double fovy, double aspect, double* nearPlane, double* farPlane);
