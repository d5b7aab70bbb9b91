// SPDX-License-Identifier: MIT
#include <vz/scene/vz_Scene.h>

// Marks the object as a scene and stores its background colour.
vz_Scene::vz_Scene() { setType(VZ_SCENE); }

void vz_Scene::setBackgroundColor(const vz_Color& c) { backgroundColor = c; }

void vz_Scene::setBackgroundColor(float r, float g, float b) {
    backgroundColor.init(r, g, b, 1.0f);
}
