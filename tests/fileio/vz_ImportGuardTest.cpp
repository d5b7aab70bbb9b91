// SPDX-License-Identifier: MIT
// Inputs that crash, hang, overflow the stack of or exhaust the memory of
// assimp 5.2 when they reach it, and values that are not numbers: every one
// is refused with a report before (or right after) the library reads it.
// Each runs in a child process, so a regression ends the child only.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "fileio/ModelFileTestSupport.h"
#include <vz/fileio/vz_ModelImport.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include "support/ChildProcess.h"
#include "support/TempFile.h"

namespace {

std::string repeat(const std::string& text, int times) {
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// A chain of glTF nodes, each the only child of the one before.
std::string gltfChain(int depth) {
    std::string nodes;
    for (int i = 0; i < depth; ++i) {
        if (i > 0) nodes += ",";
        nodes += i + 1 < depth ? "{\"children\":[" + std::to_string(i + 1) + "]}" : "{}";
    }
    return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[" + nodes + "]}";
}

std::string colladaChain(int depth) {
    return "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
           "version=\"1.4.1\">\n<library_visual_scenes><visual_scene id=\"s\">\n" +
           repeat("<node>", depth) + repeat("</node>", depth) +
           "\n</visual_scene></library_visual_scenes>\n<scene><instance_visual_scene url=\"#s\"/></scene>\n"
           "</COLLADA>\n";
}

// A BVH skeleton of `depth` joints in a chain, the root turning; offset is
// the text of every joint's OFFSET, frames the motion lines.
std::string bvhChain(int depth, const std::string& offset = "0 1 0", const std::string& frames = "0 0 0\n") {
    std::string text = "HIERARCHY\nROOT r\n{\nOFFSET 0 0 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n";
    text += repeat("JOINT j\n{\nOFFSET " + offset + "\nCHANNELS 0\n", depth - 1);
    text += "End Site\n{\nOFFSET 0 1 0\n}\n" + repeat("}\n", depth);
    int count = 0;
    for (char c : frames) count += c == '\n';
    text += "MOTION\nFrames: " + std::to_string(count) + "\nFrame Time: 0.5\n" + frames;
    return text;
}

// A Collada triangle whose mesh has the given primitive element.
std::string colladaMesh(const std::string& primitive) {
    return "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
           "version=\"1.4.1\"><library_geometries><geometry id=\"g\"><mesh><source id=\"p\">"
           "<float_array id=\"pa\" count=\"9\">0 0 0 1 0 0 0 1 0</float_array><technique_common>"
           "<accessor source=\"#pa\" count=\"3\" stride=\"3\"><param name=\"X\" type=\"float\"/>"
           "<param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor>"
           "</technique_common></source><vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/>"
           "</vertices>" +
           primitive +
           "</mesh></geometry></library_geometries><library_visual_scenes><visual_scene id=\"s\"><node>"
           "<instance_geometry url=\"#g\"/></node></visual_scene></library_visual_scenes><scene>"
           "<instance_visual_scene url=\"#s\"/></scene></COLLADA>";
}

const char* const kVertexInput = "<input offset=\"0\" semantic=\"VERTEX\" source=\"#v\"/>";

struct Hostile {
    const char* name;
    std::string bytes;
    const char* hint;
    int code;             // the report's code
    const char* message;  // the report after "memory.<hint>: "; "" for any
};

const std::vector<Hostile>& hostileInputs() {
    static const std::vector<Hostile> all = {
        // assimp's memory layer answered the OBJ's fallback material library
        // with the OBJ itself, and a texture statement before any newmtl
        // wrote through a null material.
        {"OBJ naming a material library, texture statement", std::string("mtllib }\n\0map_Pr", 16), "obj",
         3, ""},
        {"OBJ read under another hint", "mtllib a0\nnorm", "gltf", 3, ""},
        // Its PLY reader never returned from a header ending at end_header.
        {"PLY header ending the file", "ply\nformat ascii\neex_indices\nend_header", "ply", 3,
         "PLY Header Without end_header."},
        // Node trees nested this deep overflowed its stack.
        {"glTF nodes nested 20,000 deep", gltfChain(20000), "gltf", 3, "Nested Deeper Than 1000 Levels."},
        {"glTF JSON nested 100,000 deep", repeat("[", 100000), "gltf", 3, "Nested Deeper Than 1000 Levels."},
        {"Collada nodes nested 20,000 deep", colladaChain(20000), "dae", 3, "Nested Deeper Than 1000 Levels."},
        {"BVH joints nested 30,000 deep", bvhChain(30000), "bvh", 3, "Nested Deeper Than 1000 Levels."},
        {"glTF node under two parents", "{\"asset\":{\"version\":\"2.0\"},\"nodes\":[{\"children\":[2]},"
                                        "{\"children\":[2]},{}]}",
         "gltf", 3, "Node Listed Under Two Parents Or Under Itself."},
        {"glTF nodes in a cycle", "{\"asset\":{\"version\":\"2.0\"},\"nodes\":[{},{\"children\":[2]},"
                                  "{\"children\":[1]}]}",
         "gltf", 3, "Node Tree With A Cycle."},
        // A NUL byte where a value starts once stalled the JSON scan itself.
        {"glTF with a NUL byte for a value", std::string("{\"asset\":{\"version\":\"2.0\"},\"nodes\":[\0]}", 39),
         "gltf", 3, ""},
        // Its Collada parser aborted the process on primitives its data did
        // not hold, and read through a null pointer for a polylist without
        // vertex counts.
        {"Collada triangles without indices",
         colladaMesh(std::string("<triangles count=\"1\">") + kVertexInput + "</triangles>"), "dae", 3,
         "Collada Primitive Count Not Matched By Its Data."},
        {"Collada polygons fewer than counted",
         colladaMesh(std::string("<polygons count=\"2\">") + kVertexInput + "<p>0 1 2</p></polygons>"), "dae", 3,
         "Collada Primitive Count Not Matched By Its Data."},
        {"Collada polylist without vertex counts",
         colladaMesh(std::string("<polylist count=\"1\">") + kVertexInput + "<p>0 1 2</p></polylist>"), "dae", 3,
         "Collada Primitive Count Not Matched By Its Data."},
        // Its DirectX reader read through a null pointer for a material list
        // that counts materials and holds none.
        {"DirectX material list without its materials",
         "xof 0303txt 0032\nFrame Root {\n Mesh M {\n  3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;\n"
         "  1; 3;0,1,2;;\n  MeshMaterialList { 2; 1; 0;; }\n }\n}\n",
         "x", 3, "DirectX Material List Without Its Materials."},
        // Tiny files declaring huge counts took gigabytes and minutes.
        {"PLY declaring 2^24 vertices",
         "ply\nformat ascii 1.0\nelement vertex 16777216\nproperty float x\nproperty float y\nproperty float z\n"
         "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
         "ply", 3, "PLY Element Counts Beyond The File Size."},
        {"PLY count run into the next word",
         "ply\nformat ascii 1.0\nelement vertex 16777216Jproperty float x\nproperty float y\nproperty float z\n"
         "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
         "ply", 3, "PLY Element Counts Beyond The File Size."},
        {"PLY header with bytes that are not text",
         std::string("ply\nformat ascii 1.0\nelement verte\xff\xff\x03\0\xffx 4\nproperty float x\n"
                     "element face 1\nproperty list uchar int vertex_indices\nend_header\n0\n0\n0\n0\n3 0 1 2\n",
                     141),
         "ply", 3, "PLY Header That Is Not Text."},
        {"binary PLY declaring 2^28 faces",
         "ply\nformat binary_little_endian 1.0\nelement face 268435456\nproperty list uchar int vertex_indices\n"
         "end_header\n\x03\0\0\0\0\x01\0\0\0\x02\0\0\0",
         "ply", 3, "PLY Element Counts Beyond The File Size."},
        {"OFF declaring 2^28 faces on a line of their own", "OFF\n268435\n268435456`\xb1 0\n0 00\n0 1 0\n3 vt 0 \xff 2\n",
         "off", 3, "OFF Counts Beyond The File Size."},
        {"OFF declaring 2^28 vertices", "OFF\n268435456 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "off", 3,
         "OFF Counts Beyond The File Size."},
        // The header is optional: without it the counts are the file's first
        // two words (the fuzz target found 2^28 faces declared this way).
        {"OFF without its header declaring 2^28 faces",
         "8435\n268435456`\xb1" "7OFF\n268435\n268435456`\xb1 0\n0 00\n0 1 0\n3 vt 0 \xff 2\n", "off", 3,
         "OFF Counts Beyond The File Size."},
        // Node offsets and keys that are not numbers.
        {"BVH with NaN offsets", bvhChain(3, "nan 0 nan"), "bvh", 5, "Coordinates Are Not Finite Numbers."},
        {"BVH turning beyond float range", bvhChain(3, "0 1 0", "0 0 0\n1e39 0 0\n"), "bvh", 5, "Coordinates Are Not Finite Numbers."},
    };
    return all;
}

TEST(ImportGuard, HostileInputsInMemoryAreRefusedWithAReport) {
    for (const Hostile& h : hostileInputs()) {
        SCOPED_TRACE(h.name);
        const std::string expected = "ErrorCode " + std::to_string(h.code) + "\nmemory." + h.hint + ": " + h.message;
        const ChildResult tree = runInChild([&] {
            vz_ImportedScene scene;
            return scene.loadMemory(h.bytes.data(), h.bytes.size(), h.hint);
        });
        ASSERT_TRUE(tree.finished) << "ended by signal " << tree.signal;
        EXPECT_FALSE(tree.result);
        EXPECT_NE(tree.reports.find("vz_ModelImport::loadMemory -- " + expected), std::string::npos) << tree.reports;
        const ChildResult faces = runInChild([&] {
            vz_IndexFaceSet s;
            return importModelMemory(h.bytes.data(), h.bytes.size(), h.hint, s);
        });
        ASSERT_TRUE(faces.finished) << "ended by signal " << faces.signal;
        EXPECT_FALSE(faces.result);
        EXPECT_NE(faces.reports.find("vz_ModelImport::importModelMemory -- ErrorCode "), std::string::npos)
            << faces.reports;
    }
}

TEST(ImportGuard, HostileFilesOnDiskAreRefusedWithAReport) {
    for (const Hostile& h : hostileInputs()) {
        SCOPED_TRACE(h.name);
        TempFile file(std::string(".") + h.hint);
        writeFile(file.path(), h.bytes);
        const ChildResult r = runInChild([&] {
            vz_ImportedScene scene;
            return scene.load(file.path());
        });
        ASSERT_TRUE(r.finished) << "ended by signal " << r.signal;
        EXPECT_FALSE(r.result);
        EXPECT_NE(r.reports.find("vz_ModelImport::load -- ErrorCode " + std::to_string(h.code) + "\n" +
                                 file.path() + ": " + h.message),
                  std::string::npos)
            << r.reports;
    }
}

TEST(ImportGuard, MaterialLibraryStartingWithATextureStatementIsRefused) {
    for (const char* start : {"map_Kd wood.png", "bump b.png", "disp d.png", "norm n.png", "map_Pr x"}) {
        SCOPED_TRACE(start);
        TempFile library(".mtl");
        writeFile(library.path(), std::string(start) + "\nnewmtl red\nKd 1 0 0\n");
        TempFile obj(".obj");
        writeFile(obj.path(), "mtllib " + library.path() + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\n");
        const ChildResult r = runInChild([&] {
            vz_IndexFaceSet s;
            return importModelFile(obj.path(), s);
        });
        ASSERT_TRUE(r.finished) << "ended by signal " << r.signal;
        EXPECT_FALSE(r.result);
        EXPECT_NE(r.reports.find("ErrorCode 3\n" + obj.path() +
                                 ": Material Library With A Texture Statement Before newmtl."),
                  std::string::npos)
            << r.reports;
    }
    // After newmtl the same statement is an ordinary texture.
    TempFile library(".mtl");
    writeFile(library.path(), "newmtl red\nKd 1 0 0\nmap_Kd wood.png\n");
    TempFile obj(".obj");
    writeFile(obj.path(), "mtllib " + library.path() + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\n");
    vz_IndexFaceSet s;
    EXPECT_TRUE(importModelFile(obj.path(), s));
}

TEST(ImportGuard, TreesJustWithinTheLimitLoad) {
    const std::string bvh = bvhChain(999);  // 999 joints and the end site: 1000 levels of braces
    vz_ImportedScene scene;
    ASSERT_TRUE(scene.loadMemory(bvh.data(), bvh.size(), "bvh"));
    EXPECT_GE(scene.getModelCount(), 999);
    const std::string gltf = gltfChain(1000);
    ASSERT_TRUE(scene.loadMemory(gltf.data(), gltf.size(), "gltf"));
    EXPECT_GE(scene.getModelCount(), 1000);
    // A primitive element its data holds passes.
    const std::string dae =
        colladaMesh(std::string("<triangles count=\"1\">") + kVertexInput + "<p>0 1 2</p></triangles>");
    vz_IndexFaceSet triangle;
    ASSERT_TRUE(importModelMemory(dae.data(), dae.size(), "dae", triangle));
    EXPECT_EQ(triangle.getFaceCount(), 1);
    // Counts that the bytes can hold pass.
    const std::string ply =
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
        "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2";
    vz_IndexFaceSet s;
    ASSERT_TRUE(importModelMemory(ply.data(), ply.size(), "ply", s));
    EXPECT_EQ(s.getFaceCount(), 1);
}

}  // namespace
