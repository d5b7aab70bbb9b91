// SPDX-License-Identifier: MIT
// libFuzzer target for the public API below the window: each input is a
// sequence of calls on a small world of objects (vectors, matrices, angles,
// quaternions, attributes, identifier admins, palettes, face sets and their
// generators, point sets, models in parent chains and the model tree,
// scenes with fog and projections). One byte picks the call, the bytes after
// it give its arguments. No GL context is needed: nothing here draws.
//
// Sizes come in two kinds: small ones the toolkit builds for real, and the
// ends of int, which it must refuse or answer without overflow. Sizes in
// between would only measure the machine's memory.

#include <sys/resource.h>

#include <cfloat>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <vz/base/vz_Attribute.h>
#include <vz/base/vz_IDAdmin.h>
#include <vz/material/vz_Material.h>
#include <vz/math/vz_Angle.h>
#include <vz/math/vz_Matrix.h>
#include <vz/math/vz_OrthoMatrix.h>
#include <vz/math/vz_Quaternion.h>
#include <vz/math/vz_Vector.h>
#include <vz/model/vz_Model.h>
#include <vz/model/vz_Tree.h>
#include <vz/scene/vz_Fog.h>
#include <vz/scene/vz_Projection.h>
#include <vz/scene/vz_Scene.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Palette.h>
#include <vz/shape/vz_Point.h>
#include <vz/shape/vz_Sphere.h>

// Refused allocations must come back as null, as they do without the
// sanitizer, so the toolkit's refusals can be exercised.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

// The sizes at the ends of int ask for far more memory than there is. The
// sanitizer's allocator reserves address space without committing it, so
// such a request could succeed and only trip the fuzzer's memory limit;
// an address-space limit a little above what the process maps at start makes
// it fail as it does on an ordinary machine.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::ifstream status("/proc/self/status");
    std::string key;
    unsigned long long kb = 0;
    while (status >> key) {
        if (key == "VmSize:") {
            status >> kb;
            break;
        }
    }
    if (kb > 0) {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = static_cast<rlim_t>(kb * 1024ull + (1536ull << 20));
        setrlimit(RLIMIT_AS, &limit);
    }
    return 0;
}

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : p(data), end(data + size) {}
    bool empty() const { return p >= end; }

    std::uint8_t byte() { return p < end ? *p++ : 0; }

    // Small counts mostly; now and then an end of int or a negative.
    int count(int small) {
        const std::uint8_t b = byte();
        switch (b >> 5) {
            case 0: return INT_MIN;
            case 1: return INT_MAX;
            case 2: return -static_cast<int>(b & 0x1f);
            default: return small > 0 ? static_cast<int>(byte()) % (small + 1) : 0;
        }
    }
    // An index into something of about n elements, sometimes outside it.
    int index(int n) {
        const std::uint8_t b = byte();
        if (b == 0xff) return INT_MAX;
        if (b == 0xfe) return INT_MIN;
        if (b >= 0xf0) return -1;
        return n > 0 ? static_cast<int>(b) % (n + 2) - 1 : static_cast<int>(b & 3) - 1;
    }
    int anyInt() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
        int out;
        std::memcpy(&out, &v, sizeof out);
        return out;
    }
    // Mostly ordinary numbers; sometimes zero, huge, tiny, infinite or NaN.
    double real() {
        const std::uint8_t b = byte();
        switch (b & 0x0f) {
            case 0: return 0.0;
            case 1: return 1e300;
            case 2: return -1e-300;
            case 3: return INFINITY;
            case 4: return NAN;
            case 5: return DBL_MAX;
            default: return (static_cast<int>(byte()) - 128) / 8.0;
        }
    }
    vz_Vector vector() {
        const double x = real();
        const double y = real();
        const double z = real();
        return vz_Vector(x, y, z);
    }
    std::string text() {
        const int n = byte() % 6;
        std::string s;
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + byte() % 4));
        return s;
    }

private:
    const std::uint8_t* p;
    const std::uint8_t* end;
};

constexpr int kModels = 5;
constexpr int kShapes = 4;
constexpr int kSmallDivision = 12;
constexpr int kSmallCount = 40;

struct World {
    vz_IDAdmin ids{0};
    vz_Palette palette;
    vz_Attribute attributes;
    vz_IndexFaceSet faceSet;
    vz_Sphere sphere{2, 1.0};
    vz_Block block{1.0, 2.0, 3.0};
    vz_Point points;
    vz_Shape* shapes[kShapes] = {&faceSet, &sphere, &block, &points};
    std::unique_ptr<vz_Model> models[kModels];
    vz_Scene scene;
    vz_Fog fog;
    vz_Perspective perspective;
    vz_Ortho ortho;
    vz_Frustum frustum;
    vz_Vector v;
    vz_Matrix m;
    vz_OrthoMatrix o;
    vz_Quaternion q;
    vz_Angle a;

    World() {
        for (int i = 0; i < kModels; ++i) models[i] = std::make_unique<vz_Model>(shapes[i % kShapes]);
    }
    vz_IndexFaceSet& mesh(Input& in) {
        switch (in.byte() % 3) {
            case 0: return faceSet;
            case 1: return sphere;
            default: return block;
        }
    }
    vz_Model* model(Input& in) {
        const std::uint8_t b = in.byte();
        return b % (kModels + 1) == kModels ? nullptr : models[b % (kModels + 1)].get();
    }
};

vz_Axis axis(Input& in) { return static_cast<vz_Axis>(static_cast<int>(in.byte() % 5) - 1); }

void step(World& w, Input& in) {
    switch (in.byte() % 64) {
        // --- math
        case 0: w.v = in.vector(); w.v.unitize(); break;
        case 1: w.v = w.v.projectOnto(in.vector()); break;
        case 2: w.v = w.v.rejectFrom(in.vector()); break;
        case 3: w.o.buildEuler(in.real(), in.real(), in.real()); break;
        case 4: w.o.set(in.index(4), in.index(4), in.real()); break;
        case 5: w.o.setRow(in.index(4), in.vector()); (void)w.o.getCol(in.index(4)); break;
        case 6: w.m = w.o; w.m.buildScale(in.vector()); (void)w.m.invert(); break;
        case 7: w.o.invertRigid(); w.o *= w.o.getRigidInverse(); break;
        case 8: w.q.setAxisRotation(in.real(), in.vector()); w.q.unitize(); w.a = w.q.toAngle(); break;
        case 9: w.q.buildEuler(w.a); (void)w.q.toMatrix(); w.q.invert(); break;
        case 10: w.a = vz_Quaternion::vectorsToAngle(in.vector(), in.vector()); break;
        case 11: w.o.buildRotation(in.real(), axis(in)); break;
        // --- attributes
        case 12: w.attributes.setAttrII(in.index(8), in.anyInt()); break;
        case 13: w.attributes.setAttrSS(in.text(), in.text()); break;
        case 14: w.attributes.setAttrID(in.index(8), in.real()); w.attributes.deleteAttrID(in.index(8)); break;
        case 15: (void)w.attributes.getAttrSD(in.text()); w.attributes.deleteAttrSS(in.text()); break;
        case 16: w.attributes.clearAllAttr(); break;
        // --- identifier admins
        case 17: w.ids.resetIDs(in.anyInt()); break;
        case 18: w.ids.takeID(); break;
        case 19: {
            // Near the highest id in use, in 64 bits: that id may be INT_MIN + 1.
            const long long id = static_cast<long long>(w.ids.getHighestInUse()) - in.byte() % 3;
            w.ids.releaseID(static_cast<int>(std::max<long long>(id, INT_MIN)));
            break;
        }
        case 20: w.ids.claimID(in.anyInt()); (void)w.ids.nextInUse(in.anyInt()); break;
        case 21: {
            const int n = in.count(kSmallCount);
            if (n == INT_MAX) {
                // All ids up to INT_MAX, from a base near it: cut, not overflowed.
                vz_IDAdmin high(INT_MAX - static_cast<int>(in.byte() % 64));
                high.presetIDs(n);
                high.takeID();
                (void)high.nextInUse(INT_MAX - 70);
            } else {
                w.ids.presetIDs(n);
            }
            break;
        }
        case 22: (void)w.ids.isInUse(in.anyInt()); (void)w.ids.peekNextID(); break;
        // --- palettes and shape materials
        case 23: w.palette.resizePalette(in.count(kSmallCount)); break;
        case 24: w.palette.setPalette(vz_Material(), in.count(kSmallCount)); break;
        case 25: w.palette.setColorID(in.anyInt()); (void)w.palette.getMaterial(w.palette.getColorID()); break;
        case 26: w.shapes[in.byte() % kShapes]->setPalette(vz_Material(), in.count(kSmallCount)); break;
        case 27: w.shapes[in.byte() % kShapes]->pushPalette(*w.palette.getMaterial(in.index(4))); break;
        case 28: w.shapes[in.byte() % kShapes]->clearMaterial(); break;
        // --- face sets and generators
        case 29: w.mesh(in).buildSphere(in.count(kSmallDivision), in.real()); break;
        case 30: w.mesh(in).buildCone(in.count(kSmallDivision), in.real(), in.real()); break;
        case 31: w.mesh(in).buildPrism(in.count(kSmallDivision), in.real(), in.real(), in.real()); break;
        case 32: w.mesh(in).buildDisc(in.count(kSmallDivision), in.real()); break;
        case 33: w.mesh(in).buildBox(in.real(), in.real(), in.real()); break;
        case 34: w.mesh(in).rebuildSphere(in.count(kSmallDivision)); break;
        case 35: w.mesh(in).rebuildPrism(in.count(kSmallDivision)); break;
        case 36: w.mesh(in).rebuildCone(in.count(kSmallDivision)); w.mesh(in).rebuildDisc(in.count(kSmallDivision)); break;
        case 37: {
            vz_IndexFaceSet& s = w.mesh(in);
            s.moveVertex(in.index(s.getVertexCount()), in.vector(), in.byte() % 2);
            break;
        }
        case 38: w.mesh(in).updateNormals(); break;
        case 39: {
            vz_IndexFaceSet& s = w.mesh(in);
            s.setFaceMaterialID(in.index(s.getFaceCount()), in.anyInt());
            (void)s.getFaceNormal(in.index(s.getFaceCount()), in.byte() % 2);
            (void)s.getFaceVertex(in.index(s.getFaceCount()), in.index(4));
            break;
        }
        case 40: w.mesh(in).resizeBox(in.real(), axis(in)); w.mesh(in).scaleBox(in.real()); break;
        case 41: w.mesh(in).resizeSphere(in.real()); w.mesh(in).resizeCone(in.real()); break;
        case 42: w.mesh(in).setPrismHeight(in.real()); w.mesh(in).setPrismFarRadius(in.real()); break;
        case 43: {
            const int faces = in.count(4);
            const int corners = 3 + in.byte() % 2;
            const int vertices = in.count(6);
            // Arrays of the counts given; for counts at the ends of int, none
            // (the build must refuse null arrays, whatever the counts).
            const bool small = faces >= 0 && faces <= 4 && vertices >= 0 && vertices <= 6;
            std::vector<int> indices(small ? static_cast<std::size_t>(faces * corners) : 0u);
            for (int& i : indices) i = in.index(vertices + 1);
            std::vector<vz_Vector> points(small ? static_cast<std::size_t>(vertices) : 0u);
            for (vz_Vector& p : points) p = in.vector();
            w.mesh(in).buildFromArrays(faces, corners, indices.empty() ? nullptr : indices.data(),
                                       vertices, points.empty() ? nullptr : points.data(), in.byte() % 2);
            break;
        }
        case 44: {
            vz_IndexFaceSet& target = w.mesh(in);
            vz_IndexFaceSet& source = w.mesh(in);
            if (&target != &source) target.cloneFrom(&source);
            break;
        }
        // --- point sets
        case 45: w.points.pushPoint(in.vector()); break;
        case 46: w.points.removePoint(in.index(w.points.getPointCount())); break;
        case 47: w.points.setPointColorId(in.index(w.points.getPointCount()), in.anyInt()); break;
        case 48: w.points.setPointDrawn(in.index(w.points.getPointCount()), in.byte() % 2); break;
        case 49: w.points.reset(in.byte() % 2); break;
        // --- models, parent chains and the model tree
        case 50: if (vz_Model* m = w.model(in)) m->glSetAngle(in.real(), in.real(), in.real()); break;
        case 51: if (vz_Model* m = w.model(in)) m->glPlace(in.vector()); break;
        case 52: if (vz_Model* m = w.model(in)) m->loRotateWithVec(in.vector(), axis(in), in.real()); break;
        case 53: if (vz_Model* m = w.model(in)) m->glFocus(in.vector()); break;
        case 54: if (vz_Model* m = w.model(in)) m->setScale(in.real(), axis(in)); break;
        case 55: if (vz_Model* m = w.model(in)) m->setParentModel(w.model(in), in.byte() % 2); break;
        case 56: if (vz_Model* m = w.model(in)) m->releaseAllChildren(in.byte() % 2); break;
        case 57: if (vz_Model* m = w.model(in)) {
                (void)m->getGlobalTransform();
                (void)m->getGlobalOrientation();
                (void)m->getGlobalInvTransform();
            }
            break;
        case 58: if (vz_Model* m = w.model(in)) {
                m->takeSnapshot();
                m->restoreSnapshot(in.real());
                (void)m->getSweptContactTime(w.model(in));
            }
            break;
        case 59: {
            // A model dies and is born again: it leaves its parent, children
            // and the tree on the way. Scenes hold models without owning
            // them and must not outlive what they show, so it is taken out
            // of the scene first, as an application must.
            const int i = in.byte() % kModels;
            vz_Model* old = w.models[i].get();
            w.scene.removeModel(old);
            w.scene.removeOverlayModel(old);
            if (w.scene.getCamera() == old) w.scene.setCamera(nullptr);
            for (int eye = 0; eye < 2; ++eye) {
                if (w.scene.getStereoCamera(eye) == old) w.scene.setStereoCamera(eye, nullptr);
            }
            w.models[i] = std::make_unique<vz_Model>(w.shapes[in.byte() % kShapes]);
            break;
        }
        // --- scenes, fog and projections
        case 60: if (vz_Model* m = w.model(in)) w.scene.addModel(m); break;
        case 61: if (vz_Model* m = w.model(in)) {
                w.scene.removeModel(m);
                w.scene.addOverlayModel(m);
                w.scene.setCamera(w.model(in));
            }
            break;
        case 62: {
            w.perspective.setParameters(in.real(), in.real(), in.real());
            w.ortho.setLeft(in.real());
            w.frustum.setNear(in.real());
            const vz_ProjectBase* choice[] = {&w.perspective, &w.ortho, &w.frustum, nullptr};
            w.scene.setProjection(choice[in.byte() % 4]);
            w.scene.setStereoCamera(in.index(2), w.model(in));
            break;
        }
        default:
            w.fog.setFogMode(in.anyInt());
            w.fog.setFogRange(in.real(), in.real());
            w.fog.setFogDensity(in.real());
            (void)w.fog.takeFogChanged();
            w.scene.removeAllModels();
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    World world;
    for (int calls = 0; calls < 400 && !in.empty(); ++calls) step(world, in);
    return 0;
}
