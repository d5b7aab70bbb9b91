// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

#include <vz/base/vz_Export.h>

class vz_IndexFaceSet;

// The model file readers on bytes already in memory. The file readers of
// fileio/vz_FaceSetImport.h load the file and call these; tests and fuzz
// targets call them directly. `sourceName` is what reports call the input
// (the file name). Each fills the face set only through prepareBuild and
// buildFromLists after the whole input was understood; any failure returns
// false with one report and leaves the face set as it was.

// STL, VRML 2.0 (also gzip-compressed), DXF, SMF and MQO on the size bytes
// at data, read as the file readers of vz_FaceSetImport.h read them;
// objectIndex is the 0-based MQO object to take.
VZ_EXPORT bool vz_readSTLFromMemory(vz_IndexFaceSet& faceSet, const char* data, std::size_t size,
                          const std::string& sourceName);
VZ_EXPORT bool vz_readVRMLFromMemory(vz_IndexFaceSet& faceSet, const char* data, std::size_t size,
                           const std::string& sourceName);
VZ_EXPORT bool vz_readDXFFromMemory(vz_IndexFaceSet& faceSet, const char* data, std::size_t size,
                          const std::string& sourceName);
VZ_EXPORT bool vz_readSMFFromMemory(vz_IndexFaceSet& faceSet, const char* data, std::size_t size,
                          const std::string& sourceName);
VZ_EXPORT bool vz_readMQOFromMemory(vz_IndexFaceSet& faceSet, const char* data, std::size_t size,
                          const std::string& sourceName, int objectIndex);
