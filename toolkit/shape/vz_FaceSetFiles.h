// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Vector.h>

/// \file
/// The table through which the face set reaches the model file readers and
/// writers of the file module above the shapes.

class vz_IndexFaceSet;
class vz_Material;

/// One entry per model file operation of the face set. The file module fills
/// the table when its installFaceSetFileOps() is called (fileio/
/// vz_FaceSetFileOps.h; every vz_Window calls it), never by itself during
/// static construction, so what a program can do does not depend on which
/// members of a static library the linker happened to keep. An entry left
/// null makes the face set's operation report "Model File Operations Not
/// Installed." and return false, the same for every operation, so the shapes
/// link on their own and never call into a module above them.
struct VZ_EXPORT vz_FaceSetFileOps {
    // The model writers: the face set, the file name, and for VRML the
    // material (may be null), the key times and per-key positions of an
    // animation and the triangle flag, for DXF the triangle flag. Each returns
    // false when the file could not be written completely.
    bool (*writeVRML)(const vz_IndexFaceSet&, const std::string&, const vz_Material*,
                      bool) = nullptr;
    bool (*writeAnimatedVRML)(const vz_IndexFaceSet&, const std::string&,
                              const std::vector<double>&, const std::vector<vz_Vector>&,
                              const vz_Material*, bool) = nullptr;
    bool (*writeSTL)(const vz_IndexFaceSet&, const std::string&) = nullptr;
    bool (*writeDXF)(const vz_IndexFaceSet&, const std::string&, bool) = nullptr;
    bool (*writeMQO)(const vz_IndexFaceSet&, const std::string&) = nullptr;
    // The model readers: the face set, the file name and, for MQO, the 0-based
    // object number. Each returns false after a report, with the face set as
    // it was.
    bool (*readSMF)(vz_IndexFaceSet&, const std::string&) = nullptr;
    bool (*readVRML)(vz_IndexFaceSet&, const std::string&) = nullptr;
    bool (*readSTL)(vz_IndexFaceSet&, const std::string&) = nullptr;
    bool (*readHRC)(vz_IndexFaceSet&, const std::string&) = nullptr;
    bool (*readRDS)(vz_IndexFaceSet&, const std::string&) = nullptr;
    bool (*readDXF)(vz_IndexFaceSet&, const std::string&) = nullptr;
    bool (*readMQO)(vz_IndexFaceSet&, const std::string&, int) = nullptr;
};

/// The process-wide table; constant-initialised, empty until installed.
VZ_EXPORT vz_FaceSetFileOps& vz_faceSetFileOps();
