// SPDX-License-Identifier: MIT
// Textures of model files through the import route: OBJ materials with
// map_Kd, glTF base colour textures external and embedded (data URI), the
// model's folder as the bound of external paths, missing textures reported
// by name with the rest of the model kept.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <vz/fileio/vz_ImageReaders.h>
#include <vz/fileio/vz_ModelImport.h>
#include <vz/fileio/vz_ModelTextures.h>
#include <vz/image/vz_Image.h>
#include <vz/model/vz_Model.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Texture.h>
#include "support/ErrorCapture.h"
#include "support/TexturedModelFiles.h"

namespace {

using texturedfiles::TempFolder;

// Loads an OBJ whose two materials each have a picture and follows each one to a model of its own,
// with its own face set, coordinates and image, below a parent in the tree.
TEST(ModelTextures, EachTexturedMaterialOfAnObjBecomesATexturedModel) {
    TempFolder folder;
    texturedfiles::writeTwoMaterialObj(folder);
    vz_ImportedScene scene;
    scene.setTextureImport(true);
    ErrorCapture errors;
    // The text after << is evaluated only when the assertion fails, so a successful load leaves
    // the captured messages for the next check. ASSERT is used because the rest of the test reads
    // the scene.
    ASSERT_TRUE(scene.load(folder.file("two.obj"))) << errors.take();
    EXPECT_EQ("", errors.take());
    // ASSERT rather than EXPECT: the loop below fetches textured shapes by index 0 and 1, so both
    // must exist.
    ASSERT_EQ(2, scene.getTexturedModelCount());
    ASSERT_EQ(2, scene.getImageCount());
    EXPECT_EQ(0, scene.getShapeCount()) << "every face is textured: no untextured face set is left";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        vz_IFSTexture* texture = scene.getTexturedShape(i);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(texture, scene.getTexturedModel(i)->getAttachedShape());
        EXPECT_EQ(4, texture->getFaceSet().getVertexCount());
        EXPECT_TRUE(texture->hasCoordPerVertex());
        EXPECT_NE(nullptr, scene.getTexturedModel(i)->getParentModel());
        EXPECT_TRUE(scene.getTexturedModel(i)->getDrawFlags() & VZ_DRAW_TEXTURE);
    }
    // The left image is 64 x 64: its coordinates stay as they are; the
    // right one is 50 x 30 and repeats, so it is drawn resampled.
    const vz_IFSTexture& left = *scene.getTexturedShape(0);
    const vz_IFSTexture& right = *scene.getTexturedShape(1);
    EXPECT_EQ(64, left.getImage()->getWidth());
    EXPECT_EQ(50, right.getImage()->getWidth());
    // Reading a pixel shows that the picture itself was decoded, which the width alone would not.
    EXPECT_EQ(220, left.getImage()->getR(0, 0));
    EXPECT_FALSE(left.repeatsTexture());
    EXPECT_TRUE(right.repeatsTexture());
    // The largest x must still be 2, two repeats across. Scaled to a 64 wide buffer it would be 2
    // * 50 / 64 = 1.5625, which would not line up with the repeats of the picture.
    float most = 0;
    for (const vz_TexCoord& t : right.getTexCoords()) most = std::max(most, t.x);
    EXPECT_FLOAT_EQ(2.0f, most);
    // Joint shapes go only to models without shapes of the file.
    vz_IndexFaceSet joint;
    scene.setJointShape(&joint);
    // Model 0 alone takes the joint shape. Null is expected for the other models, so this list
    // cannot include the textured models, whose attached shape was found to be non-null above.
    for (int i = 0; i < scene.getModelCount(); ++i) {
        EXPECT_EQ(i == 0 ? static_cast<vz_Shape*>(&joint) : nullptr, scene.getModel(i)->getAttachedShape()) << i;
    }
    // Runs while the joint shape still exists: it is declared after the scene and so is destroyed
    // before it.
    scene.clear();
    EXPECT_EQ(0, scene.getTexturedModelCount());
    EXPECT_EQ(0, scene.getImageCount());
}

// Same file without setTextureImport: the faces of both materials stay together in one face set, 2
// + 2 = 4 triangles, and no image is loaded.
TEST(ModelTextures, TexturesAreOffByDefault) {
    TempFolder folder;
    texturedfiles::writeTwoMaterialObj(folder);
    vz_ImportedScene scene;
    ASSERT_TRUE(scene.load(folder.file("two.obj")));
    EXPECT_EQ(0, scene.getTexturedModelCount());
    EXPECT_EQ(0, scene.getImageCount());
    ASSERT_EQ(1, scene.getShapeCount());
    EXPECT_EQ(4, scene.getShape(0)->getFaceCount());
}

// Varies only the left material's reference; the right texture stays available, so each load
// succeeds with at least one textured model. Outside paths are disallowed in all rows, so a row
// that shows the left texture must have found it in the model's own folder.
TEST(ModelTextures, MissingAndEscapingTexturesAreReportedByNameAndTheRestIsKept) {
    struct Case {
        const char* name;
        std::string reference;  // the left material's map_Kd
        bool allowOutside;
        // Whether the left texture is found in the end, possibly under its bare file name in the
        // model's folder.
        bool shown;
        const char* report;  // empty: none
    };
    TempFolder outside;
    texturedfiles::writeTwoMaterialObj(outside);  // left.png lies in this other folder
    // Last component of the folder's path, for example "abc" from "/tmp/abc". The row below builds
    // "../abc/left.png" from it, which leads to this folder only if both temporary folders share a
    // parent.
    const std::string outsideName = outside.path.substr(outside.path.find_last_of('/') + 1);
    // In the last row %65 is the percent escape of "e", so the reference has to be unescaped to
    // "left.png" before a file matches.
    const Case cases[] = {
        {"missing", "nothere.png", false, false, "Texture \"nothere.png\" Not Found."},
        {"up and out", "../" + outsideName + "/left.png", false, true, ""},  // falls back on ./left.png
        {"absolute path elsewhere", outside.file("left.png"), false, true, ""},
        {"Windows path of another machine", "C:\\\\Users\\\\someone\\\\left.png", false, true, ""},
        {"escaped name", "l%65ft.png", false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        texturedfiles::writeTwoMaterialObj(folder, c.reference);
        vz_ImportedScene scene;
        scene.setTextureImport(true, vz_TextureImport{c.allowOutside});
        ErrorCapture errors;
        ASSERT_TRUE(scene.load(folder.file("two.obj"))) << errors.take();
        // Kept in a string because several checks and their failure messages use the same text.
        const std::string report = errors.take();
        if (*c.report) {
            // The report must begin with the path of the model file, so that a message can be
            // traced to the model as well as to the texture.
            EXPECT_NE(std::string::npos, report.find(folder.file("two.obj") + ": " + c.report)) << report;
            EXPECT_NE(std::string::npos, report.find("ErrorCode 7")) << report;
        } else {
            EXPECT_EQ("", report);
        }
        // With the left picture missing, one textured model (right) and one untextured face set
        // (left) remain; otherwise there are two textured models and no plain face set.
        EXPECT_EQ(c.shown ? 2 : 1, scene.getTexturedModelCount());
        // The untextured faces stay in the node's face set.
        EXPECT_EQ(c.shown ? 0 : 1, scene.getShapeCount());
    }
}

// Calls the path resolver directly, without loading a model. The tree is root/model as the model's
// folder, root/up.png one level above it, and secret.png in an unrelated folder.
TEST(ModelTextures, PathsLeavingTheFolderAreRefusedUnlessAllowed) {
    TempFolder root;
    ::mkdir(root.file("model").c_str(), 0700);
    TempFolder other;
    ASSERT_TRUE(writeImagePNG(other.file("secret.png"), vz_Image(4, 4)));
    ASSERT_TRUE(writeImagePNG(root.file("up.png"), vz_Image(4, 4)));
    // The link lies inside the model's folder by name while its target lies outside, so comparing
    // path text alone would accept it. The resolver has to follow links before it decides.
    ASSERT_EQ(0, ::symlink(other.file("secret.png").c_str(), root.file("model/link.png").c_str()));
    const std::string folder = root.file("model");
    // The folder holds nothing but link.png, so no file named up.png or secret.png there can stand
    // in for a refused path. The last row steps into and out of folders: sub and back, up to root,
    // into model, up again, ending at root/up.png, which is outside.
    const struct {
        const char* name;
        std::string reference;
        bool allowOutside;
        bool found;
    } cases[] = {
        {"dot dot", "../up.png", false, false},
        {"dot dot allowed", "../up.png", true, true},
        {"absolute", other.file("secret.png"), false, false},
        {"absolute allowed", other.file("secret.png"), true, true},
        {"symbolic link out", "link.png", false, false},
        {"symbolic link allowed", "link.png", true, true},
        {"inside through dot dot", "./sub/../../model/../up.png", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string resolved, problem;
        // The same reference gives a different result depending on allowOutside alone. The reason
        // in problem is checked only for refusals.
        EXPECT_EQ(c.found, vz_modeltextures::resolveTexturePath(folder, c.reference, c.allowOutside, resolved, problem))
            << resolved;
        if (!c.found) {
            EXPECT_EQ("Outside The Model's Folder", problem);
        }
    }
}

// A glTF square of two triangles in two primitives: the first with an
// external image, the second with one embedded as a data URI.
std::string gltfWithTwoImages(const std::string& pngBase64) {
    // Positions (4 x vec3), UVs (4 x vec2), indices (6 x ushort) in one buffer.
    const unsigned char bytes[] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 128, 63, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 128, 63, 0, 0, 128, 63, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 128, 63, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 128, 63,  0, 0, 128, 63, 0, 0, 128, 63,  0, 0, 128, 63, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 1, 0, 2, 0,  0, 0, 2, 0, 3, 0};
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    // 48 bytes of positions, 32 of coordinates and 12 of indices make 92, which must equal the
    // buffer's byteLength in the JSON below. As 92 = 30 * 3 + 2, the last group has two bytes and
    // the text ends in one "=".
    const std::size_t n = sizeof bytes;
    for (std::size_t i = 0; i < n; i += 3) {
        const unsigned v = bytes[i] << 16 | (i + 1 < n ? bytes[i + 1] << 8 : 0) | (i + 2 < n ? bytes[i + 2] : 0);
        b64 += kAlphabet[v >> 18 & 63];
        b64 += kAlphabet[v >> 12 & 63];
        b64 += i + 1 < n ? kAlphabet[v >> 6 & 63] : '=';
        b64 += i + 2 < n ? kAlphabet[v & 63] : '=';
    }
    // The views tile the buffer without gaps: 0 + 48, 48 + 32 = 80, 80 + 6 = 86, 86 + 6 = 92. Both
    // primitives share the position and coordinate accessors and differ in indices and material.
    // Any change to the byte table must be carried into these offsets and counts. Base64 text
    // needs no JSON escaping, so it is inserted as it is.
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,"material":0},
                         {"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":3,"material":1}]}],
"materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}},
             {"pbrMetallicRoughness":{"baseColorTexture":{"index":1}}}],
"textures":[{"source":0},{"source":1}],
"images":[{"uri":"outside.png"},{"uri":"data:image/png;base64,)" + pngBase64 + R"("}],
"buffers":[{"byteLength":92,"uri":"data:application/octet-stream;base64,)" + b64 + R"("}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":32},
               {"buffer":0,"byteOffset":80,"byteLength":6},{"buffer":0,"byteOffset":86,"byteLength":6}],
"accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
             {"bufferView":1,"componentType":5126,"count":4,"type":"VEC2"},
             {"bufferView":2,"componentType":5123,"count":3,"type":"SCALAR"},
             {"bufferView":3,"componentType":5123,"count":3,"type":"SCALAR"}]})";
}

// Encodes a whole file's bytes, zero bytes included, because the length comes from the string's
// size and not from a terminator.
std::string base64Of(const std::string& bytes) {
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Where char is signed, a byte such as 137 would read as -119, and its sign bits would
        // spill over the other bytes of the group. The cast keeps it in 0 ... 255.
        const unsigned char a = static_cast<unsigned char>(bytes[i]);
        const unsigned char b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        const unsigned char c = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        // Three bytes form 24 bits, read out as four groups of 6. For a final pair 255, 0 the
        // missing third byte counts as 0: the groups are 63, 48 and 0, giving "/wA", and "=" fills
        // the fourth place.
        const unsigned v = a << 16 | b << 8 | c;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += i + 1 < bytes.size() ? kAlphabet[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// The two pictures differ in size, 64 and 32, so the width tells which one a textured shape
// received.
TEST(ModelTextures, GltfTakesAnExternalAndAnEmbeddedBaseColourTexture) {
    TempFolder folder;
    ASSERT_TRUE(writeImagePNG(folder.file("outside.png"), texturedfiles::checkerboard(64, 64, 8, texturedfiles::kRed, texturedfiles::kWhite)));
    TempFile embedded(".png");
    ASSERT_TRUE(writeImagePNG(embedded.path(), texturedfiles::checkerboard(32, 32, 8, texturedfiles::kBlue, texturedfiles::kYellow)));
    // The second picture is written as a PNG, read back as raw bytes and placed in the JSON, so
    // the scene's folder holds only outside.png as a separate picture.
    folder.write("square.gltf", gltfWithTwoImages(base64Of(embedded.read())));
    vz_ImportedScene scene;
    scene.setTextureImport(true);
    ErrorCapture errors;
    ASSERT_TRUE(scene.load(folder.file("square.gltf"))) << errors.take();
    EXPECT_EQ("", errors.take());
    ASSERT_EQ(2, scene.getTexturedModelCount());
    ASSERT_EQ(2, scene.getImageCount());
    std::vector<int> widths;
    for (int i = 0; i < 2; ++i) widths.push_back(scene.getTexturedShape(i)->getImage()->getWidth());
    // Sorted so that the test does not depend on the order in which the textured models are
    // listed.
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ((std::vector<int>{32, 64}), widths);
    // The 32 x 32 picture has its share of a 64 x 64 buffer: coordinates 0 ... 0.5.
    for (int i = 0; i < 2; ++i) {
        const vz_IFSTexture& t = *scene.getTexturedShape(i);
        float most = 0;
        for (const vz_TexCoord& c : t.getTexCoords()) most = std::max({most, c.x, c.y});
        // Both pictures are square, so one limit serves x and y: 32 / 64 = 0.5 for the small one
        // and 64 / 64 = 1 for the large one.
        EXPECT_FLOAT_EQ(t.getImage()->getWidth() == 32 ? 0.5f : 1.0f, most);
    }

    // From memory only the embedded image is read; the external one is reported.
    const std::string text = gltfWithTwoImages(base64Of(embedded.read()));
    // A model in memory has no folder in which to look up outside.png. The load still succeeds:
    // the triangle with the embedded image is textured and the other is kept as a plain face set.
    // The format is passed by name since there is no file name to take it from.
    vz_ImportedScene fromMemory;
    fromMemory.setTextureImport(true);
    ASSERT_TRUE(fromMemory.loadMemory(text.data(), text.size(), "gltf")) << errors.take();
    EXPECT_NE(std::string::npos, errors.take().find("Texture \"outside.png\" Is A Separate File"));
    EXPECT_EQ(1, fromMemory.getTexturedModelCount());
    EXPECT_EQ(1, fromMemory.getShapeCount());
}

TEST(ModelTextures, ColladaThreeDSAndFbxWrittenByAssimpKeepTheirDiffuseTextures) {
    // The shell returns non-zero when the command is not found; the test is then skipped, not
    // failed.
    if (std::system("command -v assimp >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "the assimp command is not installed (Debian package assimp-utils)";
    }
    TempFolder folder;
    texturedfiles::writeTwoMaterialObj(folder);
    // Debian's assimp 5.2.5 cannot read back its own binary FBX: the text form is used.
    const struct {
        const char* suffix;
        const char* exporter;
    } formats[] = {{"dae", "collada"}, {"3ds", "3ds"}, {"fbx", "fbxa"}};
    for (const auto& format : formats) {
        SCOPED_TRACE(format.suffix);
        const std::string file = folder.file(std::string("two.") + format.suffix);
        // The export runs inside the folder and writes beside two.obj, so relative texture names
        // in the new file still lead to the pictures there.
        ASSERT_EQ(0, std::system(("cd '" + folder.path + "' && assimp export two.obj two." + format.suffix + " -f" +
                                  format.exporter + " >/dev/null 2>&1")
                                     .c_str()));
        vz_ImportedScene scene;
        scene.setTextureImport(true);
        ErrorCapture errors;
        ASSERT_TRUE(scene.load(file)) << errors.take();
        EXPECT_EQ("", errors.take());
        ASSERT_EQ(2, scene.getTexturedModelCount());
        std::vector<int> widths;
        for (int i = 0; i < 2; ++i) widths.push_back(scene.getTexturedShape(i)->getImage()->getWidth());
        std::sort(widths.begin(), widths.end());
        EXPECT_EQ((std::vector<int>{50, 64}), widths);
        // Summed over both shapes, so that a triangle lost or doubled in the conversion shows
        // whichever material it belonged to.
        int faces = 0;
        for (int i = 0; i < 2; ++i) faces += scene.getTexturedShape(i)->getFaceSet().getFaceCount();
        EXPECT_EQ(4, faces);
    }
}

// Covers the shortcut that fills one texture shape and one image owned by the caller, first with a
// single texture and then with two.
TEST(ModelTextures, ImportTexturedModelFileShowsTheTextureOfItsFaces) {
    TempFolder folder;
    ASSERT_TRUE(writeImagePNG(folder.file("one.png"), texturedfiles::checkerboard(100, 40, 10, texturedfiles::kRed, texturedfiles::kWhite)));
    folder.write("one.mtl", "newmtl m\nKd 1 1 1\nmap_Kd one.png\n");
    // One triangle whose corners pair position and coordinate by 1-based index; the third has the
    // coordinate (1, 1) that is looked for below.
    folder.write("one.obj", "mtllib one.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nusemtl m\nf 1/1 2/2 3/3\n");
    vz_IFSTexture texture;
    vz_Image image;
    ErrorCapture errors;
    ASSERT_TRUE(importTexturedModelFile(folder.file("one.obj"), texture, image)) << errors.take();
    EXPECT_EQ("", errors.take());
    // The shape points at the caller's image and not at a copy, so the image has to exist for as
    // long as the shape uses it.
    EXPECT_EQ(&image, texture.getImage());
    // The width stays that of the picture, 100, although the coordinates are scaled to a buffer
    // 128 wide.
    EXPECT_EQ(100, image.getWidth());
    ASSERT_EQ(1, texture.getFaceSet().getFaceCount());
    ASSERT_TRUE(texture.hasCoordPerVertex());
    // (1, 1) of the picture is (100 / 128, 40 / 64) of its buffer.
    bool corner = false;
    // The vertex order is not assumed: one coordinate close to (0.78125, 0.625) is enough.
    for (const vz_TexCoord& t : texture.getTexCoords()) {
        corner = corner || (std::abs(t.x - 100.0f / 128) < 1e-6f && std::abs(t.y - 40.0f / 64) < 1e-6f);
    }
    EXPECT_TRUE(corner);

    // Two textures: the first is shown and the other reported.
    TempFolder two;
    texturedfiles::writeTwoMaterialObj(two);
    vz_IFSTexture both;
    vz_Image shown;
    ASSERT_TRUE(importTexturedModelFile(two.file("two.obj"), both, shown));
    EXPECT_NE(std::string::npos, errors.take().find("2 Textures: Only The First Is Shown"));
    // 64 is the width of the left picture, the first material's. The faces of the second material
    // are kept too, so the single face set has all four triangles.
    EXPECT_EQ(64, shown.getWidth());
    EXPECT_EQ(4, both.getFaceSet().getFaceCount());
}

}  // namespace
