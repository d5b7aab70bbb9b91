// SPDX-License-Identifier: MIT
// vzframe: draws one benchmark scene with one contender and prints the time
// per frame. vzbench runs it once per measurement, each in its own process,
// so that every contender has its own window, GL context and heap (the heap
// settings come from the environment: default glibc malloc or the tuned one).
//
//   vzframe --who WHO --n N --size PX [--scene KIND] [--seconds S] [--frames F]
//           [--picture FILE]
//
// WHO:
//   raw       a raw-GL program as a user would write it: its own window and
//             context, default GL state plus depth test, culling and one light;
//             glTranslate/glRotate and one vertex-array draw per model
//   raw-flat  the same drawing the faceted mesh (one vertex per face corner
//             with the face normal) with glDrawArrays
//   raw-cull  `raw` with a bounding-sphere test per model against the six
//             planes of the view volume, as a user who culls by hand would
//             write it: the floor of drawing only what may be seen
//   osg       OpenSceneGraph with its defaults (which cull whole models against
//             the view volume) plus back-face culling as every other contender
//             has: a MatrixTransform and a shared Geometry per model, a sky
//             light, drawn by an embedded viewer
//   vz        the toolkit through its public interface: vz_Window, vz_Scene,
//             vz_Model, smooth shading (the indexed-array route)
//   vz-flat   the same with the models' default flat shading
//   vz-floor  the raw loop of `raw` drawn inside the toolkit's view, after the
//             engine has set up its GL state there (the engine-context floor)
//   vz-text   `vz` plus 100 labels that follow the first 100 models (12 px,
//             outlined, depth tested) and the view's frame statistics readout:
//             against `vz`, the cost of text
//
// The scene: N models on a grid, alternating a 2-unit box and a 224-triangle
// sphere (radius 1), all amber, one parallel light; every model turns about
// its vertical axis every frame. KIND: "grid" (that, the default), "static"
// (the same grid, nothing moves), "offscreen" (the grid seen from closer, so
// that about a tenth of the models lie in the view; the rest turn unseen).
// Timing runs at least S seconds (default 1) and F frames (default 60).
// Output: one line "ms=<clock per frame>
// cpu=<processor time of the process per frame> faults=<page faults per
// frame>", times in ms. With
// --picture, a last frame at a fixed turn is read back (RGB, bottom row
// first) into FILE for the picture comparison.
#include <sys/resource.h>

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Window.H>
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <vz/material/vz_DefaultMaterials.h>
#include <vz/material/vz_Material.h>
#include <vz/math/vz_FVector.h>
#include <vz/model/vz_Model.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_Light.h>
#include <vz/shape/vz_Sphere.h>
#include <vz/text/vz_Text.h>
#include <vz/window/vz_Window.h>

#ifdef VZ_BENCH_HAVE_OSG
#include <osg/CullFace>
#include <osg/Geometry>
#include <osg/LightModel>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osgViewer/Viewer>
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadToDeg = 180.0 / kPi;
constexpr double kSpacing = 3.0;         // grid cell, units
constexpr double kTurnPerFrame = 0.01;   // radians about each model's vertical axis
constexpr int kPictureFrame = 1000;      // the turn of the picture frame
constexpr double kFovyDegrees = 40.0;
constexpr double kNear = 1.0;
constexpr double kFar = 6000.0;

using Clock = std::chrono::steady_clock;

// What every contender draws: placements, meshes and lighting, prepared once.
struct Scene {
    struct Item {
        double x, y;
        double turn0;  // radians about the vertical axis at frame 0
        double tilt;   // radians about the x axis, fixed
        bool sphere;
    };
    std::vector<Item> items;
    double cameraZ = 0.0;
    vz_Block box{2.0, 2.0, 2.0};
    vz_Sphere ball{4, 1.0};
    const vz_Material* material = nullptr;
    const vz_Material* lightMaterial = nullptr;
    GLfloat lightPosition[4] = {0, 0, 0, 0};  // toward the light, w = 0

    bool moving = true;  // the models turn every frame

    Scene(int n, const std::string& kind) {
        int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        if (side < 1) side = 1;
        const double half = side * kSpacing / 2.0;
        cameraZ = half / std::tan(kFovyDegrees / 2.0 * kPi / 180.0) * 1.15;
        // Seen from a third of the distance the view spans a third of the
        // grid's side: about a tenth of the models.
        if (kind == "offscreen") cameraZ /= 3.0;
        moving = kind != "static";
        for (int i = 0; i < n; ++i) {
            const double x = -half + kSpacing * (0.5 + i % side);
            const double y = -half + kSpacing * (0.5 + i / side);
            items.push_back({x, y, 0.1 * i, 0.37 + 0.05 * (i % 7), i % 2 == 1});
        }
        material = &MatAmber;
        lightMaterial = &MatLightGrey;
        box.updateVertexNormals();
        ball.updateVertexNormals();
        box.updateFaceNormals();
        ball.updateFaceNormals();
        // The light shines along (-1, -1, -2), normalised.
        const double len = std::sqrt(1.0 + 1.0 + 4.0);
        lightPosition[0] = static_cast<GLfloat>(1.0 / len);
        lightPosition[1] = static_cast<GLfloat>(1.0 / len);
        lightPosition[2] = static_cast<GLfloat>(2.0 / len);
    }
    double turn(const Item& it, int frame) const {
        return it.turn0 + (moving ? kTurnPerFrame * frame : 0.0);
    }
};

// --- raw GL --------------------------------------------------------------------

struct Mesh {
    GLenum primitive;
    std::vector<vz_FVector> positions, normals;  // indexed, or one per corner (flat)
    std::vector<unsigned> indices;               // empty for flat
};

Mesh indexedMesh(const vz_IndexFaceSet& set) {
    Mesh m;
    m.primitive = set.getFaceKind() == VZ_FACE_QUADS ? GL_QUADS : GL_TRIANGLES;
    m.positions = set.getPositions();
    m.normals = set.getVertexNormals();
    for (int i : set.getFaceIndices()) m.indices.push_back(static_cast<unsigned>(i));
    return m;
}

Mesh facetedMesh(const vz_IndexFaceSet& set) {
    Mesh m;
    m.primitive = set.getFaceKind() == VZ_FACE_QUADS ? GL_QUADS : GL_TRIANGLES;
    const int corners = set.getFaceKind() == VZ_FACE_QUADS ? 4 : 3;
    const std::vector<int>& idx = set.getFaceIndices();
    for (std::size_t i = 0; i < idx.size(); ++i) {
        m.positions.push_back(set.getPositions()[static_cast<std::size_t>(idx[i])]);
        m.normals.push_back(set.getFaceNormals()[i / static_cast<std::size_t>(corners)]);
    }
    return m;
}

// The raw loop a user would write for this scene.
class RawDrawer {
public:
    RawDrawer(const Scene& s, bool flat, bool cull = false)
        : scene(s),
          box(flat ? facetedMesh(s.box) : indexedMesh(s.box)),
          ball(flat ? facetedMesh(s.ball) : indexedMesh(s.ball)),
          culling(cull) {
        boxRadius = radiusOf(box);
        ballRadius = radiusOf(ball);
    }

    // What a user sets once in a new context.
    void setUp(int size) {
        glViewport(0, 0, size, size);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(kFovyDegrees, 1.0, kNear, kFar);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glLightfv(GL_LIGHT0, GL_AMBIENT, scene.lightMaterial->getAmbient()->col);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, scene.lightMaterial->getDiffuse()->col);
        glLightfv(GL_LIGHT0, GL_SPECULAR, scene.lightMaterial->getSpecular()->col);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        // The view volume's planes in eye space (rows of the projection,
        // w plus or minus x, y, z), with unit normals.
        GLdouble m[16];
        glGetDoublev(GL_PROJECTION_MATRIX, m);  // column-major
        for (int i = 0; i < 6; ++i) {
            const double sign = i % 2 == 0 ? 1.0 : -1.0;
            double len = 0.0;
            for (int k = 0; k < 4; ++k) {
                planes[i][k] = m[4 * k + 3] + sign * m[4 * k + i / 2];
                if (k < 3) len += planes[i][k] * planes[i][k];
            }
            len = std::sqrt(len);
            for (int k = 0; k < 4; ++k) planes[i][k] /= len;
        }
    }

    void frame(int k) const {
        const vz_Material* m = scene.material;
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glTranslated(0.0, 0.0, -scene.cameraZ);
        glLightfv(GL_LIGHT0, GL_POSITION, scene.lightPosition);
        glMaterialfv(GL_FRONT, GL_AMBIENT, m->getAmbient()->col);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, m->getDiffuse()->col);
        glMaterialfv(GL_FRONT, GL_SPECULAR, m->getSpecular()->col);
        glMaterialfv(GL_FRONT, GL_EMISSION, m->getEmission()->col);
        glMaterialf(GL_FRONT, GL_SHININESS, m->getShininess());
        for (const Scene::Item& it : scene.items) {
            const Mesh& mesh = it.sphere ? ball : box;
            // Both meshes are centred on their origin, so turning them
            // leaves the sphere where the shift puts it.
            if (culling && outside(it.x, it.y, -scene.cameraZ, it.sphere ? ballRadius : boxRadius))
                continue;
            glPushMatrix();
            glTranslated(it.x, it.y, 0.0);
            glRotated(scene.turn(it, k) * kRadToDeg, 0.0, 1.0, 0.0);
            glRotated(it.tilt * kRadToDeg, 1.0, 0.0, 0.0);
            glVertexPointer(3, GL_FLOAT, 0, mesh.positions.data());
            glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
            if (mesh.indices.empty()) {
                glDrawArrays(mesh.primitive, 0, static_cast<GLsizei>(mesh.positions.size()));
            } else {
                glDrawElements(mesh.primitive, static_cast<GLsizei>(mesh.indices.size()),
                               GL_UNSIGNED_INT, mesh.indices.data());
            }
            glPopMatrix();
        }
    }

private:
    static double radiusOf(const Mesh& m) {
        double r2 = 0.0;
        for (const vz_FVector& p : m.positions) {
            const double x = p.x, y = p.y, z = p.z;
            r2 = std::max(r2, x * x + y * y + z * z);
        }
        return std::sqrt(r2);
    }
    bool outside(double x, double y, double z, double r) const {
        for (const double* p : planes) {
            if (p[0] * x + p[1] * y + p[2] * z + p[3] < -r) return true;
        }
        return false;
    }

    const Scene& scene;
    Mesh box, ball;
    bool culling;
    double boxRadius = 0.0, ballRadius = 0.0;
    double planes[6][4] = {};
};

// Reads the back buffer (the frame just drawn) as RGB rows, bottom first.
void readBack(int size, std::vector<unsigned char>& out) {
    out.assign(static_cast<std::size_t>(size) * size * 3, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, out.data());
}

// A view that draws whatever `drawFrame` draws; FLTK swaps after it.
class RawView : public Fl_Gl_Window {
public:
    RawView(int size, std::function<void(bool)> fn)
        : Fl_Gl_Window(0, 0, size, size, "vzframe"), drawFrame(std::move(fn)) {
        mode(FL_RGB | FL_DOUBLE | FL_DEPTH);
    }
    void draw() override { drawFrame(!context_valid()); }

private:
    std::function<void(bool)> drawFrame;
};

// --- the toolkit -----------------------------------------------------------------

class ToolkitScene : public vz_Scene {
public:
    ToolkitScene(const Scene& s, bool smooth) : scene(s) {
        camera.glPlace(0.0, 0.0, s.cameraZ);
        setCamera(&camera);
        lightModel.attachShape(&light);
        lightModel.assignMaterial(*s.lightMaterial);
        lightModel.glVec(-s.lightPosition[0], -s.lightPosition[1], -s.lightPosition[2]);
        addModel(&lightModel);
        for (const Scene::Item& it : s.items) {
            auto m = std::make_unique<vz_Model>();
            m->attachShape(it.sphere ? static_cast<vz_Shape*>(const_cast<vz_Sphere*>(&s.ball))
                                     : const_cast<vz_Block*>(&s.box));
            m->assignMaterial(*s.material);
            m->setSmoothShading(smooth);
            m->glPlace(it.x, it.y, 0.0);
            addModel(m.get());
            models.push_back(std::move(m));
        }
    }
    ~ToolkitScene() override { removeAllModels(); }
    std::size_t modelCount() const { return models.size(); }
    vz_Model* model(std::size_t i) { return models[i].get(); }

    // Turns every model to its placement at frame k, as an application would.
    void turnTo(int k) {
        for (std::size_t i = 0; i < models.size(); ++i) {
            const Scene::Item& it = scene.items[i];
            // The model's matrix is RotY(-head) * RotX(pitch).
            models[i]->glSetAngle(-scene.turn(it, k), it.tilt, 0.0);
        }
    }

private:
    const Scene& scene;
    vz_Model camera;
    vz_Model lightModel;
    vz_Light light{VZ_LIGHTKIND_PARALLEL};
    std::vector<std::unique_ptr<vz_Model>> models;
};

class ToolkitView : public vz_Window {
public:
    ToolkitView(int size) : vz_Window(0, 0, size, size, "vzframe") {}
    // Draws the raw loop in this context instead of the engine's frame.
    const RawDrawer* floor = nullptr;
    int floorFrame = 0;
    bool capture = false;
    std::vector<unsigned char> picture;

protected:
    void draw() override {
        if (floor != nullptr && valid()) {
            // The engine's GL state stays; only what the raw loop sets per
            // frame changes (camera, light position, material).
            glMatrixMode(GL_MODELVIEW);
            glEnable(GL_LIGHTING);
            glEnable(GL_LIGHT0);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            glShadeModel(GL_SMOOTH);
            floor->frame(floorFrame);
            if (capture) readBack(w(), picture);
            return;
        }
        vz_Window::draw();
    }
    void afterFrame() override {
        if (capture) readBack(w(), picture);
    }
};

// --- timing --------------------------------------------------------------------

// Processor time of the whole process (every thread, user and system): on a
// machine shared with other work it moves far less than the clock.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Processor milliseconds and page faults per frame of the last timeFrames.
// Faults per frame show memory that a frame frees to the kernel and the
// next one faults back in.
double lastCpuMs = 0.0;
double lastFaults = 0.0;

// Frames a run takes at least (--frames).
int minFrames = 60;

// Calls step(k) for frame k: warm-up, then frames until `seconds` have
// passed and at least minFrames were drawn. Returns ms per frame (clock);
// the processor time per frame goes to lastCpuMs.
template <class Step, class Finish>
double timeFrames(double seconds, Step&& step, Finish&& finish) {
    int k = 0;
    const auto warmStart = Clock::now();
    while (k < 5 || std::chrono::duration<double>(Clock::now() - warmStart).count() < seconds / 3) step(k++);
    finish();
    const auto start = Clock::now();
    const double cpuStart = cpuSeconds();
    const long faultStart = minorFaults();
    int frames = 0;
    double elapsed = 0.0;
    while (frames < minFrames || elapsed < seconds) {
        step(k++);
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    finish();
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    lastCpuMs = (cpuSeconds() - cpuStart) / frames * 1e3;
    lastFaults = static_cast<double>(minorFaults() - faultStart) / frames;
    return elapsed / frames * 1e3;
}

bool writePicture(const std::string& path, const std::vector<unsigned char>& rgb) {
    if (path.empty()) return true;
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) return false;
    const bool ok = std::fwrite(rgb.data(), 1, rgb.size(), fp) == rgb.size();
    return std::fclose(fp) == 0 && ok;
}

void showAndSettle(Fl_Window& w) {
    w.show();
    for (int i = 0; i < 100 && !w.shown(); ++i) Fl::wait(0.01);
    for (int i = 0; i < 10; ++i) Fl::wait(0.005);
}

// One frame through FLTK's draw cycle: draw() runs, then the swap.
void flushFrame(Fl_Gl_Window& view) {
    view.redraw();
    Fl::flush();
}

void finishGL(Fl_Gl_Window& view) {
    view.make_current();
    glFinish();
}

int runRaw(const Scene& scene, int size, bool flat, double seconds, const std::string& picturePath,
           bool cull = false) {
    RawDrawer drawer(scene, flat, cull);
    int frame = 0;
    bool capture = false;
    std::vector<unsigned char> picture;
    Fl_Window top(size, size, "vzframe");
    RawView view(size, [&](bool newContext) {
        if (newContext) drawer.setUp(size);
        drawer.frame(frame);
        if (capture) readBack(size, picture);
    });
    top.end();
    showAndSettle(top);
    const double ms = timeFrames(
        seconds, [&](int k) { frame = k; flushFrame(view); }, [&] { finishGL(view); });
    frame = kPictureFrame;
    capture = true;
    flushFrame(view);
    std::printf("ms=%.6f cpu=%.6f faults=%.1f\n", ms, lastCpuMs, lastFaults);
    return writePicture(picturePath, picture) ? 0 : 1;
}

// Labels on the text contender's models.
constexpr int kTextLabels = 100;

int runToolkit(const Scene& scene, int size, bool smooth, bool floorOnly, double seconds,
               const std::string& picturePath, bool withText = false) {
    ToolkitScene vzScene(scene, smooth);
    Fl_Window top(size, size, "vzframe");
    ToolkitView view(size);
    top.end();
    view.attachScene(&vzScene);
    std::vector<std::unique_ptr<vz_Text>> labels;
    if (withText) {
        for (std::size_t i = 0; i < vzScene.modelCount() && labels.size() < kTextLabels; ++i) {
            labels.push_back(std::make_unique<vz_Text>("model " + std::to_string(i)));
            vz_Text& label = *labels.back();
            label.setPixelSize(12);
            label.setOutline(1);
            label.setAlignment(VZ_TEXT_CENTER, VZ_TEXT_BOTTOM);
            label.setAnchorModel(vzScene.model(i), vz_Vector(0.0, 1.2, 0.0));
            view.addText(&label);
        }
        view.setStatisticsShown(true);
    }
    showAndSettle(top);
    RawDrawer drawer(scene, false);
    double ms = 0.0;
    if (floorOnly) {
        flushFrame(view);  // the engine sets up its state in the new context
        view.floor = &drawer;
        ms = timeFrames(
            seconds, [&](int k) { view.floorFrame = k; flushFrame(view); }, [&] { finishGL(view); });
        view.floorFrame = kPictureFrame;
    } else {
        vzScene.turnTo(0);
        ms = timeFrames(
            seconds,
            [&](int k) {
                if (scene.moving) vzScene.turnTo(k);
                flushFrame(view);
            },
            [&] { finishGL(view); });
        vzScene.turnTo(kPictureFrame);
    }
    view.capture = true;
    flushFrame(view);
    std::printf("ms=%.6f cpu=%.6f faults=%.1f\n", ms, lastCpuMs, lastFaults);
    view.attachScene(nullptr);
    return writePicture(picturePath, view.picture) ? 0 : 1;
}

#ifdef VZ_BENCH_HAVE_OSG

osg::ref_ptr<osg::Geometry> osgGeometry(const vz_IndexFaceSet& set) {
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec3Array> n = new osg::Vec3Array;
    for (const vz_FVector& p : set.getPositions()) v->push_back(osg::Vec3(p.x, p.y, p.z));
    for (const vz_FVector& p : set.getVertexNormals()) n->push_back(osg::Vec3(p.x, p.y, p.z));
    g->setVertexArray(v.get());
    g->setNormalArray(n.get(), osg::Array::BIND_PER_VERTEX);
    const GLenum primitive = set.getFaceKind() == VZ_FACE_QUADS ? GL_QUADS : GL_TRIANGLES;
    osg::ref_ptr<osg::DrawElementsUInt> e = new osg::DrawElementsUInt(primitive);
    for (int i : set.getFaceIndices()) e->push_back(static_cast<unsigned>(i));
    g->addPrimitiveSet(e.get());
    return g;
}

osg::Vec4 osgColour(const vz_Color* c) { return osg::Vec4(c->col[0], c->col[1], c->col[2], c->col[3]); }

int runOsg(const Scene& scene, int size, double seconds, const std::string& picturePath) {
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::Geometry> box = osgGeometry(scene.box);
    osg::ref_ptr<osg::Geometry> ball = osgGeometry(scene.ball);
    std::vector<osg::ref_ptr<osg::MatrixTransform>> transforms;
    for (const Scene::Item& it : scene.items) {
        osg::ref_ptr<osg::MatrixTransform> t = new osg::MatrixTransform;
        t->addChild(it.sphere ? ball.get() : box.get());
        root->addChild(t.get());
        transforms.push_back(t);
    }
    const vz_Material* m = scene.material;
    osg::ref_ptr<osg::Material> material = new osg::Material;
    material->setAmbient(osg::Material::FRONT_AND_BACK, osgColour(m->getAmbient()));
    material->setDiffuse(osg::Material::FRONT_AND_BACK, osgColour(m->getDiffuse()));
    material->setSpecular(osg::Material::FRONT_AND_BACK, osgColour(m->getSpecular()));
    material->setEmission(osg::Material::FRONT_AND_BACK, osgColour(m->getEmission()));
    material->setShininess(osg::Material::FRONT_AND_BACK, m->getShininess());
    root->getOrCreateStateSet()->setAttributeAndModes(material.get());
    // GL's own light model (OSG's viewer sets a dimmer ambient by default).
    osg::ref_ptr<osg::LightModel> lightModel = new osg::LightModel;
    lightModel->setAmbientIntensity(osg::Vec4(0.2f, 0.2f, 0.2f, 1.0f));
    root->getOrCreateStateSet()->setAttributeAndModes(lightModel.get());
    // Back faces culled, as the raw program and the toolkit do.
    osg::ref_ptr<osg::CullFace> cullFace = new osg::CullFace(osg::CullFace::BACK);
    root->getOrCreateStateSet()->setAttributeAndModes(cullFace.get(), osg::StateAttribute::ON);

    osgViewer::Viewer viewer;
    viewer.setThreadingModel(osgViewer::Viewer::SingleThreaded);
    osg::ref_ptr<osgViewer::GraphicsWindowEmbedded> window = viewer.setUpViewerAsEmbeddedInWindow(0, 0, size, size);
    viewer.setSceneData(root.get());
    viewer.setLightingMode(osg::View::SKY_LIGHT);
    osg::Light* light = viewer.getLight();
    light->setAmbient(osgColour(scene.lightMaterial->getAmbient()));
    light->setDiffuse(osgColour(scene.lightMaterial->getDiffuse()));
    light->setSpecular(osgColour(scene.lightMaterial->getSpecular()));
    light->setPosition(osg::Vec4(scene.lightPosition[0], scene.lightPosition[1], scene.lightPosition[2], 0.0f));
    osg::Camera* camera = viewer.getCamera();
    camera->setClearColor(osg::Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    camera->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    camera->setProjectionMatrixAsPerspective(kFovyDegrees, 1.0, kNear, kFar);
    camera->setViewMatrix(osg::Matrixd::translate(0.0, 0.0, -scene.cameraZ));

    int frame = 0;
    bool capture = false;
    std::vector<unsigned char> picture;
    auto place = [&](int k) {
        for (std::size_t i = 0; i < transforms.size(); ++i) {
            const Scene::Item& it = scene.items[i];
            // OSG multiplies row vectors: first the tilt, then the turn, then the shift.
            transforms[i]->setMatrix(osg::Matrixd::rotate(it.tilt, osg::X_AXIS) *
                                     osg::Matrixd::rotate(scene.turn(it, k), osg::Y_AXIS) *
                                     osg::Matrixd::translate(it.x, it.y, 0.0));
        }
    };
    Fl_Window top(size, size, "vzframe");
    place(0);
    RawView view(size, [&](bool) {
        if (scene.moving || capture) place(frame);
        viewer.frame();
        if (capture) readBack(size, picture);
    });
    top.end();
    showAndSettle(top);
    viewer.realize();
    const double ms = timeFrames(
        seconds, [&](int k) { frame = k; flushFrame(view); }, [&] { finishGL(view); });
    frame = kPictureFrame;
    capture = true;
    flushFrame(view);
    std::printf("ms=%.6f cpu=%.6f faults=%.1f\n", ms, lastCpuMs, lastFaults);
    return writePicture(picturePath, picture) ? 0 : 1;
}

#endif

}  // namespace

int main(int argc, char** argv) {
    std::string who;
    std::string picture;
    int n = 100;
    int size = 512;
    double seconds = 1.0;
    std::string kind = "grid";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--who") {
            who = value;
        } else if (key == "--n") {
            n = std::atoi(value);
        } else if (key == "--size") {
            size = std::atoi(value);
        } else if (key == "--seconds") {
            seconds = std::atof(value);
        } else if (key == "--picture") {
            picture = value;
        } else if (key == "--scene") {
            kind = value;
        } else if (key == "--frames") {
            minFrames = std::max(1, std::atoi(value));
        }
    }
    if (who.empty() || n < 1 || size < 8 ||
        (kind != "grid" && kind != "static" && kind != "offscreen")) {
        std::fprintf(stderr, "usage: %s --who raw|raw-flat|raw-cull|osg|vz|vz-flat|vz-floor|vz-text --n N --size PX "
                             "[--scene grid|static|offscreen] [--seconds S] [--frames F] "
                             "[--picture FILE]\n", argv[0]);
        return 2;
    }
    initDefaultMaterials();
    Scene scene(n, kind);
    if (who == "raw") return runRaw(scene, size, false, seconds, picture);
    if (who == "raw-flat") return runRaw(scene, size, true, seconds, picture);
    if (who == "raw-cull") return runRaw(scene, size, false, seconds, picture, true);
    if (who == "vz") return runToolkit(scene, size, true, false, seconds, picture);
    if (who == "vz-flat") return runToolkit(scene, size, false, false, seconds, picture);
    if (who == "vz-floor") return runToolkit(scene, size, true, true, seconds, picture);
    if (who == "vz-text") return runToolkit(scene, size, true, false, seconds, picture, true);
#ifdef VZ_BENCH_HAVE_OSG
    if (who == "osg") return runOsg(scene, size, seconds, picture);
#endif
    std::fprintf(stderr, "vzframe: no contender '%s' in this build\n", who.c_str());
    return 3;
}
