// SPDX-License-Identifier: MIT
// The any-format model import: files written by assimp's command line from
// our own meshes load with the same faces; hand-written DirectX and BVH files
// load with their materials, transforms and motion; bad files are refused
// with a report and leave the face set or scene as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ModelFileTestSupport.h"
#include <vz/fileio/vz_ModelImport.h>
#include <vz/material/vz_Material.h>
#include <vz/model/vz_Model.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_MeshAnimation.h>
#include "support/ErrorCapture.h"
#include "support/TempFile.h"

namespace {

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

bool haveAssimpTool() { return std::system("command -v assimp >/dev/null 2>&1") == 0; }

// Each face as its corner positions (rounded), turned so the smallest corner
// comes first (the winding is kept); the list sorted.
// With zUp the positions are first turned back from z up to y up.
std::vector<std::string> faceKeys(const vz_IndexFaceSet& s, bool zUp = false) {
    std::vector<std::string> keys;
    for (int f = 0; f < s.getFaceCount(); ++f) {
        std::vector<std::string> corners;
        for (int v : s.getFaceVertices(f)) {
            vz_Vector p = s.getVertexPosition(v);
            if (zUp) p = vz_Vector(p.x, p.z, -p.y);
            char text[96];
            std::snprintf(text, sizeof text, "(%.3f %.3f %.3f)", p.x + 0.0, p.y + 0.0, p.z + 0.0);
            // Rounding may give -0.000; the sign of zero is not a difference.
            std::string t(text);
            for (std::size_t i; (i = t.find("-0.000")) != std::string::npos;) t.replace(i, 6, "0.000");
            corners.push_back(t);
        }
        std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
        std::string key;
        for (const std::string& c : corners) key += c;
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

constexpr double kTolerance = 1e-5;

void expectNear(const vz_Vector& a, const vz_Vector& b, double tolerance = kTolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A frame tree with a mesh of two triangles in two materials under a frame
// moved 5 along x, and an animation set moving that frame to (5, 10, 0)
// over 10 ticks at 10 ticks per second. DirectX matrices are stored row by
// row with the translation in the last row.
const char* const kDirectXFile = R"(xof 0303txt 0032
AnimTicksPerSecond { 10; }
Material Red { 1.0;0.0;0.0;1.0;; 20.0; 0.5;0.5;0.5;; 0.0;0.0;0.0;; }
Material Blue { 0.0;0.0;1.0;1.0;; 10.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
Frame Root {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
  Frame Body {
    FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 5.0,0.0,0.0,1.0;; }
    Mesh BodyMesh {
      4;
      0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;;
      2;
      3;0,1,2;, 3;0,2,3;;
      MeshNormals { 1; 0.0;0.0;1.0;; 2; 3;0,0,0;, 3;0,0,0;; }
      MeshMaterialList { 2; 2; 0, 1;; {Red} {Blue} }
    }
  }
}
AnimationSet Move {
  Animation { {Body}
    AnimationKey { 2; 2; 0;3;5.0,0.0,0.0;;, 10;3;5.0,10.0,0.0;;; }
  }
}
)";

// Frames turned, moved and scaled: Arm hangs under Base, which is turned a
// quarter turn about +z (x goes to y) and moved to (1, 2, 3); Arm is moved
// 4 along its parent's x and scaled by 2. Base has no mesh of its own.
const char* const kFrameTreeFile = R"(xof 0303txt 0032
Frame Base {
  FrameTransformMatrix { 0.0,1.0,0.0,0.0, -1.0,0.0,0.0,0.0, 0.0,0.0,1.0,0.0, 1.0,2.0,3.0,1.0;; }
  Frame Arm {
    FrameTransformMatrix { 2.0,0.0,0.0,0.0, 0.0,2.0,0.0,0.0, 0.0,0.0,2.0,0.0, 4.0,0.0,0.0,1.0;; }
    Mesh ArmMesh {
      3;
      0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;
      1;
      3;0,1,2;;
    }
  }
}
)";

// Hips with a joint Chest 10 above it and an end 5 above Chest. Frame 1
// (at 0.5 s) moves Hips to (10, 0, 0) and turns Chest a quarter turn
// about +z.
const char* const kBvhFile = R"(HIERARCHY
ROOT Hips
{
  OFFSET 0 0 0
  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation
  JOINT Chest
  {
    OFFSET 0 10 0
    CHANNELS 3 Zrotation Xrotation Yrotation
    End Site
    {
      OFFSET 0 5 0
    }
  }
}
MOTION
Frames: 3
Frame Time: 0.5
0 0 0 0 0 0 0 0 0
10 0 0 0 0 0 90 0 0
20 0 0 0 0 0 0 0 0
)";

// A square skinned to two frames: vertex 3 wholly to Bone, vertex 2 half
// to Bone and half to the still frame Other, vertices 0 and 1 to none (they
// stay with the mesh). Bone rises from (0, 2, 0) to (0, 12, 0) in a second.
const char* const kSkinnedFile = R"(xof 0303txt 0032
AnimTicksPerSecond { 10; }
Frame Root {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
  Frame Bone {
    FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,2.0,0.0,1.0;; }
  }
  Frame Other {
    FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 3.0,0.0,0.0,1.0;; }
  }
  Mesh Skin {
    4;
    0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;;
    2;
    3;0,1,2;, 3;0,2,3;;
    XSkinMeshHeader { 2; 2; 2; }
    SkinWeights {
      "Bone";
      2;
      2, 3;
      0.5, 1.0;
      1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,-2.0,0.0,1.0;;
    }
    SkinWeights {
      "Other";
      1;
      2;
      0.5;
      1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, -3.0,0.0,0.0,1.0;;
    }
  }
}
AnimationSet Lift {
  Animation { {Bone}
    AnimationKey { 2; 2; 0;3;0.0,2.0,0.0;;, 10;3;0.0,12.0,0.0;;; }
  }
}
)";


// Two animation sets moving the same frame: Rise lifts it by 10 in a
// second, Slide pushes it 20 along x in four.
const char* const kTwoAnimationsFile = R"(xof 0303txt 0032
AnimTicksPerSecond { 10; }
Frame Root {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
  Frame Body {
    FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 5.0,0.0,0.0,1.0;; }
    Mesh BodyMesh {
      3;
      0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;
      1;
      3;0,1,2;;
    }
  }
}
AnimationSet Rise {
  Animation { {Body}
    AnimationKey { 2; 2; 0;3;5.0,0.0,0.0;;, 10;3;5.0,10.0,0.0;;; }
  }
}
AnimationSet Slide {
  Animation { {Body}
    AnimationKey { 2; 2; 0;3;5.0,0.0,0.0;;, 40;3;25.0,0.0,0.0;;; }
  }
}
)";

// A bending bar, as a DirectX file and as glTF: the bone Lower at the
// origin with Upper one along x under it, and the mesh Bar (its own node,
// at the origin) with the corners (0,0,0) and (0,1,0) wholly on Lower,
// (2,0,0) wholly on Upper and (1,1,0) half on each. Two animations: Bend
// turns Upper a quarter turn about +z in a second, Lift raises Lower (and
// Upper with it) by 3 in two seconds.
const char* const kBendingBarX = R"(xof 0303txt 0032
AnimTicksPerSecond { 10; }
Frame Lower {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
  Frame Upper {
    FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 1.0,0.0,0.0,1.0;; }
  }
}
Frame Bar {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
  Mesh BarMesh {
    4;
    0.0;0.0;0.0;, 2.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;;
    2;
    3;0,1,2;, 3;0,2,3;;
    XSkinMeshHeader { 2; 2; 2; }
    SkinWeights {
      "Lower";
      3;
      0, 2, 3;
      1.0, 0.5, 1.0;
      1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;;
    }
    SkinWeights {
      "Upper";
      2;
      1, 2;
      1.0, 0.5;
      1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, -1.0,0.0,0.0,1.0;;
    }
  }
}
AnimationSet Bend {
  Animation { {Upper}
    AnimationKey { 4; 2;
      0;16;1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 1.0,0.0,0.0,1.0;;,
      10;16;0.0,1.0,0.0,0.0, -1.0,0.0,0.0,0.0, 0.0,0.0,1.0,0.0, 1.0,0.0,0.0,1.0;;; }
  }
}
AnimationSet Lift {
  Animation { {Lower}
    AnimationKey { 2; 2; 0;3;0.0,0.0,0.0;;, 20;3;0.0,3.0,0.0;;; }
  }
}
)";

const char* const kBendingBarGltf = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1]}],"nodes":[{"name":"Bar","mesh":0,"skin":0},{"name":"Lower","children":[2]},{"name":"Upper","translation":[1,0,0]}],"meshes":[{"primitives":[{"attributes":{"POSITION":0,"JOINTS_0":2,"WEIGHTS_0":3},"indices":1}]}],"skins":[{"joints":[1,2],"inverseBindMatrices":4,"skeleton":1}],"animations":[{"name":"Bend","samplers":[{"input":5,"output":6}],"channels":[{"sampler":0,"target":{"node":2,"path":"rotation"}}]},{"name":"Lift","samplers":[{"input":7,"output":8}],"channels":[{"sampler":0,"target":{"node":1,"path":"translation"}}]}],"accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[0,0,0],"max":[2,1,0]},{"bufferView":1,"componentType":5123,"count":6,"type":"SCALAR"},{"bufferView":2,"componentType":5121,"count":4,"type":"VEC4"},{"bufferView":3,"componentType":5126,"count":4,"type":"VEC4"},{"bufferView":4,"componentType":5126,"count":2,"type":"MAT4"},{"bufferView":5,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},{"bufferView":6,"componentType":5126,"count":2,"type":"VEC4"},{"bufferView":7,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[2]},{"bufferView":8,"componentType":5126,"count":2,"type":"VEC3"}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":14},{"buffer":0,"byteOffset":62,"byteLength":16},{"buffer":0,"byteOffset":78,"byteLength":64},{"buffer":0,"byteOffset":142,"byteLength":128},{"buffer":0,"byteOffset":270,"byteLength":8},{"buffer":0,"byteOffset":278,"byteLength":32},{"buffer":0,"byteOffset":310,"byteLength":8},{"buffer":0,"byteOffset":318,"byteLength":24}],"buffers":[{"byteLength":342,"uri":"data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAAAAQAAAAAAAAAAAAACAPwAAgD8AAAAAAAAAAAAAgD8AAAAAAAABAAIAAAACAAMAAAAAAAAAAQAAAAABAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAAA/AAAAPwAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAAAAAAIA/AAAAAAAAAAAAAAAAAAAAAAAAgD8AAIA/AAAAAAAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAAAAAACAPwAAAAAAAIC/AAAAAAAAAAAAAIA/AAAAAAAAgD8AAAAAAAAAAAAAAAAAAIA/AAAAAAAAAADzBDU/8wQ1PwAAAAAAAABAAAAAAAAAAAAAAAAAAAAAAAAAQEAAAAAA"}]})";

struct AnimatedFile {
    const char* name;
    const char* suffix;
    const char* content;
};

const AnimatedFile kBendingBars[] = {
    {"DirectX", ".x", kBendingBarX},
    {"glTF", ".gltf", kBendingBarGltf},
};

}  // namespace

TEST(ModelImport, FilesAssimpWritesFromOurMeshLoadWithTheSameFaces) {
    if (!haveAssimpTool()) GTEST_SKIP() << "assimp's command line (assimp-utils) is not installed";
    vz_IndexFaceSet sphere;
    ASSERT_TRUE(sphere.buildSphere(4, 3.0));
    TempFile stl(".stl");
    ASSERT_TRUE(sphere.exportSTL(stl.path()));
    const std::vector<std::string> expected = faceKeys(sphere);

    const struct {
        const char* suffix;
        const char* format;
        bool zUp;  // the writer turns y up into z up and the reader leaves it so
    } cases[] = {
        {".obj", "obj", false}, {".ply", "ply", false},      {".ply", "plyb", false},
        {".gltf", "gltf2", false}, {".glb", "glb2", false},  {".x", "x", false},
        {".dae", "collada", false}, {".3ds", "3ds", true},   {".stl", "stlb", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        TempFile out(c.suffix);
        const std::string command = "assimp export " + stl.path() + " " + out.path() + " -f" +
                                    c.format + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        vz_IndexFaceSet loaded;
        ASSERT_TRUE(importModelFile(out.path(), loaded));
        EXPECT_EQ(loaded.getFaceKind(), VZ_FACE_TRIANGLES);
        EXPECT_EQ(loaded.getFaceCount(), sphere.getFaceCount());
        EXPECT_EQ(faceKeys(loaded, c.zUp), expected);
    }
}

TEST(ModelImport, DirectXMeshBringsItsMaterialsAndItsAnimationSet) {
    TempFile file(".x");
    writeText(file.path(), kDirectXFile);
    vz_IndexFaceSet s;
    std::vector<vz_TexCoord> uv;
    ASSERT_TRUE(importModelFile(file.path(), s, &uv));
    ASSERT_EQ(s.getFaceCount(), 2);
    EXPECT_EQ(uv.size(), static_cast<std::size_t>(s.getVertexCount()));

    // The frame's transform is applied: the square lies at x 5 ... 6. The
    // left-handed DirectX file comes in mirrored along z, so its clockwise
    // corners turn counter-clockwise: the square still faces the viewer.
    std::vector<std::string> expected = {"(5.000 0.000 0.000)(5.000 1.000 0.000)(6.000 1.000 0.000)",
                                         "(5.000 0.000 0.000)(6.000 1.000 0.000)(6.000 0.000 0.000)"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(faceKeys(s), expected);

    // One palette entry per material, each face pointing at its own.
    ASSERT_EQ(s.getPaletteSize(), 2);
    EXPECT_EQ(s.getMaterialMode(), VZ_SHAPEMAT_PALETTE);
    for (int f = 0; f < 2; ++f) {
        const vz_Material* m = s.getMaterial(s.getFaceMaterialID(f));
        double x = 0;  // the red triangle 0 1 2 leans to x 6, the blue one to x 5
        for (int v : s.getFaceVertices(f)) x += s.getVertexPosition(v).x / 3;
        const bool red = x > 5.5;
        EXPECT_FLOAT_EQ(m->getDiffuse()->getR(), red ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(m->getDiffuse()->getB(), red ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(m->getShininess(), red ? 20.0f : 10.0f);
    }

    // The animation set is the face set's animation record: half-way (5 of
    // 10 ticks) the frame stands at (5, 5, 0), at the end at (5, 10, 0).
    ASSERT_NE(s.getAnimation(), nullptr);
    std::vector<vz_Vector> rest;
    for (int v = 0; v < s.getVertexCount(); ++v) rest.push_back(s.getVertexPosition(v));
    const struct {
        double seconds;
        vz_Vector shift;
    } times[] = {{0.5, {0, 5, 0}}, {1.0, {0, 10, 0}}, {0.0, {0, 0, 0}}, {7.0, {0, 10, 0}}};
    for (const auto& t : times) {
        SCOPED_TRACE(t.seconds);
        ASSERT_TRUE(s.applyAnimation(t.seconds));
        for (int v = 0; v < s.getVertexCount(); ++v) {
            expectNear(s.getVertexPosition(v), rest[static_cast<std::size_t>(v)] + t.shift);
        }
    }

    // A file without animation takes the record away again.
    TempFile plain(".x");
    writeText(plain.path(), kFrameTreeFile);
    ASSERT_TRUE(importModelFile(plain.path(), s));
    EXPECT_EQ(s.getAnimation(), nullptr);
    EXPECT_EQ(s.getFaceCount(), 1);
}

TEST(ModelImport, SkinnedDirectXMeshMovesEachVertexWithItsWeightedBones) {
    TempFile file(".x");
    writeText(file.path(), kSkinnedFile);
    vz_IndexFaceSet s;
    ASSERT_TRUE(importModelFile(file.path(), s));
    ASSERT_EQ(s.getVertexCount(), 4);
    ASSERT_NE(s.getAnimation(), nullptr);
    std::vector<vz_Vector> rest;
    for (int v = 0; v < 4; ++v) rest.push_back(s.getVertexPosition(v));
    ASSERT_TRUE(s.applyAnimation(1.0));
    for (int v = 0; v < 4; ++v) {
        const vz_Vector r = rest[static_cast<std::size_t>(v)];
        SCOPED_TRACE(v);
        // Which vertex is which by its rest position (the reader may reorder).
        double rise = 0.0;
        if (std::fabs(r.y - 1.0) < kTolerance) rise = std::fabs(r.x) < kTolerance ? 10.0 : 5.0;
        expectNear(s.getVertexPosition(v), r + vz_Vector(0, rise, 0));
    }
}

TEST(ModelImport, SceneTreeKeepsTheFramesWithTheirTransforms) {
    TempFile file(".x");
    writeText(file.path(), kFrameTreeFile);
    vz_ImportedScene scene;
    ASSERT_TRUE(scene.load(file.path()));
    vz_Model* base = scene.findModel("Base");
    vz_Model* arm = scene.findModel("Arm");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->getParentModel(), base);
    EXPECT_EQ(scene.getShapeCount(), 1);
    EXPECT_EQ(arm->getAttachedShape(), scene.getShape(0));
    EXPECT_FALSE(scene.hasAnimation());

    // DirectX is left-handed: z comes in negated.
    expectNear(base->getPos(), vz_Vector(1, 2, -3));
    expectNear(arm->getPos(), vz_Vector(4, 0, 0));
    EXPECT_NEAR(arm->getScaleFactor() * arm->getAxisScale(VZ_AXIS_X), 2.0, kTolerance);
    // The arm's corner (1, 0, 0) lies at base + turn(4 + 2 * 1, 0, 0):
    // (1, 2, -3) + (0, 6, 0).
    vz_HVector corner(1, 0, 0, 1);
    const vz_HVector world = arm->getGlobalTransform() * corner;
    expectNear(vz_Vector(world.x, world.y, world.z), vz_Vector(1, 8, -3));

    // Loading the next file replaces everything; a failed load keeps it.
    ErrorCapture errors;
    EXPECT_FALSE(scene.load(file.path() + ".missing"));
    EXPECT_EQ(scene.findModel("Arm"), arm);
}

TEST(ModelImport, BvhSkeletonIsAModelTreePosedAtAGivenTime) {
    TempFile file(".bvh");
    writeText(file.path(), kBvhFile);
    vz_ImportedScene skeleton;
    ASSERT_TRUE(skeleton.load(file.path()));
    ASSERT_TRUE(skeleton.hasAnimation());
    EXPECT_NEAR(skeleton.getDuration(), 1.0, 1e-9);  // three frames half a second apart
    vz_Model* hips = skeleton.findModel("Hips");
    vz_Model* chest = skeleton.findModel("Chest");
    ASSERT_NE(hips, nullptr);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->getParentModel(), hips);
    vz_Model* end = nullptr;
    for (int i = 0; i < skeleton.getModelCount(); ++i) {
        if (skeleton.getParentIndex(i) >= 0 && skeleton.getModel(skeleton.getParentIndex(i)) == chest) {
            end = skeleton.getModel(i);
        }
    }
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(skeleton.getShapeCount(), 0);

    const struct {
        double seconds;
        vz_Vector hips, end;
    } poses[] = {
        {0.0, {0, 0, 0}, {0, 15, 0}},
        // Chest turned a quarter turn about +z: its end (0, 5, 0) points to -x.
        {0.5, {10, 0, 0}, {5, 10, 0}},
        {0.25, {5, 0, 0}, {5 - 5 * std::sin(M_PI / 4), 10 + 5 * std::cos(M_PI / 4), 0}},
        {1.0, {20, 0, 0}, {20, 15, 0}},
    };
    for (const auto& p : poses) {
        SCOPED_TRACE(p.seconds);
        ASSERT_TRUE(skeleton.applyAnimation(p.seconds));
        expectNear(hips->getGlobalPos(), p.hips, 1e-4);
        expectNear(end->getGlobalPos(), p.end, 1e-4);
    }

    // Joints can be shown with a shape of the application's.
    vz_IndexFaceSet joint;
    ASSERT_TRUE(joint.buildSphere(2, 0.5));
    skeleton.setJointShape(&joint);
    EXPECT_EQ(chest->getAttachedShape(), &joint);
    skeleton.setJointShape(nullptr);
    EXPECT_EQ(chest->getAttachedShape(), nullptr);

    // As one face set a skeleton has nothing to show.
    vz_IndexFaceSet s;
    ErrorCapture errors;
    EXPECT_FALSE(importModelFile(file.path(), s));
    EXPECT_NE(errors.take().find("ErrorCode 4\n" + file.path() + ": No Faces."), std::string::npos);
}

TEST(ModelImport, BadFilesAreRefusedWithAReportAndLeaveTheFaceSetAsItWas) {
    TempFile missing;
    const std::string dir = missing.path() + ".dir";
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    std::string truncated = kDirectXFile;
    truncated.resize(truncated.size() / 2);
    const struct {
        const char* name;
        const char* suffix;
        std::string content;  // written unless the path is special
        int code;
        const char* what;  // start of the message after the file name; "" for any
    } cases[] = {
        {"missing file", ".obj", "", VZ_MODELIMPORT_OPEN, "No Such File."},
        {"directory", ".obj", "", VZ_MODELIMPORT_OPEN, "Is A Directory."},
        {"empty file", ".obj", "", VZ_MODELIMPORT_EMPTY, "Empty File."},
        {"garbage", ".bin", std::string("\x01\x02garbage\xff\xfe", 12), VZ_MODELIMPORT_PARSE, ""},
        {"truncated DirectX file", ".x", truncated, VZ_MODELIMPORT_PARSE, ""},
        {"OBJ without faces", ".obj", "v 0 0 0\nv 1 0 0\n", 0, ""},
        {"OBJ corner out of range", ".obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99\n", 0, ""},
        {"OBJ with NaN", ".obj", "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 0, ""},
        {"OBJ with two corners", ".obj", "v 0 0 0\nv 1 0 0\nf 1 2\n", 0, ""},
        // assimp's triangulation would abort the process on its unfilled faces.
        {"truncated OFF", ".off", "OFF\n4 2 0\n0 04 1 0\n3 0 1 2\n3 0 2 3\n", VZ_MODELIMPORT_PARSE, ""},
        // assimp's OFF reader drops such faces, and reads outside its
        // arrays when lines follow them.
        {"OFF face of ten corners", ".off",
         "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n10 0 1 2 3 0 1 2 3 0 1\n# end\n",
         VZ_MODELIMPORT_PARSE, "OFF Face With No Or More Than Nine Corners."},
        {"OFF by content, face of no corners", ".bin", "off 4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n\n3 0 1 2\nx\ny\n",
         VZ_MODELIMPORT_PARSE, "OFF Face With No Or More Than Nine Corners."},
        // assimp's PLY reader would never return from these.
        {"PLY header that never ends", ".ply", "ply\nformat ascii 1.0\nelement vertex 1\n",
         VZ_MODELIMPORT_PARSE, "PLY Header Without end_header."},
        {"PLY header ended only in a comment", ".bin", "PLY\r\nformat ascii 1.0\r\ncomment end_header\r\n",
         VZ_MODELIMPORT_PARSE, "PLY Header Without end_header."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(c.suffix);
        std::string path = file.path();
        if (std::string(c.name) == "missing file") {
            path += ".none";
        } else if (std::string(c.name) == "directory") {
            path = dir;
        } else {
            writeText(path, c.content);
        }
        vz_IndexFaceSet s;
        buildSquare(s);
        vz_ImportedScene scene;
        ErrorCapture errors;
        EXPECT_FALSE(importModelFile(path, s));
        const std::string report = errors.take();
        EXPECT_NE(report.find("vz_ModelImport::importModelFile -- ErrorCode"), std::string::npos) << report;
        if (c.code != 0) {
            EXPECT_NE(report.find("ErrorCode " + std::to_string(c.code) + "\n" + path + ": " + c.what),
                      std::string::npos)
                << report;
        } else {
            EXPECT_NE(report.find("\n" + path + ": "), std::string::npos) << report;
        }
        EXPECT_EQ(s.getFaceCount(), 2);
        EXPECT_EQ(s.getVertexCount(), 4);
        expectNear(s.getVertexPosition(2), vz_Vector(1, 1, 0));
        if (c.code != 0) {
            EXPECT_FALSE(scene.load(path));
        }
    }
    ::rmdir(dir.c_str());
}

TEST(ModelImport, EveryAnimationOfAFileIsListedAndAnyCanBeChosen) {
    const struct {
        AnimatedFile file;
        vz_AnimationInfo first, second;
        vz_Vector secondShift;  // every vertex at the end of the second animation
    } cases[] = {
        {{"two animation sets", ".x", kTwoAnimationsFile}, {"Rise", 1.0}, {"Slide", 4.0}, {20, 0, 0}},
        {kBendingBars[0], {"Bend", 1.0}, {"Lift", 2.0}, {0, 3, 0}},
        {kBendingBars[1], {"Bend", 1.0}, {"Lift", 2.0}, {0, 3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.name);
        TempFile file(c.file.suffix);
        writeText(file.path(), c.file.content);
        std::vector<vz_AnimationInfo> list;
        ASSERT_TRUE(listModelAnimations(file.path(), list));
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].name, c.first.name);
        EXPECT_EQ(list[1].name, c.second.name);
        EXPECT_NEAR(list[0].duration, c.first.duration, 1e-9);
        EXPECT_NEAR(list[1].duration, c.second.duration, 1e-9);

        // The second animation as the face set's record, by number or by
        // name; the default is the first.
        for (const vz_AnimationChoice& choice :
             {vz_AnimationChoice(1), vz_AnimationChoice(c.second.name), vz_AnimationChoice()}) {
            SCOPED_TRACE(choice.byName ? choice.name : std::to_string(choice.index));
            vz_IndexFaceSet s;
            ASSERT_TRUE(importModelFile(file.path(), s, nullptr, choice));
            ASSERT_NE(s.getAnimation(), nullptr);
            std::vector<vz_Vector> rest;
            for (int v = 0; v < s.getVertexCount(); ++v) rest.push_back(s.getVertexPosition(v));
            ASSERT_TRUE(s.applyAnimation(c.second.duration));
            const bool second = choice.byName || choice.index == 1;
            double moved = 0;
            for (int v = 0; v < s.getVertexCount(); ++v) {
                const vz_Vector shift = s.getVertexPosition(v) - rest[static_cast<std::size_t>(v)];
                if (second) expectNear(shift, c.secondShift);
                moved += (shift - c.secondShift).length();
            }
            if (!second) {
                EXPECT_GT(moved, 1.0);  // the first animation does something else
            }
        }

        // The model tree starts with the first and changes on request.
        vz_ImportedScene scene;
        ASSERT_TRUE(scene.load(file.path()));
        ASSERT_EQ(scene.getAnimationCount(), 2);
        EXPECT_EQ(scene.getSelectedAnimation(), 0);
        EXPECT_EQ(scene.getAnimationName(1), c.second.name);
        EXPECT_NEAR(scene.getAnimationDuration(1), c.second.duration, 1e-9);
        EXPECT_NEAR(scene.getDuration(), c.first.duration, 1e-9);
        EXPECT_TRUE(scene.selectAnimation(c.second.name));
        EXPECT_EQ(scene.getSelectedAnimation(), 1);
        EXPECT_NEAR(scene.getDuration(), c.second.duration, 1e-9);
        EXPECT_TRUE(scene.selectAnimation(0));
        EXPECT_NEAR(scene.getDuration(), c.first.duration, 1e-9);

        // Animations the file does not have are refused with a report; the
        // face set and the scene's choice stay as they were.
        for (const vz_AnimationChoice& missing :
             {vz_AnimationChoice(2), vz_AnimationChoice(-1), vz_AnimationChoice("Nope")}) {
            vz_IndexFaceSet s;
            buildSquare(s);
            ErrorCapture errors;
            EXPECT_FALSE(importModelFile(file.path(), s, nullptr, missing));
            EXPECT_NE(errors.take().find("ErrorCode 6\n" + file.path() + ": No Animation"), std::string::npos);
            EXPECT_EQ(s.getVertexCount(), 4);
            EXPECT_EQ(s.getAnimation(), nullptr);
            EXPECT_FALSE(scene.selectAnimation(missing));
            EXPECT_NE(errors.take().find("ErrorCode 6\nNo Animation"), std::string::npos);
            EXPECT_EQ(scene.getSelectedAnimation(), 0);
        }
    }

    // Files without animations list none; the default choice still loads them.
    TempFile plain(".x");
    writeText(plain.path(), kFrameTreeFile);
    std::vector<vz_AnimationInfo> none(3);
    ASSERT_TRUE(listModelAnimations(plain.path(), none));
    EXPECT_TRUE(none.empty());
    vz_IndexFaceSet s;
    EXPECT_TRUE(importModelFile(plain.path(), s));
}

TEST(ModelImport, SkinnedMeshInAModelTreeBendsWithItsBones) {
    const double h = std::sqrt(0.5);  // cos and sin of an eighth turn
    // Where each corner of the bar is in the pose: the rest corners are
    // (0,0,0) (2,0,0) (1,1,0) (0,1,0).
    const struct {
        const char* animation;
        double seconds;
        vz_Vector corners[4];
    } poses[] = {
        // At the start of Bend every bone is at rest: the mesh as stored.
        {"Bend", 0.0, {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        // Upper turned a quarter: (2,0,0) swings to (1,1,0); the half-and-half
        // corner lies halfway between (1,1,0) on Lower and (0,0,0) on Upper.
        {"Bend", 1.0, {{0, 0, 0}, {1, 1, 0}, {0.5, 0.5, 0}, {0, 1, 0}}},
        {"Bend", 0.5, {{0, 0, 0}, {1 + h, h, 0}, {(1 + (1 - h)) / 2, (1 + h) / 2, 0}, {0, 1, 0}}},
        {"Lift", 2.0, {{0, 3, 0}, {2, 3, 0}, {1, 4, 0}, {0, 4, 0}}},
        {"Lift", 9.0, {{0, 3, 0}, {2, 3, 0}, {1, 4, 0}, {0, 4, 0}}},  // held after the end
    };
    const vz_Vector restCorners[4] = {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const AnimatedFile& bar : kBendingBars) {
        SCOPED_TRACE(bar.name);
        TempFile file(bar.suffix);
        writeText(file.path(), bar.content);
        vz_ImportedScene scene;
        ASSERT_TRUE(scene.load(file.path()));
        vz_Model* model = scene.findModel("Bar");
        ASSERT_NE(model, nullptr);
        auto* shape = dynamic_cast<vz_IndexFaceSet*>(model->getAttachedShape());
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->getVertexCount(), 4);
        ASSERT_NE(shape->getAnimation(), nullptr);  // the skin is the face set's record
        // Which vertex is which corner, by its rest position (the reader
        // may reorder them).
        int corner[4] = {-1, -1, -1, -1};
        for (int v = 0; v < 4; ++v) {
            for (int k = 0; k < 4; ++k) {
                if ((shape->getVertexPosition(v) - restCorners[k]).length() < kTolerance) corner[v] = k;
            }
            ASSERT_GE(corner[v], 0) << "vertex " << v << " is not a corner of the bar";
        }
        for (const auto& pose : poses) {
            SCOPED_TRACE(std::string(pose.animation) + " at " + std::to_string(pose.seconds));
            ASSERT_TRUE(scene.selectAnimation(pose.animation));
            ASSERT_TRUE(scene.applyAnimation(pose.seconds));
            for (int v = 0; v < 4; ++v) {
                SCOPED_TRACE(v);
                const vz_Vector expected = pose.corners[corner[v]];
                expectNear(shape->getVertexPosition(v), expected, 1e-4);
                // The bar's node does not move: its model's frame is the world's.
                const vz_HVector world = model->getGlobalTransform() * vz_HVector(shape->getVertexPosition(v), 1);
                expectNear(vz_Vector(world.x, world.y, world.z), expected, 1e-4);
            }
        }
    }
}

TEST(ModelImport, FileInMemoryLoadsAsFromDiskButOpensNoOtherFile) {
    // The same bending bar from memory and from the disk.
    TempFile file(".gltf");
    writeText(file.path(), kBendingBarGltf);
    vz_IndexFaceSet fromFile, fromMemory;
    ASSERT_TRUE(importModelFile(file.path(), fromFile, nullptr, "Lift"));
    const std::string bar = kBendingBarGltf;
    ASSERT_TRUE(importModelMemory(bar.data(), bar.size(), "gltf", fromMemory, nullptr, "Lift"));
    EXPECT_EQ(faceKeys(fromMemory), faceKeys(fromFile));
    ASSERT_NE(fromMemory.getAnimation(), nullptr);
    vz_ImportedScene scene;
    ASSERT_TRUE(scene.loadMemory(bar.data(), bar.size(), "gltf"));
    EXPECT_EQ(scene.getAnimationCount(), 2);
    EXPECT_NE(scene.findModel("Upper"), nullptr);

    // An OBJ naming a material library next to it: read from the disk the
    // library gives the face its colour, from memory it is not opened.
    TempFile library(".mtl");
    writeText(library.path(), "newmtl red\nKd 1 0 0\n");
    const std::string obj = "mtllib " + library.path() + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\n";
    TempFile objFile(".obj");
    writeText(objFile.path(), obj);
    vz_IndexFaceSet red, plain;
    ASSERT_TRUE(importModelFile(objFile.path(), red));
    ASSERT_TRUE(importModelMemory(obj.data(), obj.size(), "obj", plain));
    ASSERT_EQ(red.getPaletteSize(), 1);
    EXPECT_FLOAT_EQ(red.getMaterial(0)->getDiffuse()->getG(), 0.0f);
    ASSERT_EQ(plain.getPaletteSize(), 1);
    EXPECT_GT(plain.getMaterial(0)->getDiffuse()->getG(), 0.0f);

    // OFF faces of up to nine corners pass the check that keeps assimp
    // away from the ones it cannot read.
    for (const std::string off : {"OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n",
                                  "OFF 4 1 0\n\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n\n4 0 1 2 3\n"}) {
        vz_IndexFaceSet square;
        ASSERT_TRUE(importModelMemory(off.data(), off.size(), "off", square)) << off;
        EXPECT_EQ(square.getFaceCount(), 2);
    }

    // Bad input in memory is reported under the name memory.<hint>.
    const std::string endless = "ply\nformat ascii 1.0\nelement vertex 1\n";
    const struct {
        const char* name;
        std::string bytes;
        const char* hint;
        std::string report;
    } bad[] = {
        {"nothing", "", "obj", "ErrorCode 2\nmemory.obj: Empty File."},
        {"endless PLY header", endless, "ply", "ErrorCode 3\nmemory.ply: PLY Header Without end_header."},
        {"garbage", "\x01\x02garbage", "glb", "ErrorCode 3\nmemory.glb: "},
        {"SMF without faces", "v 0 0 0\n", "smf", "memory.smf"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        vz_IndexFaceSet s;
        buildSquare(s);
        vz_ImportedScene kept;
        ASSERT_TRUE(kept.loadMemory(bar.data(), bar.size(), "gltf"));
        ErrorCapture errors;
        EXPECT_FALSE(importModelMemory(c.bytes.data(), c.bytes.size(), c.hint, s));
        EXPECT_NE(errors.take().find(c.report), std::string::npos);
        EXPECT_EQ(s.getVertexCount(), 4);
        EXPECT_FALSE(kept.loadMemory(c.bytes.data(), c.bytes.size(), c.hint));
        EXPECT_NE(errors.take().find(c.report), std::string::npos);
        EXPECT_NE(kept.findModel("Upper"), nullptr);
    }
}
