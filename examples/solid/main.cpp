// SPDX-License-Identifier: MIT
// Solid modelling: a plate with a square boss and an octagonal through-hole,
// built as a half-edge solid by sweeps, converted to a face set and shown
// turning; its mass properties go to standard output.
//
// The boss and the hole start the same way: a polygon drawn inside the top
// face by Euler operators becomes a face of its own, ringed by the top face.
// Swept outward, it grows the boss; swept inward through the plate and
// merged into the bottom face as a ring (kfmrh), it leaves a hole of genus 1.
// Last, a tube swept along a curve is cut out of the plate (a boolean
// difference), leaving a curved channel along its front.
// Every edit is a command of the solid's history and can be undone.
//
//   vzsolid [--frames N] [--screenshot FILE.png]
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <vz/material/vz_DefaultMaterials.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Light.h>
#include <vz/curve/vz_Curve.h>
#include <vz/solid/vz_MassProperties.h>
#include <vz/solid/vz_Solid.h>
#include <vz/solid/vz_SolidDatabase.h>
#include <vz/solid/vz_SolidEdit.h>
#include <vz/solid/vz_SolidHistory.h>
#include <vz/solid/vz_SolidTessellation.h>
#include <vz/window/vz_Window.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The face whose outer loop lies entirely in the plane y = level and holds
// a point farther than `reach` from the Y axis (the plate's face, not an
// inset one); -1 when there is none.
int faceAtLevel(const vz_Solid& solid, double level, double reach) {
    std::vector<vz_Vector> points;
    for (const vz_Face* f : solid.getFaces()) {
        f->getOuterLoop()->getPositions(points);
        bool flat = true, wide = false;
        for (const vz_Vector& p : points) {
            flat = flat && std::fabs(p.y - level) < 1e-9;
            wide = wide || std::hypot(p.x, p.z) > reach;
        }
        if (flat && wide) return f->getId();
    }
    return -1;
}

// Draws the polygon (counter-clockwise seen from outside the face) inside
// the face and makes it a face of its own, ringed by the old one: a strut
// from a corner of the face to the polygon's first point (mev), the
// polygon's edges (mev), the closing edge (mef) and the strut killed so the
// polygon becomes a ring (kemr). One command: "inset" (or part of the
// enclosing transaction). Returns the new face, -1 when refused.
int insetPolygon(vz_Solid& solid, int faceId, const std::vector<vz_Vector>& polygon) {
    vz_SolidTransaction inset(&solid, "inset");
    const vz_HalfEdge* corner = solid.findFace(faceId)->getOuterLoop()->getHalfEdge();
    vz_EulerMade made;
    if (!solid.mev(corner->getId(), polygon[0], &made)) return -1;
    const int strut = made.edge;
    const int first = made.vertex;
    int last = first;
    for (std::size_t i = 1; i < polygon.size(); ++i) {
        if (!solid.mev(solid.findCorner(faceId, last)->getId(), polygon[i], &made)) return -1;
        last = made.vertex;
    }
    // The half-edge that leaves the first point along the polygon: the one
    // from the first point whose edge is not the strut.
    const vz_HalfEdge* along = nullptr;
    for (const vz_Loop* loop : solid.findFace(faceId)->getLoops()) {
        const vz_HalfEdge* h = loop->getHalfEdge();
        do {
            if (h->getVertex()->getId() == first && h->getEdge()->getId() != strut) along = h;
            h = h->getNext();
        } while (h != loop->getHalfEdge());
    }
    if (!along || !solid.mef(along->getId(), solid.findCorner(faceId, last)->getId(), &made)) return -1;
    const int face = made.face;
    if (!solid.kemr(strut, first)) return -1;
    inset.commit();
    return face;
}

std::vector<vz_Vector> regularPolygon(int sides, double radius, double x, double y, double z) {
    std::vector<vz_Vector> points;
    for (int i = 0; i < sides; ++i) {
        // Counter-clockwise seen from +Y: the angle runs from +Z toward +X.
        const double t = 2 * kPi * (i + 0.5) / sides;
        points.emplace_back(x + radius * std::sin(t), y, z + radius * std::cos(t));
    }
    return points;
}

// The part: a 10 x 2 x 7 plate (Y up), a 3 x 3 boss 2 high on its left, an
// octagonal hole of radius 1.6 through its right: three commands, "block",
// "boss" and "hole" (a failed edit rolls back its transaction).
bool buildPart(vz_Solid& part) {
    if (!vz_SolidEdit::makeBlock(&part, 10.0, 2.0, 7.0)) return false;
    const int top = faceAtLevel(part, 1.0, 4.0);
    {
        vz_SolidTransaction edit(&part, "boss");
        const int boss = insetPolygon(part, top, regularPolygon(4, 2.1213203435596424, -2.5, 1.0, 0.0));
        if (boss < 0 || !vz_SolidEdit::sweepFace(&part, boss, {0.0, 2.0, 0.0})) return false;
        edit.commit();
    }
    vz_SolidTransaction edit(&part, "hole");
    const int hole = insetPolygon(part, top, regularPolygon(8, 1.6, 2.5, 1.0, 0.0));
    if (hole < 0 || !vz_SolidEdit::sweepFace(&part, hole, {0.0, -2.0, 0.0})) return false;
    const int bottom = faceAtLevel(part, -1.0, 4.0);
    if (bottom < 0 || !part.kfmrh(bottom, hole)) return false;
    edit.commit();
    return true;
}

// A round tube of radius 0.45 along a cubic that dips into the plate's top
// near its front edge; its ends lie outside the plate. The plate minus the
// tube is the fourth command, "difference".
bool cutChannel(vz_Solid& part) {
    vz_Curve path;
    path.setUniformBSpline(3, {{-6.0, 1.6, 2.9}, {-3.0, 0.8, 2.7}, {0.5, 0.7, 3.0}, {3.5, 0.8, 2.8}, {6.0, 1.7, 2.9}});
    std::vector<vz_Vector> circle;
    for (int i = 0; i < 20; ++i) circle.emplace_back(0.45 * std::cos(2 * kPi * i / 20), 0.45 * std::sin(2 * kPi * i / 20), 0.0);
    vz_Solid tube;
    return vz_SolidEdit::sweepAlongCurve(&tube, circle, path, 0.01) &&
           vz_SolidEdit::combine(&part, &tube, VZ_SOLID_DIFFERENCE);
}

void printMassProperties(const vz_Solid& part) {
    vz_MassProperties mass;
    if (!mass.compute(part)) {
        std::printf("mass properties: refused\n");
        return;
    }
    std::printf("vertices %d, edges %d, faces %d, loops %d, genus %d\n", part.getVertexCount(),
                part.getEdgeCount(), part.getFaceCount(), part.getLoopCount(), part.getGenus());
    std::printf("surface area %.6f\n", mass.getArea());
    std::printf("volume       %.6f\n", mass.getVolume());
    const vz_Vector& c = mass.getCentroid();
    std::printf("centroid     (%.6f, %.6f, %.6f)\n", c.x, c.y, c.z);
    std::printf("inertia about the centroid (unit density):\n");
    for (int i = 0; i < 3; ++i) {
        std::printf("  %12.6f %12.6f %12.6f\n", mass.getInertia(i, 0), mass.getInertia(i, 1),
                    mass.getInertia(i, 2));
    }
}

class Workshop : public vz_Scene {
public:
    explicit Workshop(vz_IndexFaceSet* mesh) : part(mesh) {
        camera.glPlace(0.0, 12.0, 18.0);
        camera.glFocus(0.0, 0.5, 0.0);
        setCamera(&camera);

        vz_Material white;  // the light's colour
        white.setDiffuse(1.0f, 1.0f, 1.0f);
        white.setSpecular(0.3f, 0.3f, 0.3f);
        lamp.assignMaterial(white);
        lamp.glVec(-1.0, -2.5, -1.0);
        addModel(&lamp);

        part.assignMaterial(MatAmber);
        addModel(&part);
    }
    // One fixed turn per frame, so N frames always end in the same picture.
    void step() { part.glRotateWithVec(0.0, 0.0, 0.0, VZ_AXIS_Y, 0.01); }

private:
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    vz_Model camera, lamp{&light}, part;
};

}  // namespace

int main(int argc, char** argv) {
    int frames = 0;  // 0: until the window is closed
    std::string screenshot;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--frames") frames = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--screenshot") screenshot = argv[i + 1];
    }

    // The database owns the solid; the history records every edit of it.
    vz_SolidDatabase database;
    vz_Solid* part = database.createSolid();
    vz_SolidHistory history(part);
    if (!buildPart(*part) || !cutChannel(*part)) {
        std::fprintf(stderr, "could not build the part\n");
        return 1;
    }
    std::printf("built in %d commands, the last \"%s\"\n", history.getUndoCount(),
                history.getUndoName().c_str());
    // Undo gives the plate back before the cut, redo cuts again.
    history.undo();
    std::printf("after undo: %d faces, genus %d\n", part->getFaceCount(), part->getGenus());
    history.redo();
    std::printf("after redo: %d faces, genus %d\n", part->getFaceCount(), part->getGenus());
    printMassProperties(*part);

    vz_IndexFaceSet mesh;
    if (!vz_solidToFaceSet(*part, mesh)) {
        std::fprintf(stderr, "could not convert the part\n");
        return 1;
    }

    Fl_Window window(400, 300, "VZ solid");
    vz_Window view(0, 0, 400, 300, "view");
    window.end();
    initDefaultMaterials();  // the forty named materials are grey until then

    Workshop scene(&mesh);
    view.attachScene(&scene);
    // The screenshot is the engine's own last frame, not the screen where
    // another window may lie over the view.
    view.setKeepShownFrame(!screenshot.empty());
    window.show();
    view.show();

    for (int frame = 0; window.shown() && (frames == 0 || frame < frames); ++frame) {
        view.renderFrame(true);  // schedules the redraw
        Fl::wait(1.0 / 60.0);    // draws it and handles events for about a frame
        scene.step();
    }
    if (!screenshot.empty() && !view.captureToFile(screenshot, VZ_IMAGE_PNG, VZ_CAPTURE_FRONT_BUFFER)) {
        std::fprintf(stderr, "could not write %s\n", screenshot.c_str());
        return 1;
    }
    return 0;
}
