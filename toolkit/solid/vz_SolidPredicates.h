// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Vector.h>

// Exact geometric predicates on double coordinates: the sign returned is the
// sign of the exact determinant, never a rounded one. A floating-point
// evaluation decides when its error bound allows; otherwise the determinant
// is evaluated again in expansion arithmetic (sums of non-overlapping
// doubles, exact), so the answer is always right, also for points that lie
// exactly on a plane. Written for the solid module's booleans.
namespace vz_SolidPredicates {

// +1 when d lies below the plane through a, b, c (a, b, c run
// counter-clockwise seen from above, i.e. from the side of the right-hand
// normal of a, b, c), -1 above it, 0 on it. The sign of det[a-d; b-d; c-d].
VZ_EXPORT int orient3d(const vz_Vector& a, const vz_Vector& b, const vz_Vector& c, const vz_Vector& d);

}  // namespace vz_SolidPredicates
