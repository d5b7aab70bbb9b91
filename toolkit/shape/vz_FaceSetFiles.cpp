// SPDX-License-Identifier: MIT
#include <vz/shape/vz_FaceSetFiles.h>

namespace {

vz_FaceSetFileOps g_fileOps;  // null entries until the file module fills them

}  // namespace

vz_FaceSetFileOps& vz_faceSetFileOps() { return g_fileOps; }
