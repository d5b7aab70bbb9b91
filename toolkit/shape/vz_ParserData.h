// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Vector.h>
#include <vz/shape/vz_Shape.h>

class vz_Material;

// What a mesh shape offers to everything that fills or saves it: the
// generators, the model file readers and the model file writers. A reader
// fills the shape only through prepareBuild followed by buildFromLists.
// The slot order of the virtual operations is fixed.
class VZ_EXPORT vz_ParserData : public vz_Shape {
public:
    // An empty mesh shape (of kind VZ_SHAPE until the concrete class sets its
    // own).
    vz_ParserData() : vz_Shape(VZ_SHAPE) {}
    // Virtual through vz_Shape.
    ~vz_ParserData() override = default;

    // Positions, faces as lists of 1-based vertex numbers, optional per-face
    // material IDs (null for none) and a reader-specific option.
    virtual bool buildFromLists(const std::vector<vz_Vector>* positions,
                                const std::vector<std::vector<int>>* faces,
                                const std::vector<int>* materialIDs, bool option) = 0;
    // Called by a reader immediately before buildFromLists.
    virtual void prepareBuild() = 0;

    // Reads a model file of the format into the shape; vz_IndexFaceSet says
    // what each does on failure.
    virtual bool importSMF(const std::string& fileName) = 0;
    virtual bool importVRML(const std::string& fileName) = 0;
    virtual bool importSTL(const std::string& fileName) = 0;
    virtual bool importHRC(const std::string& fileName) = 0;
    virtual bool importRDS(const std::string& fileName) = 0;
    virtual bool importDXF(const std::string& fileName) = 0;
    // Reads the object with the given 0-based number of an MQO file.
    virtual bool importMQO(const std::string& fileName, int objectIndex) = 0;

    // Writes the shape as VRML with a coordinate interpolator over the key
    // times; keyPositions holds, per key, the positions of all vertices.
    virtual bool exportVRML(const std::string& fileName, const std::vector<double>& keyTimes,
                            const std::vector<vz_Vector>& keyPositions,
                            const vz_Material* material, bool triangles) = 0;
    // material may be null: the file then carries no appearance.
    virtual bool exportVRML(const std::string& fileName, const vz_Material* material,
                            bool triangles) = 0;
    // Writes the shape as an STL file (quadrilaterals split in two), or as a
    // DXF file of 3DFACE entities (triangles: without the repeated fourth
    // corner).
    virtual bool exportSTL(const std::string& fileName) = 0;
    virtual bool exportDXF(const std::string& fileName, bool triangles) = 0;
};
