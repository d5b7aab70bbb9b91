// SPDX-License-Identifier: MIT
// Installing the file module fills the face set's table of file operations
// (this program's main has done it) and keeps what a program routed to its
// own functions.
#include <gtest/gtest.h>

#include <string>

#include <vz/fileio/vz_FaceSetExport.h>
#include <vz/fileio/vz_FaceSetFileOps.h>
#include <vz/fileio/vz_FaceSetImport.h>
#include <vz/shape/vz_FaceSetFiles.h>

TEST(FaceSetFileOps, InstallingFillsEveryEntryAndKeepsTheProgramsOwn) {
    vz_FaceSetFileOps& ops = vz_faceSetFileOps();
    const vz_FaceSetFileOps saved = ops;
    ops = vz_FaceSetFileOps();
    const auto own = [](const vz_IndexFaceSet&, const std::string&) { return true; };
    ops.writeSTL = own;
    installFaceSetFileOps();
    EXPECT_EQ(ops.writeSTL, static_cast<bool (*)(const vz_IndexFaceSet&, const std::string&)>(own));
    EXPECT_EQ(ops.writeMQO, &vz_writeFaceSetMQO);
    EXPECT_EQ(ops.readSTL, &vz_readFaceSetSTL);
    EXPECT_EQ(ops.readMQO, &vz_readFaceSetMQO);
    for (const void* entry :
         {reinterpret_cast<const void*>(ops.writeVRML), reinterpret_cast<const void*>(ops.writeAnimatedVRML),
          reinterpret_cast<const void*>(ops.writeDXF), reinterpret_cast<const void*>(ops.readSMF),
          reinterpret_cast<const void*>(ops.readVRML), reinterpret_cast<const void*>(ops.readHRC),
          reinterpret_cast<const void*>(ops.readRDS), reinterpret_cast<const void*>(ops.readDXF)}) {
        EXPECT_NE(entry, nullptr);
    }
    ops = saved;
}
