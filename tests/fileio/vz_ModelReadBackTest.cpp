// SPDX-License-Identifier: MIT
// Exported files read back by independent readers: admesh for STL, ezdxf for
// DXF, the Coin VRML97 parser for VRML (when the test is built with Coin) and
// a small parser of our own for MQO, which has no packaged reader. A reader
// that is not installed skips its test with the package to install.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/ModelFileTestSupport.h"
#include <vz/fileio/vz_ModelWriters.h>
#include <vz/material/vz_Material.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Sphere.h>
#include "support/TempFile.h"

#ifdef VZ_HAVE_COIN
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPath.h>
#include <Inventor/VRMLnodes/SoVRMLAppearance.h>
#include <Inventor/VRMLnodes/SoVRMLCoordinate.h>
#include <Inventor/VRMLnodes/SoVRMLCoordinateInterpolator.h>
#include <Inventor/VRMLnodes/SoVRMLIndexedFaceSet.h>
#include <Inventor/VRMLnodes/SoVRMLMaterial.h>
#include <Inventor/VRMLnodes/SoVRMLShape.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/nodes/SoSeparator.h>
#endif

namespace {

// Written coordinates keep six decimals (four in MQO); stored positions are
// floats.
constexpr double kSixDecimals = 1e-5;
// Rounding to four decimals moves a coordinate by at most 0.00005, so 0.001 leaves ample room for
// that and for the float storage.
constexpr double kFourDecimals = 1e-3;

// The mesh comes from a factory, so each test that walks the samples builds its own copy and owns
// it through the unique_ptr; nothing done to a mesh in one test reaches another.
struct Sample {
    const char* name;
    std::function<std::unique_ptr<vz_IndexFaceSet>()> make;
    // Read by the admesh test alone, to decide whether edges without a neighbour count as an
    // error.
    bool closed;  // every edge shared by two faces
};

// A tetrahedron with its faces counter-clockwise from outside and per-face
// materials from a two-entry palette.
std::unique_ptr<vz_IndexFaceSet> makeTetrahedron() {
    auto s = std::make_unique<vz_IndexFaceSet>();
    const std::vector<vz_Vector> points{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    // Corner numbers are one-based here: they run from 1 to 4 for four points. Face {1, 3, 2} goes
    // (0,0,0), (0,2,0), (2,0,0), whose normal points to -z, away from the fourth point at (0,0,2).
    const std::vector<std::vector<int>> faces{{1, 3, 2}, {1, 2, 4}, {1, 4, 3}, {2, 3, 4}};
    // One palette entry per face, zero-based: the two entries pushed below answer to 0 and 1.
    const std::vector<int> materials{0, 1, 1, 0};
    EXPECT_TRUE(s->buildFromLists(&points, &faces, &materials, false));
    vz_Material red;
    red.setDiffuse(0.8, 0.1, 0.1);
    s->pushPalette(red);
    s->pushPalette(vz_Material());
    return s;
}

// Every sample runs through the STL, DXF, VRML and MQO tests, so a new one has to fit them all:
// faces of three or four corners, with the same corner count throughout the mesh because
// trianglesOf relies on it.
const Sample kSamples[] = {
    {"box of quadrilaterals", [] { return std::make_unique<vz_Block>(2.0, 3.0, 4.0); }, true},
    {"sphere of triangles", [] { return std::make_unique<vz_Sphere>(3, 5.0); }, true},
    {"hand-built tetrahedron", makeTetrahedron, true},
    {"hand-built open square",
     [] {
         auto s = std::make_unique<vz_IndexFaceSet>();
         buildSquare(*s);
         return s;
     },
     false},
};

// A polygon of n corners splits into n - 2 triangles. The corner count is taken once for the whole
// mesh, so a box of six quadrilaterals gives 6 * (4 - 2) = 12.
int trianglesOf(const vz_IndexFaceSet& s) {
    return s.getFaceCount() * (s.getCornerCount() - 2);
}

// The status stays -1 when the pipe cannot be opened or the command is ended by a signal, so a
// caller comparing with 0 sees those cases as failures too.
struct CommandResult {
    int status = -1;  // exit code, -1 when it did not exit normally
    std::string output;
};

// Runs a shell command, collecting standard output and standard error.
CommandResult run(const std::string& command) {
    CommandResult result;
    // The redirection is appended to the end of the command, which puts error messages into the
    // output that the assertions print. In haveCommand it follows ">/dev/null", so both streams
    // are discarded there.
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    // The loop above has read up to end of file, so the command is not cut off while still
    // writing. The value from pclose is a wait status, not an exit code, and has to be unpacked
    // with the macros below.
    const int status = ::pclose(pipe);
    if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

bool haveCommand(const std::string& name) {
    // "command -v" is answered by the shell itself and exits with 0 when the name can be run, so
    // the tool is not started just to find out whether it exists.
    return run("command -v " + name + " >/dev/null").status == 0;
}

// The newline that ends the text adds no empty line, but blank lines inside it are kept:
// "a\n\nb\n" gives "a", "" and "b". parseMQO depends on both, for its blank third line and for its
// check that nothing follows "Eof".
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// --- STL through admesh -----------------------------------------------------------

// The two numbers (original, final) after the colon of an admesh result line.
bool admeshValues(const std::string& report, const std::string& label, double& original,
                  double& final) {
    for (const std::string& line : linesOf(report)) {
        // The label has to open the line, and the first such line decides the result, even if its
        // numbers turn out to be unreadable.
        if (line.compare(0, label.size(), label) != 0) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) return false;
        std::istringstream values(line.substr(colon + 1));
        // True needs both numbers: after the colon "12 12" succeeds, while a lone "12" sets
        // original and still returns false.
        return static_cast<bool>(values >> original >> final);
    }
    return false;
}

// The ASSERT checks leave the whole test at the first failure, so later samples are then not
// tried; the EXPECT checks let the loop go on. Asserts are used where the following lines could
// not work without the result.
TEST(ModelReadBack, AdmeshReadsTheSTLAsTheMeshItWas) {
    if (!haveCommand("admesh")) GTEST_SKIP() << "admesh not installed (Debian package admesh)";
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.name);
        const std::unique_ptr<vz_IndexFaceSet> s = sample.make();
        TempFile file(".stl");
        ASSERT_TRUE(vz_STLOut(s.get()).write(file.path()));
        // Checks only: without repairs admesh adds no facets to close an open
        // mesh, so the counts below are those of the file itself.
        const CommandResult r =
            run("admesh --exact --normal-directions --normal-values '" + file.path() + "'");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("File type          : ASCII STL file"), std::string::npos)
            << r.output;

        double original = 0, final = 0;
        ASSERT_TRUE(admeshValues(r.output, "Number of facets", original, final)) << r.output;
        // The STL holds triangles, so quadrilaterals must arrive split in two. Equal original and
        // final counts also show that admesh dropped no facet as it read the file.
        EXPECT_EQ(original, trianglesOf(*s));
        EXPECT_EQ(final, trianglesOf(*s));
        // admesh recomputes every normal from the corners: the ones written
        // must agree, and no facet may run against its neighbours.
        for (const char* label : {"Normals fixed", "Facets reversed", "Backwards edges",
                                  "Degenerate facets"}) {
            // Unlike admeshValues, this finds the label anywhere in the report, not just at the
            // start of a line, and reads the single number after the next colon.
            const std::size_t at = r.output.find(label);
            ASSERT_NE(at, std::string::npos) << label;
            const std::size_t colon = r.output.find(':', at);
            double count = -1;
            std::istringstream(r.output.substr(colon + 1)) >> count;
            EXPECT_EQ(count, 0) << label;
        }
        // An open mesh has border edges with no neighbouring facet, so disconnected facets are
        // expected there and the check is made for closed samples alone.
        if (sample.closed) {
            ASSERT_TRUE(admeshValues(r.output, "Total disconnected facets", original, final));
            EXPECT_EQ(original, 0);
        }
    }
}

TEST(ModelReadBack, AdmeshMeasuresTheBoxVolume) {
    if (!haveCommand("admesh")) GTEST_SKIP() << "admesh not installed (Debian package admesh)";
    vz_Block box(2.0, 3.0, 4.0);
    TempFile file(".stl");
    ASSERT_TRUE(vz_STLOut(&box).write(file.path()));
    const CommandResult r = run("admesh '" + file.path() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::size_t at = r.output.find("Volume   :");
    ASSERT_NE(at, std::string::npos) << r.output;
    double volume = 0;
    // The label "Volume   :" is ten characters long, so at + 10 is the first position after its
    // colon. The expected value is 2 * 3 * 4 = 24.
    std::istringstream(r.output.substr(at + 10)) >> volume;
    EXPECT_NEAR(volume, 24.0, 1e-4);  // positive: the facets face outward
}

// --- DXF through ezdxf ------------------------------------------------------------

// For every file named: a line "file", the audit's error count, then one line
// per 3DFACE with its layer and its four corners (a missing fourth corner as
// the third). One interpreter reads all files: starting it is the slow part.
const char* const kEzdxfScript = R"(import sys, ezdxf
for path in sys.argv[1:]:
    print("file")
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("errors", len(auditor.errors))
    for e in auditor.errors:
        print("error", e.message)
    for face in doc.modelspace().query("3DFACE"):
        corners = [face.dxf.get(n) for n in ("vtx0", "vtx1", "vtx2", "vtx3")]
        if corners[3] is None:
            corners[3] = corners[2]
        print("face", face.dxf.layer, " ".join("%r %r %r" % tuple(c) for c in corners))
)";

// The Debian interpreter carries python3-ezdxf even where another python3
// comes first on the PATH.
std::string pythonWithEzdxf() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        // Importing the module is the real test: an interpreter may well exist and still lack
        // ezdxf. The first one that succeeds is returned in the form in which it was started.
        if (run(std::string(python) + " -c 'import ezdxf'").status == 0) return python;
    }
    // An empty name tells the caller to skip its test.
    return "";
}

// Keeps a mesh together with the file written from it until the single interpreter run is over and
// its report has been compared. The file is held by pointer, so moving the struct into the vector
// leaves the TempFile object itself in place.
struct DxfExport {
    std::string name;
    std::unique_ptr<vz_IndexFaceSet> faceSet;
    std::unique_ptr<TempFile> file;
};

TEST(ModelReadBack, EzdxfAuditsTheDXFAndFindsEveryFace) {
    const std::string python = pythonWithEzdxf();
    if (python.empty()) GTEST_SKIP() << "ezdxf not installed (Debian package python3-ezdxf)";
    TempFile script(".py");
    writeFile(script.path(), kEzdxfScript);
    std::vector<DxfExport> exports;
    std::string command = python + " '" + script.path() + "'";
    for (const Sample& sample : kSamples) {
        // Both settings of the flag are tried on each sample, and the same faces are expected from
        // either: four samples make eight files.
        for (bool triangles : {false, true}) {
            DxfExport e{std::string(sample.name) + (triangles ? ", triangle flag" : ""),
                        sample.make(), std::make_unique<TempFile>(".dxf")};
            ASSERT_TRUE(vz_DXFOut(e.faceSet.get()).write(e.file->path(), triangles));
            // Paths go on the command line in the order in which the exports are stored, which is
            // what later ties report i to exports[i]. The path must be taken before the move
            // below, which leaves e.file null.
            command += " '" + e.file->path() + "'";
            exports.push_back(std::move(e));
        }
    }
    const CommandResult r = run(command);
    ASSERT_EQ(r.status, 0) << r.output;

    // The report split per file: its error line and its face lines.
    std::vector<std::vector<std::string>> reports;
    // Each "file" line opens a new report. Lines ahead of the first one, such as interpreter
    // warnings on standard error, belong to no file and are dropped.
    for (const std::string& line : linesOf(r.output)) {
        if (line == "file") {
            reports.emplace_back();
        } else if (!reports.empty()) {
            reports.back().push_back(line);
        }
    }
    // Equal sizes are required before the loop below uses one index for both vectors.
    ASSERT_EQ(reports.size(), exports.size()) << r.output;
    for (std::size_t i = 0; i < exports.size(); ++i) {
        SCOPED_TRACE(exports[i].name);
        const vz_IndexFaceSet& s = *exports[i].faceSet;
        const std::vector<std::string>& report = reports[i];
        ASSERT_FALSE(report.empty());
        // The script prints the error count straight after "file", so it is the first line of each
        // report.
        EXPECT_EQ(report[0], "errors 0") << r.output;
        std::vector<std::string> faces;
        for (const std::string& line : report) {
            // The prefix "face " is five characters; what remains is the layer followed by twelve
            // numbers. The space matters little for "error" lines, which already differ in the
            // first letter.
            if (line.compare(0, 5, "face ") == 0) faces.push_back(line.substr(5));
        }
        ASSERT_EQ(static_cast<int>(faces.size()), s.getFaceCount()) << r.output;
        for (int f = 0; f < s.getFaceCount(); ++f) {
            const std::string& face = faces[static_cast<std::size_t>(f)];
            std::vector<int> corners = s.getFaceVertices(f);
            // Repeats the third corner of a triangle, as the script does for a missing fourth one:
            // {a, b, c} becomes {a, b, c, c}, and both sides then have four corners to compare.
            if (corners.size() == 3) corners.push_back(corners[2]);
            std::istringstream in(face);
            std::string layer;
            in >> layer;
            EXPECT_EQ(layer, "layer1");
            for (int v : corners) {
                vz_Vector read;
                // The same stream runs on through all corners, so the comparison also fixes their
                // order and starting corner, not just the set of points.
                ASSERT_TRUE(in >> read.x >> read.y >> read.z) << face;
                const vz_Vector p = s.getVertexPosition(v);
                EXPECT_NEAR(read.x, p.x, kSixDecimals);
                EXPECT_NEAR(read.y, p.y, kSixDecimals);
                EXPECT_NEAR(read.z, p.z, kSixDecimals);
            }
        }
    }
}

// --- VRML through Coin ------------------------------------------------------------

#ifdef VZ_HAVE_COIN

// Coin keeps process-wide state from SoDB::init until SoDB::finish, which
// must run once, after the last test that reads a file.
class CoinShutdown : public ::testing::Environment {
public:
    // GoogleTest owns the object registered below and calls this after all tests have run. The
    // check covers runs in which no Coin test was selected and SoDB::init was therefore not
    // called.
    void TearDown() override {
        if (SoDB::isInitialized()) SoDB::finish();
    }
};
::testing::Environment* const kCoinShutdown =
    ::testing::AddGlobalTestEnvironment(new CoinShutdown);

// Coin hands back the pointer given at registration, here the caller's error string, and each read
// error adds one line to it.
void collectReadError(const SoError* error, void* data) {
    static_cast<std::string*>(data)->append(error->getDebugString().getString()).append("\n");
}

// Parses a VRML file with Coin; null (and the reasons in errors) when it
// does not read cleanly.
SoSeparator* readVRML(const std::string& path, std::string& errors) {
    // Runs for every file; once Coin is initialized, further calls do nothing.
    SoDB::init();
    SoReadError::setHandlerCallback(collectReadError, &errors);
    SoInput in;
    if (!in.openFile(path.c_str())) return nullptr;
    // Reading goes on after this, but the added text makes the tests fail, since they expect an
    // empty error string.
    if (!in.isFileVRML2()) errors += "not taken as VRML 2.0\n";
    SoSeparator* root = SoDB::readAll(&in);
    SoReadError::setHandlerCallback(nullptr, nullptr);
    // Coin nodes are reference counted and start at zero. Without this reference, the first action
    // applied to the scene could delete it when releasing its own. The caller has to give the
    // reference back, which RootRef does.
    if (root) root->ref();
    return root;
}

// Takes over the reference made by readVRML and releases it on leaving the test, also when a
// failed ASSERT returns early. A null root is allowed, for files that could not be read.
struct RootRef {
    SoSeparator* root;
    ~RootRef() {
        if (root) root->unref();
    }
};

SoVRMLShape* firstShape(SoSeparator* root) {
    SoSearchAction search;
    search.setType(SoVRMLShape::getClassTypeId());
    // Also searches children that a normal traversal would pass over, such as the inactive ones of
    // a switch.
    search.setSearchingAll(TRUE);
    search.apply(root);
    // The path belongs to the search action and goes away with it, while the shape belongs to the
    // scene, so the result is valid as long as root is held. The cast relies on the type set
    // above.
    return search.getPath() ? static_cast<SoVRMLShape*>(search.getPath()->getTail()) : nullptr;
}

TEST(ModelReadBack, CoinParsesTheVRMLFaceSet) {
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.name);
        const std::unique_ptr<vz_IndexFaceSet> s = sample.make();
        TempFile file(".wrl");
        ASSERT_TRUE(vz_VRMLOut(s.get()).write(file.path(), nullptr, false));
        std::string errors;
        RootRef scene{readVRML(file.path(), errors)};
        ASSERT_NE(scene.root, nullptr) << errors;
        EXPECT_EQ(errors, "");

        SoVRMLShape* shape = firstShape(scene.root);
        ASSERT_NE(shape, nullptr);
        // No material was handed to the writer, so the shape must come without an appearance node.
        EXPECT_EQ(shape->appearance.getValue(), nullptr);
        SoNode* geometry = shape->geometry.getValue();
        ASSERT_NE(geometry, nullptr);
        // The node type is confirmed before the static_cast, which checks nothing itself.
        ASSERT_TRUE(geometry->isOfType(SoVRMLIndexedFaceSet::getClassTypeId()));
        auto* faceSet = static_cast<SoVRMLIndexedFaceSet*>(geometry);
        SoNode* coord = faceSet->coord.getValue();
        ASSERT_NE(coord, nullptr);
        ASSERT_TRUE(coord->isOfType(SoVRMLCoordinate::getClassTypeId()));
        const SoMFVec3f& points = static_cast<SoVRMLCoordinate*>(coord)->point;

        ASSERT_EQ(points.getNum(), s->getVertexCount());
        for (int v = 0; v < s->getVertexCount(); ++v) {
            const vz_Vector p = s->getVertexPosition(v);
            EXPECT_NEAR(points[v][0], p.x, kSixDecimals);
            EXPECT_NEAR(points[v][1], p.y, kSixDecimals);
            EXPECT_NEAR(points[v][2], p.z, kSixDecimals);
        }
        // Builds the index list as VRML stores it, with -1 closing every face, the last one
        // included. The tetrahedron gives 4 * (3 + 1) = 16 entries.
        std::vector<int> expected;
        for (int f = 0; f < s->getFaceCount(); ++f) {
            for (int v : s->getFaceVertices(f)) expected.push_back(v);
            expected.push_back(-1);
        }
        const SoMFInt32& indices = faceSet->coordIndex;
        ASSERT_EQ(indices.getNum(), static_cast<int>(expected.size()));
        for (int i = 0; i < indices.getNum(); ++i) {
            EXPECT_EQ(indices[i], expected[static_cast<std::size_t>(i)]) << "index " << i;
        }
    }
}

TEST(ModelReadBack, CoinParsesTheMaterialAndTheAnimation) {
    vz_IndexFaceSet s;
    buildSquare(s);
    vz_Material m;
    m.setDiffuse(0.5, 0.25, 1.0);
    m.setShininess(32.0);
    std::vector<vz_Vector> keyPositions;
    // Positions are laid out key by key: all vertices for key 0, then all for key 1, where the
    // square is raised by 1 in z.
    for (double k : {0.0, 1.0}) {
        for (int v = 0; v < s.getVertexCount(); ++v) {
            keyPositions.push_back(s.getVertexPosition(v) + vz_Vector(0, 0, k));
        }
    }
    TempFile file(".wrl");
    ASSERT_TRUE(vz_VRMLOut(&s).write(file.path(), {0.0, 1.0}, keyPositions, &m, false));
    std::string errors;
    RootRef scene{readVRML(file.path(), errors)};
    ASSERT_NE(scene.root, nullptr) << errors;
    EXPECT_EQ(errors, "");

    SoVRMLShape* shape = firstShape(scene.root);
    ASSERT_NE(shape, nullptr);
    auto* appearance = static_cast<SoVRMLAppearance*>(shape->appearance.getValue());
    ASSERT_NE(appearance, nullptr);
    auto* material = static_cast<SoVRMLMaterial*>(appearance->material.getValue());
    ASSERT_NE(material, nullptr);
    // The three diffuse components differ, so green read as 0.25 would not survive a swap of
    // channels.
    EXPECT_NEAR(material->diffuseColor.getValue()[1], 0.25, kSixDecimals);
    // VRML keeps shininess between 0 and 1; the 32 set above must come back as 32 / 128 = 0.25.
    EXPECT_NEAR(material->shininess.getValue(), 0.25, kSixDecimals);

    // The lookup goes by node name across all that Coin has loaded, not through the scene root, so
    // the scene must still be held at this point.
    SoNode* node = SoNode::getByName("CI");
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->isOfType(SoVRMLCoordinateInterpolator::getClassTypeId()));
    auto* interpolator = static_cast<SoVRMLCoordinateInterpolator*>(node);
    EXPECT_EQ(interpolator->key.getNum(), 2);
    EXPECT_EQ(interpolator->keyValue.getNum(), 2 * s.getVertexCount());
    // With four vertices per key, index 7 is the last vertex of key 1, and its z carries the raise
    // of 1.
    EXPECT_NEAR(interpolator->keyValue[7][2], 1.0, kSixDecimals);
}

#else

// Keeps the test name in builds without Coin, so the gap is reported as a skip instead of going
// unnoticed.
TEST(ModelReadBack, CoinParsesTheVRMLFaceSet) {
    GTEST_SKIP() << "built without Coin (Debian package libcoin-dev): VRML is not read back";
}

#endif

// --- MQO through a parser of our own -------------------------------------------------

struct MQOModel {
    std::vector<std::string> materials;
    std::vector<vz_Vector> vertices;
    std::vector<std::vector<int>> faces;  // corners as written
    // Runs parallel to faces: entry f is the number from M(...) of face f.
    std::vector<int> faceMaterials;
    // Empty means the text was accepted. After a failure the other fields hold whatever had been
    // read up to that line.
    std::string error;
};

// Reads the chunk structure of a Metasequoia text document: a header,
// an optional Material chunk, one Object with vertex and face chunks, "Eof".
MQOModel parseMQO(const std::string& text) {
    MQOModel model;
    const std::vector<std::string> lines = linesOf(text);
    std::size_t i = 0;
    // Reads i at the moment of the call, so the message names the line being parsed, counted from
    // 1. It returns a copy of the model, which lets each check leave with a single return.
    auto fail = [&](const std::string& why) {
        model.error = why + " at line " + std::to_string(i + 1);
        return model;
    };
    auto trimmed = [](std::string s) {
        const std::size_t first = s.find_first_not_of('\t');
        return first == std::string::npos ? std::string() : s.substr(first);
    };
    // The count of a "name N {" chunk header.
    auto chunk = [&](const std::string& name, int& count) {
        // Reads lines[i] unchecked, so callers test i against the size first. The line "\tvertex 4
        // {" gives the word "vertex", a count of 4 and the brace.
        std::istringstream in(trimmed(lines[i]));
        std::string word, brace;
        return static_cast<bool>(in >> word >> count >> brace) && word == name &&
               brace == "{" && count >= 0;
    };
    if (lines.size() < 3 || lines[0] != "Metasequoia Document" ||
        lines[1] != "Format Text Ver 1.0" || !lines[2].empty()) {
        return fail("bad header");
    }
    i = 3;
    int count = 0;
    // Without this chunk, i stays at 3 and materials stays empty, and the object is looked for on
    // the same line.
    if (i < lines.size() && lines[i].compare(0, 9, "Material ") == 0) {
        if (!chunk("Material", count)) return fail("bad Material chunk");
        for (int m = 0; m < count; ++m) {
            if (++i >= lines.size() || lines[i].compare(0, 2, "\t\"") != 0) {
                return fail("bad material");
            }
            // Drops the leading tab but keeps the opening quote, which the test includes in its
            // comparison.
            model.materials.push_back(lines[i].substr(1));
        }
        if (++i >= lines.size() || lines[i] != "}") return fail("unclosed Material chunk");
        // Moves on to the object line, because the check below looks at the current line without
        // advancing. From there on, each step advances first and then tests for the end of the
        // text.
        ++i;
    }
    if (i >= lines.size() || lines[i] != "Object \"obj1\" {") return fail("no object");
    // The tab is tested separately because chunk strips leading tabs and would accept the header
    // at any depth.
    if (++i >= lines.size() || lines[i].compare(0, 1, "\t") != 0 || !chunk("vertex", count)) {
        return fail("bad vertex chunk");
    }
    for (int v = 0; v < count; ++v) {
        if (++i >= lines.size() || lines[i].compare(0, 2, "\t\t") != 0) return fail("bad vertex");
        std::istringstream in(lines[i]);
        vz_Vector p;
        std::string rest;
        // A further token after the three coordinates makes the line invalid: "1 2 3 4" is
        // refused.
        if (!(in >> p.x >> p.y >> p.z) || (in >> rest)) return fail("bad vertex");
        model.vertices.push_back(p);
    }
    if (++i >= lines.size() || lines[i] != "\t}") return fail("unclosed vertex chunk");
    if (++i >= lines.size() || !chunk("face", count)) return fail("bad face chunk");
    for (int f = 0; f < count; ++f) {
        if (++i >= lines.size() || lines[i].compare(0, 2, "\t\t") != 0) return fail("bad face");
        int corners = 0, material = 0;
        char open = 0, close = 0;
        std::istringstream in(lines[i]);
        std::string tag;
        if (!(in >> corners) || corners < 3 || corners > 4) return fail("bad corner count");
        in >> std::ws;
        // get() does not skip blanks, hence the std::ws before it.
        if (in.get() != 'V' || !(in >> open) || open != '(') return fail("bad V(...)");
        std::vector<int> face(static_cast<std::size_t>(corners));
        // Reads exactly as many corners as announced. "3 V(2 1)" fails here when the third read
        // meets the parenthesis, and a surplus corner fails at the closing check below.
        for (int& c : face) {
            if (!(in >> c)) return fail("bad corner");
        }
        if (!(in >> close) || close != ')') return fail("bad V(...)");
        in >> std::ws;
        // Negative numbers pass, as -1 stands for a face without a material. Text after M(...) is
        // not examined.
        if (in.get() != 'M' || !(in >> open >> material >> close) || open != '(' ||
            close != ')') {
            return fail("bad M(...)");
        }
        model.faces.push_back(face);
        model.faceMaterials.push_back(material);
    }
    if (++i >= lines.size() || lines[i] != "\t}") return fail("unclosed face chunk");
    if (++i >= lines.size() || lines[i] != "}") return fail("unclosed object");
    if (++i >= lines.size() || lines[i] != "Eof") return fail("no Eof");
    // i now has to be one past the last line; a newline after "Eof" does not count as a line.
    if (++i != lines.size()) return fail("text after Eof");
    return model;
}

TEST(ModelReadBack, OwnParserReadsTheMQOBack) {
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.name);
        const std::unique_ptr<vz_IndexFaceSet> s = sample.make();
        TempFile file(".mqo");
        ASSERT_TRUE(vz_MQOOut(s.get()).write(file.path()));
        const MQOModel model = parseMQO(file.read());
        ASSERT_EQ(model.error, "") << file.read();

        ASSERT_EQ(static_cast<int>(model.materials.size()), s->getPaletteSize());
        for (std::size_t m = 0; m < model.materials.size(); ++m) {
            // The compared length is five characters for the quote and "mate", two for the closing
            // quote and the blank, plus the digits: 7 + 1 = 8 for "mate0". The rest of the
            // material line is not checked.
            EXPECT_EQ(model.materials[m].compare(0, 7 + std::to_string(m).size(),
                                                 "\"mate" + std::to_string(m) + "\" "),
                      0)
                << model.materials[m];
        }
        ASSERT_EQ(static_cast<int>(model.vertices.size()), s->getVertexCount());
        for (int v = 0; v < s->getVertexCount(); ++v) {
            const vz_Vector p = s->getVertexPosition(v);
            const vz_Vector& read = model.vertices[static_cast<std::size_t>(v)];
            EXPECT_NEAR(read.x, p.x, kFourDecimals);
            EXPECT_NEAR(read.y, p.y, kFourDecimals);
            EXPECT_NEAR(read.z, p.z, kFourDecimals);
        }
        ASSERT_EQ(static_cast<int>(model.faces.size()), s->getFaceCount());
        for (int f = 0; f < s->getFaceCount(); ++f) {
            std::vector<int> corners = model.faces[static_cast<std::size_t>(f)];
            // Faces are expected in the file with the opposite winding: {2, 1, 0} is reversed to
            // {0, 1, 2} before comparing. A rotated corner order would not pass.
            std::reverse(corners.begin(), corners.end());
            EXPECT_EQ(corners, s->getFaceVertices(f)) << "face " << f;
            // With an empty palette the file must give -1 for each face, whatever the mesh would
            // report as its material.
            EXPECT_EQ(model.faceMaterials[static_cast<std::size_t>(f)],
                      s->getPaletteSize() > 0 ? s->getFaceMaterialID(f) : -1);
        }
    }
}

TEST(ModelReadBack, OwnParserRefusesABrokenMQO) {
    vz_IndexFaceSet s;
    buildSquare(s);
    TempFile file(".mqo");
    ASSERT_TRUE(vz_MQOOut(&s).write(file.path()));
    std::string text = file.read();
    // The untouched text has to parse first, so that the refusal below can be put down to the edit
    // alone.
    ASSERT_EQ(parseMQO(text).error, "");
    // Takes one corner out of a face that still announces three; the replaced text is ten
    // characters long. If the writer stopped producing this face text, find would return npos and
    // replace would throw, failing the test.
    text.replace(text.find("3 V(2 1 0)"), 10, "3 V(2 1)");
    EXPECT_NE(parseMQO(text).error, "");
}

}  // namespace
