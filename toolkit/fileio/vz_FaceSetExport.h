// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Vector.h>

class vz_IndexFaceSet;
class vz_Material;

/// \file
/// Entry points of the model file writers for a face set. The face set's
/// export operations reach them through the table of shape/vz_FaceSetFiles.h,
/// which this module fills (fileio/vz_FaceSetFileOps.cpp). Each creates the
/// writer for the face set, runs it and returns its result.

VZ_EXPORT bool vz_writeFaceSetVRML(const vz_IndexFaceSet& faceSet, const std::string& fileName,
                         const vz_Material* material, bool triangles);
// With a coordinate interpolator over keyTimes; keyPositions holds, per key,
// the positions of all vertices.
VZ_EXPORT bool vz_writeFaceSetVRML(const vz_IndexFaceSet& faceSet, const std::string& fileName,
                         const std::vector<double>& keyTimes,
                         const std::vector<vz_Vector>& keyPositions,
                         const vz_Material* material, bool triangles);
VZ_EXPORT bool vz_writeFaceSetSTL(const vz_IndexFaceSet& faceSet, const std::string& fileName);
VZ_EXPORT bool vz_writeFaceSetDXF(const vz_IndexFaceSet& faceSet, const std::string& fileName,
                        bool triangles);
VZ_EXPORT bool vz_writeFaceSetMQO(const vz_IndexFaceSet& faceSet, const std::string& fileName);
