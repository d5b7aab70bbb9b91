// SPDX-License-Identifier: MIT
#include "ScC_2.h"

#include <vz/material/vz_DefaultMaterials.h>

ScC_2::ScC_2() {
    sphere.buildSphere(4, 5.0);
    sphereModel.attachShape(&sphere);
    sphereModel.assignMaterial(MatRed);
    sphereModel.glPlace(0.0, 15.0, 0.0);
    addModel(&sphereModel);
    announce("create ScC_2\n");
    announce("now  ScC_2\n");
}

ScC_2::~ScC_2() {
    removeModel(&sphereModel);
    announce("destroy ScC_2\n");
}

void ScC_2::onFrame() {
    // Turning with the vectors about the z axis carries the sphere around a
    // circle in the plane that faces the camera.
    sphereModel.glRotateWithVec(0.0, 0.0, 0.0, VZ_AXIS_Z, kDemoStepAngle);
}
