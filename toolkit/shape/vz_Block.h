// SPDX-License-Identifier: MIT
#pragma once

#include <vz/base/vz_Export.h>
#include <vz/shape/vz_IndexFaceSet.h>

// Axis-aligned box of six quadrilaterals centred on the origin. The edge
// lengths live only in the vertex positions; the box reshaping operations of
// vz_IndexFaceSet (resizeBox, scaleBox) read them back from there.
class VZ_EXPORT vz_Block : public vz_IndexFaceSet {
public:
    // A box of sx x sy x sz model units (edge lengths along x, y, z).
    vz_Block(double sx, double sy, double sz);
    // Nothing beyond the face set to release.
    ~vz_Block() override;
};
