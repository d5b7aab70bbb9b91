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

// VRML 2.0 through vz_VRMLOut; material may be null (no appearance), the
// triangle flag does not change the output. Each of these returns the
// writer's result: true once the whole file is in place, false with the
// writer's report otherwise.
VZ_EXPORT bool vz_writeFaceSetVRML(const vz_IndexFaceSet& faceSet, const std::string& fileName,
                         const vz_Material* material, bool triangles);
// With a coordinate interpolator over keyTimes; keyPositions holds, per key,
// the positions of all vertices.
VZ_EXPORT bool vz_writeFaceSetVRML(const vz_IndexFaceSet& faceSet, const std::string& fileName,
                         const std::vector<double>& keyTimes,
                         const std::vector<vz_Vector>& keyPositions,
                         const vz_Material* material, bool triangles);
// ASCII STL through vz_STLOut.
VZ_EXPORT bool vz_writeFaceSetSTL(const vz_IndexFaceSet& faceSet, const std::string& fileName);
// DXF 3DFACE entities through vz_DXFOut; triangles leaves out the repeated
// fourth corner of a triangle.
VZ_EXPORT bool vz_writeFaceSetDXF(const vz_IndexFaceSet& faceSet, const std::string& fileName,
                        bool triangles);
// Metasequoia text document through vz_MQOOut.
VZ_EXPORT bool vz_writeFaceSetMQO(const vz_IndexFaceSet& faceSet, const std::string& fileName);
