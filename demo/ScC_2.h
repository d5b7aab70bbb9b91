// SPDX-License-Identifier: MIT
#pragma once

#include "ScC_Base.h"
#include <vz/model/vz_Model.h>
#include <vz/shape/vz_Sphere.h>

// The second demonstration scene: the cube stands still and a red sphere of
// radius 5 circles the viewing axis at distance 15.
class ScC_2 : public ScC_Base {
public:
    ScC_2();
    ~ScC_2() override;

    void onFrame() override;

    const vz_Model& getSphereModel() const { return sphereModel; }

private:
    vz_Model sphereModel;
    vz_Sphere sphere{2, 1.0};
};
