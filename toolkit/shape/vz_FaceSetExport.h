#pragma once

#include <string>
#include <vector>

#include "math/vz_Vector.h"

class vz_IndexFaceSet;
class vz_Material;

// Entry points of the model file writers, which live in the file module above
// the shapes. The face set's export operations call them, so the writers are
// linked into every program that links the face set: an export can never be
// left without a writer at run time. Each creates the writer for the face
// set, runs it and returns its result.

bool vz_writeFaceSetVRML(const vz_IndexFaceSet& faceSet, const std::string& fileName,
                         const vz_Material* material, bool triangles);
// With a coordinate interpolator over keyTimes; keyPositions holds, per key,
// the positions of all vertices.
bool vz_writeFaceSetVRML(const vz_IndexFaceSet& faceSet, const std::string& fileName,
                         const std::vector<double>& keyTimes,
                         const std::vector<vz_Vector>& keyPositions,
                         const vz_Material* material, bool triangles);
bool vz_writeFaceSetSTL(const vz_IndexFaceSet& faceSet, const std::string& fileName);
bool vz_writeFaceSetDXF(const vz_IndexFaceSet& faceSet, const std::string& fileName,
                        bool triangles);
bool vz_writeFaceSetMQO(const vz_IndexFaceSet& faceSet, const std::string& fileName);
