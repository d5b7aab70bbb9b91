// SPDX-License-Identifier: MIT
#include <vz/shape/vz_Block.h>

// Marks the shape as a block and leaves its geometry to buildBox.
vz_Block::vz_Block(double sx, double sy, double sz) {
    setType(VZ_BLOCK);
    buildBox(sx, sy, sz);
}

vz_Block::~vz_Block() = default;
