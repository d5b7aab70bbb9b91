// SPDX-License-Identifier: MIT
#include "ScC_Base.h"

#include <cstdio>

#include <vz/material/vz_DefaultMaterials.h>

ScC_Base::ScC_Base() {
    announce("create ScC_Base\n");
    setCamera(&camera);
    camera.glPlace(0.0, 0.0, 100.0);
    camera.glFocus(0.0, 0.0, 0.0);

    // A light-shaped model lands in the light list; with the default
    // orientation the parallel light shines along -z, toward the cube's face.
    lightModel.attachShape(&light);
    lightModel.assignMaterial(MatLightGrey);
    addModel(&lightModel);

    block.buildBox(10.0, 10.0, 10.0);
    blockModel.attachShape(&block);
    blockModel.assignMaterial(MatAmber);
    addModel(&blockModel);
}

ScC_Base::~ScC_Base() {
    announce("destroy ScC_Base\n");
    removeModel(&blockModel);
}

void ScC_Base::onFrame() {
    blockModel.glRotateWithVec(0.0, 0.0, 0.0, VZ_AXIS_Y, kDemoStepAngle);
}

void ScC_Base::announce(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}
