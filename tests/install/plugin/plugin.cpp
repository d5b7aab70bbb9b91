// SPDX-License-Identifier: MIT
// A plugin's one entry point, computed with the toolkit's static libraries.
#include <vz/model/vz_Model.h>
#include <vz/shape/vz_Block.h>

extern "C" __attribute__((visibility("default"))) double plugin_distance() {
    vz_Block block(2.0, 2.0, 2.0);
    vz_Model model;
    model.attachShape(&block);
    model.glPlace(3.0, 4.0, 0.0);
    return model.getPos().length();
}
