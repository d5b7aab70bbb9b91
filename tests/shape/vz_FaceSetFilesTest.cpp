// SPDX-License-Identifier: MIT
// The shapes link without the file module: until its operations are
// installed, every export of the face set reports so instead of failing
// silently.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_FaceSetFiles.h>
#include <vz/shape/vz_ParserData.h>
#include "support/ErrorCapture.h"
#include "support/TempFile.h"

namespace {

// One row of the export table: the method name that the expected error report must carry, and a
// captureless call that forwards to that export with fixed arguments, so that one loop can check
// them all.
struct ExportCase {
    const char* method;
    bool (*run)(vz_ParserData& s, const std::string& fileName);
};

const ExportCase kExports[] = {
    {"exportVRML", [](vz_ParserData& s, const std::string& f) { return s.exportVRML(f, nullptr, true); }},
    {"exportVRML",
     [](vz_ParserData& s, const std::string& f) {
         return s.exportVRML(f, std::vector<double>{0.0}, std::vector<vz_Vector>{}, nullptr, false);
     }},
    {"exportSTL", [](vz_ParserData& s, const std::string& f) { return s.exportSTL(f); }},
    {"exportDXF", [](vz_ParserData& s, const std::string& f) { return s.exportDXF(f, true); }},
    {"exportMQO",
     [](vz_ParserData& s, const std::string& f) {
         // The static_cast is unchecked, so a row may be run only on an object that really is a
         // vz_IndexFaceSet, as the vz_Block below is.
         return static_cast<vz_IndexFaceSet&>(s).exportMQO(f);
     }},
};

}  // namespace

TEST(FaceSetFiles, ExportBeforeTheFileOperationsAreInstalledReportsAndWritesNothing) {
    // With a writer installed the exports would take another path, so the test stops here instead
    // of failing row by row.
    ASSERT_EQ(vz_faceSetFileOps().writeSTL, nullptr) << "this program does not link fileio";
    vz_Block block(2.0, 2.0, 2.0);
    for (const ExportCase& c : kExports) {
        TempFile file;
        ErrorCapture errors;
        EXPECT_FALSE(c.run(block, file.path())) << c.method;
        EXPECT_EQ(errors.take(), ErrorCapture::report("vz_IndexFaceSet", c.method, 1,
                                                      "Model File Operations Not Installed."))
            << c.method;
        EXPECT_EQ(file.read(), "") << c.method;
    }
}

TEST(FaceSetFiles, AnInstalledWriterIsCalledWithTheFaceSet) {
    // A lambda without captures converts to a plain function pointer; statics let it record what
    // it received.
    static const vz_IndexFaceSet* seen = nullptr;
    static std::string seenName;
    vz_FaceSetFileOps& ops = vz_faceSetFileOps();
    // The table is shared by the whole program, so it is restored at the end; otherwise the test
    // above would fail if it ran later.
    const vz_FaceSetFileOps saved = ops;
    ops.writeSTL = [](const vz_IndexFaceSet& s, const std::string& f) {
        seen = &s;
        seenName = f;
        return true;
    };
    vz_Block block(1.0, 1.0, 1.0);
    EXPECT_TRUE(static_cast<vz_ParserData&>(block).exportSTL("cube.stl"));
    EXPECT_EQ(seen, &block);
    EXPECT_EQ(seenName, "cube.stl");
    ops = saved;
}
