// SPDX-License-Identifier: MIT
// The face set's export operations hand the face set itself to the writers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/ModelFileTestSupport.h"
#include <vz/fileio/vz_ModelWriters.h>
#include <vz/material/vz_Material.h>
#include <vz/shape/vz_Block.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_ParserData.h>
#include "support/ErrorCapture.h"
#include "support/TempFile.h"

namespace {

// Each export is run by two routes on the same mesh, through the face set's own operation and
// through the writer class directly, and the two files must be equal. A table pairs the routes, so
// a format added there is covered by both tests. The second test takes the face set's route alone
// and checks that a failed write returns false and names the file.
struct ExportCase {
    const char* name;
    bool (*viaFaceSet)(vz_IndexFaceSet& s, const std::string& fileName);
    bool (*viaWriter)(const vz_IndexFaceSet& s, const std::string& fileName);
};

vz_Material amber() {
    vz_Material m;
    m.setDiffuse(0.9, 0.6, 0.1);
    return m;
}

// Times and positions go together by index: the second key is (1,2,3) at time 1.
const std::vector<double> kTimes{0.0, 1.0};
const std::vector<vz_Vector> kKeyPositions{{0, 0, 0}, {1, 2, 3}};

// The operations are called through the mesh interface where they are its
// slots, as a file-format-neutral caller would.
const ExportCase kExports[] = {
    {"VRML",
     [](vz_IndexFaceSet& s, const std::string& f) {
         // The table holds plain function pointers, so its lambdas cannot capture; the material is
         // made inside the call and outlives the write that gets its address.
         const vz_Material m = amber();
         return static_cast<vz_ParserData&>(s).exportVRML(f, &m, true);
     },
     [](const vz_IndexFaceSet& s, const std::string& f) {
         const vz_Material m = amber();
         return vz_VRMLOut(&s).write(f, &m, true);
     }},
    {"animated VRML",
     [](vz_IndexFaceSet& s, const std::string& f) {
         return static_cast<vz_ParserData&>(s).exportVRML(f, kTimes, kKeyPositions, nullptr,
                                                          false);
     },
     [](const vz_IndexFaceSet& s, const std::string& f) {
         return vz_VRMLOut(&s).write(f, kTimes, kKeyPositions, nullptr, false);
     }},
    {"STL",
     [](vz_IndexFaceSet& s, const std::string& f) {
         return static_cast<vz_ParserData&>(s).exportSTL(f);
     },
     [](const vz_IndexFaceSet& s, const std::string& f) { return vz_STLOut(&s).write(f); }},
    {"DXF",
     [](vz_IndexFaceSet& s, const std::string& f) {
         return static_cast<vz_ParserData&>(s).exportDXF(f, false);
     },
     [](const vz_IndexFaceSet& s, const std::string& f) {
         return vz_DXFOut(&s).write(f, false);
     }},
    {"DXF of triangles",
     [](vz_IndexFaceSet& s, const std::string& f) {
         return static_cast<vz_ParserData&>(s).exportDXF(f, true);
     },
     [](const vz_IndexFaceSet& s, const std::string& f) {
         return vz_DXFOut(&s).write(f, true);
     }},
    {"MQO", [](vz_IndexFaceSet& s, const std::string& f) { return s.exportMQO(f); },
     [](const vz_IndexFaceSet& s, const std::string& f) { return vz_MQOOut(&s).write(f); }},
};

TEST(FaceSetExport, EachOperationWritesWhatItsWriterWrites) {
    vz_IndexFaceSet square;
    buildSquare(square);
    vz_Block box(1.0, 2.0, 3.0);
    // The box gets a palette, which the square is not given here, so the routes are compared on
    // two differently equipped meshes.
    box.pushPalette(amber());
    ErrorCapture cap;
    // The cast gives both list elements one pointer type, without which the braced list has no
    // type to deduce.
    for (vz_IndexFaceSet* s : {&square, static_cast<vz_IndexFaceSet*>(&box)}) {
        for (const ExportCase& e : kExports) {
            SCOPED_TRACE(e.name);
            TempFile viaFaceSet, viaWriter;
            ASSERT_TRUE(e.viaFaceSet(*s, viaFaceSet.path()));
            ASSERT_TRUE(e.viaWriter(*s, viaWriter.path()));
            EXPECT_EQ(viaFaceSet.read(), viaWriter.read());
            // Two empty files would be equal as well, so equality alone proves too little.
            EXPECT_FALSE(viaFaceSet.read().empty());
        }
    }
    EXPECT_EQ(cap.take(), "");
}

TEST(FaceSetExport, FailedWriteIsReportedAsFailure) {
    vz_IndexFaceSet s;
    buildSquare(s);
    ErrorCapture cap;
    for (const ExportCase& e : kExports) {
        SCOPED_TRACE(e.name);
        // The directory does not exist, so the failure comes when the file is created.
        EXPECT_FALSE(e.viaFaceSet(s, "/nonexistent/vz/model.out"));
        EXPECT_NE(cap.take().find("/nonexistent/vz/model.out: Cannot Create File"), std::string::npos);
        // Linux's /dev/full opens normally and refuses the data with ENOSPC. With buffered output
        // a small model may meet that error as late as the final flush, so this covers a failure
        // after a good start. Systems without the device skip it.
        if (fileExists("/dev/full")) {
            EXPECT_FALSE(e.viaFaceSet(s, "/dev/full"));
            EXPECT_NE(cap.take().find("/dev/full: Write Failed (No space left on device)."), std::string::npos);
        }
    }
}

}  // namespace
