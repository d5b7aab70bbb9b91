// SPDX-License-Identifier: MIT
// Mirrored Metasequoia objects come in whole: a mirror image per plane
// named, joined to the original at the seam when the object asks for it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vz/fileio/vz_ModelReaders.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include "support/ErrorCapture.h"

namespace {

// A triangle with two corners on the plane x = 0 and one on y = 0.
std::string document(const std::string& mirrorLines) {
    return "Metasequoia Document\nFormat Text Ver 1.0\n\nObject \"half\" {\n" + mirrorLines +
           "\tvertex 3 {\n\t\t0 0 0\n\t\t0 1 0\n\t\t2 0 0\n\t}\n\tface 1 {\n\t\t3 V(0 1 2)\n\t}\n}\nEof\n";
}

TEST(MQOMirror, MirrorImagesPerAxisJoinedAtTheSeamWhenAsked) {
    struct Case {
        const char* name;
        const char* lines;
        int vertices, faces;
        vz_Vector farCorner;  // the image of (2, 0, 0) in the last copy
    };
    const Case cases[] = {
        {"no mirror", "", 3, 1, {2, 0, 0}},
        {"separate copy in x", "\tmirror 1\n\tmirror_axis 1\n", 6, 2, {-2, 0, 0}},
        {"joined copy in x", "\tmirror 2\n\tmirror_axis 1\n", 4, 2, {-2, 0, 0}},
        {"x is the default plane", "\tmirror 2\n", 4, 2, {-2, 0, 0}},
        {"joined in x and y", "\tmirror 2\n\tmirror_axis 3\n", 5, 4, {-2, 0, 0}},
        {"joined in z: every corner on the seam, nothing added", "\tmirror 2\n\tmirror_axis 4\n", 3, 1, {2, 0, 0}},
        {"joined within a distance", "\tmirror 2\n\tmirror_axis 2\n\tmirror_dis 0.5\n", 4, 2, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = document(c.lines);
        vz_IndexFaceSet s;
        ErrorCapture errors;
        ASSERT_TRUE(vz_readMQOFromMemory(s, text.data(), text.size(), "m.mqo", 0)) << errors.take();
        EXPECT_EQ(c.vertices, s.getVertexCount());
        ASSERT_EQ(c.faces, s.getFaceCount());
        // Each image faces the way its original does after the mirror: the
        // triangle in z = 0 keeps its normal under a mirror in x or y.
        s.updateFaceNormals();
        for (int f = 0; f < s.getFaceCount(); ++f) EXPECT_NEAR(s.getFaceNormal(0, 0).z, s.getFaceNormal(f, 0).z, 1e-12) << f;
        bool found = false;
        for (int v : s.getFaceVertices(c.faces - 1)) found = found || s.getVertexPosition(v) == c.farCorner;
        EXPECT_TRUE(found);
    }
}

TEST(MQOMirror, ABadMirrorLineIsRefused) {
    const std::string text = document("\tmirror x\n");
    vz_IndexFaceSet s;
    ErrorCapture errors;
    EXPECT_FALSE(vz_readMQOFromMemory(s, text.data(), text.size(), "m.mqo", 0));
    EXPECT_NE(std::string::npos, errors.take().find("m.mqo, line 5: a number expected after 'mirror'"));
}

}  // namespace
