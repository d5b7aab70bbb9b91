// SPDX-License-Identifier: MIT
#pragma once

#include <vz/model/vz_Model.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Light.h>

// What both demonstration scenes share: a camera 100 units in front of the
// origin, one parallel light and a 10-unit amber cube at the origin. The
// scene owns its models and shapes as members; its lists only point at them.
class ScC_Base : public vz_Scene {
public:
    ScC_Base();
    ~ScC_Base() override;
    ScC_Base(const ScC_Base&) = delete;
    ScC_Base& operator=(const ScC_Base&) = delete;

    // One animation step, called once per pass of the frame loop. Here the
    // cube turns about the vertical axis.
    virtual void onFrame();

    const vz_Model& getCameraModel() const { return camera; }
    const vz_Model& getLightModel() const { return lightModel; }
    const vz_Model& getBlockModel() const { return blockModel; }

protected:
    // Lifecycle lines go out at once, so a reader at the other end of a pipe
    // sees each one as it happens.
    static void announce(const char* line);

    vz_Model camera;
    vz_Model lightModel;
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    vz_Model blockModel;
    vz_Block block{1.0, 1.0, 1.0};
};

// Per-pass turn of the animated model: one full turn every 2000 passes.
constexpr double kDemoStepAngle = 3.141592653589793 * 0.001;
