// SPDX-License-Identifier: MIT
// vzthumbparts: what `vzview --screenshot` does, put together from the
// toolkit's parts with nothing else around them, as the floor vzview's
// thumbnail path is measured against (bench/vzview-screenshot.sh):
//
//   vzthumbparts FILE.stl OUT.png [WIDTHxHEIGHT]
//
// Reads a binary or ASCII STL with the face set's own STL reader (the
// fastest reader of the read benchmark), frames its bounding sphere from
// the front-right-above direction, draws one frame off-screen with one
// parallel light and writes it as PNG. Exit status 0 on success.
#include <algorithm>
#include <cstdio>
#include <string>

#include <vz/fileio/vz_FaceSetFileOps.h>
#include <vz/material/vz_DefaultMaterials.h>
#include <vz/material/vz_Material.h>
#include <vz/model/vz_Model.h>
#include <vz/offscreen/vz_OffscreenView.h>
#include <vz/scene/vz_Projection.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Light.h>
#include "vz_ViewerFraming.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: vzthumbparts FILE.stl OUT.png [WIDTHxHEIGHT]\n", stderr);
        return 2;
    }
    int width = 800;
    int height = 600;
    if (argc > 3 && std::sscanf(argv[3], "%dx%d", &width, &height) != 2) return 2;
    initDefaultMaterials();
    installFaceSetFileOps();

    vz_IndexFaceSet mesh;
    if (!mesh.importSTL(argv[1])) return 1;
    vz_Model model(&mesh);
    vz_Material grey;
    grey.setDiffuse(0.72f, 0.72f, 0.75f);
    model.assignMaterial(grey);
    model.setDrawFlags(VZ_DRAW_BOTH_FACES);

    // The bounding sphere: the box's middle and its farthest vertex.
    vz_Vector low = mesh.getVertexPosition(0);
    vz_Vector high = low;
    for (int i = 1; i < mesh.getVertexCount(); ++i) {
        const vz_Vector p = mesh.getVertexPosition(i);
        low = vz_Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = vz_Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    const vz_Vector centre = (low + high) * 0.5;
    double radius = 0.0;
    for (int i = 0; i < mesh.getVertexCount(); ++i)
        radius = std::max(radius, (mesh.getVertexPosition(i) - centre).length());

    const double fovy = 0.6981317007977318;  // 40 degrees, as vzview
    vz_Scene scene;
    vz_Model camera;
    double nearPlane = 0.1;
    double farPlane = 100.0;
    frameSphere(camera, VZ_VIEWER_ISO, centre, radius, fovy, double(width) / height, &nearPlane, &farPlane);
    vz_Perspective projection(fovy, nearPlane, farPlane);
    scene.setCamera(&camera);
    scene.setProjection(&projection);
    vz_Light light(VZ_LIGHTKIND_PARALLEL);
    vz_Model lightModel(&light);
    lightModel.glVec(camera.getGlobalDirVec());
    scene.addModel(&lightModel);
    scene.addModel(&model);

    int status = 0;
    {
        vz_OffscreenView view(width, height, 4);
        view.attachScene(&scene);
        if (!view.isReady() || !view.renderFrame() || !view.captureToFile(argv[2], VZ_IMAGE_PNG)) status = 1;
    }
    scene.removeModel(&model);
    scene.removeModel(&lightModel);
    scene.setCamera(nullptr);
    return status;
}
