// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

#include <vz/model/vz_Model.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Sphere.h>

// The scene of the frame and pick benchmarks: N lit models on a square grid
// of +-kGridHalfWidth units facing the camera, every other one a sphere of the
// given division (or all spheres), the rest boxes, each turned a little.
constexpr double kGridHalfWidth = 40.0;
constexpr double kCameraDistance = 120.0;

class BenchGridScene : public vz_Scene {
public:
    explicit BenchGridScene(int n, int sphereDivision = 8, bool spheresOnly = false);
    ~BenchGridScene() override { removeAllModels(); }
    int trianglesPerSphere() const {
        return sphere->getFaceCount() * (sphere->getCornerCount() - 2);
    }

    vz_Model camera;
    vz_Model lightModel;
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    std::unique_ptr<vz_Block> box;
    std::unique_ptr<vz_Sphere> sphere;
    std::vector<std::unique_ptr<vz_Model>> models;
};
