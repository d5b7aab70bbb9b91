// SPDX-License-Identifier: MIT
// The file module's tests run the readers and writers through the face set's
// file operations, which reach this module once it is installed: the one
// call a program without a view makes before its first file operation.
#include <gtest/gtest.h>

#include <vz/fileio/vz_FaceSetFileOps.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    installFaceSetFileOps();
    return RUN_ALL_TESTS();
}
