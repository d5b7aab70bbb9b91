// SPDX-License-Identifier: MIT
#include "BenchGridScene.h"

#include <cmath>

#include <vz/material/vz_DefaultMaterials.h>

BenchGridScene::BenchGridScene(int n, int sphereDivision, bool spheresOnly) {
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    if (side % 2 == 0) ++side;  // odd: a model sits at the view centre, where picks go
    const double spacing = 2.0 * kGridHalfWidth / side;
    const double size = spacing * 0.6;
    box = std::make_unique<vz_Block>(size, size, size);
    sphere = std::make_unique<vz_Sphere>(sphereDivision, size * 0.5);
    camera.glPlace(0.0, 0.0, kCameraDistance);
    camera.glFocus(0.0, 0.0, 0.0);
    setCamera(&camera);
    lightModel.attachShape(&light);
    lightModel.assignMaterial(MatLightGrey);
    lightModel.glFocus(-1.0, -1.0, -2.0);
    addModel(&lightModel);
    for (int i = 0; i < n; ++i) {
        auto m = std::make_unique<vz_Model>();
        const bool isSphere = spheresOnly || i % 2 == 1;
        m->attachShape(isSphere ? static_cast<vz_Shape*>(sphere.get()) : box.get());
        m->assignMaterial(isSphere ? MatRed : MatAmber);
        m->setSmoothShading(true);  // array mode draws smooth faces as arrays
        m->setPickable(true);
        // Cells are filled from the centre cell on, so every N has a model
        // under the pick point.
        const int cell = (i + side * side / 2) % (side * side);
        const double x = -kGridHalfWidth + spacing * (0.5 + cell % side);
        const double y = -kGridHalfWidth + spacing * (0.5 + cell / side);
        m->glPlace(x, y, 0.0);
        m->glRotateWithVec(x, y, 0.0, VZ_AXIS_Y, 0.1 * i);
        m->glRotateWithVec(x, y, 0.0, VZ_AXIS_X, 0.37 + 0.05 * i);
        addModel(m.get());
        models.push_back(std::move(m));
    }
}
