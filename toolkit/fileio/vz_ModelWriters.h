// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Vector.h>

class vz_IndexFaceSet;
class vz_Material;
class vz_Solid;

// Writers that save an indexed face set as a text model file. Each is created
// for one face set, writes one file and is thrown away. A writer made without
// a face set writes nothing and returns false.
//
// A writer may be made for a half-edge solid instead: writing converts the
// solid to a face set first (vz_solidToFaceSet: convex quadrilaterals stay,
// any other face is tessellated into triangles; filler faces are left out)
// and writes that. A solid that cannot be converted (vz_SolidTessellation
// reports why) writes nothing and returns false, before any file is opened.
//
// A write succeeds only when every byte reached the file. The file is written
// through vz_AtomicFile: an open, write, flush, close or rename failure (a
// missing directory, a full disk, a file-size limit) returns false, reports
// (the writer's class, "write", a vz_FileWriteError code, the path and the
// system's reason) and leaves an existing file byte for byte as it was.

// VRML 2.0: a transform holding a directional light, navigation info and one
// indexed face set, optionally with a material and a coordinate animation.
class VZ_EXPORT vz_VRMLOut {
public:
    // For a face set or a solid (not owned: it must outlive the writer); a
    // null one makes a writer whose write returns false.
    explicit vz_VRMLOut(const vz_IndexFaceSet* mesh) : faceSet(mesh) {}
    explicit vz_VRMLOut(const vz_Solid* body) : solid(body) {}
    virtual ~vz_VRMLOut() = default;

    // material may be null: the shape then has no appearance. The triangle
    // flag does not change the output (a solid is written as triangles and
    // quadrilaterals either way).
    bool write(const std::string& fileName, const vz_Material* material, bool triangles);
    // Animated: a CoordinateInterpolator over keyTimes driven by a looping
    // time sensor. keyPositions is written as one flat list in the order
    // given, per key the positions of all vertices; its length is not checked.
    bool write(const std::string& fileName, const std::vector<double>& keyTimes,
               const std::vector<vz_Vector>& keyPositions, const vz_Material* material,
               bool triangles);

private:
    bool writeFile(const std::string& fileName, const std::vector<double>* keyTimes,
                   const std::vector<vz_Vector>* keyPositions, const vz_Material* material);

    const vz_IndexFaceSet* faceSet = nullptr;  // not owned: it outlives the writer
    const vz_Solid* solid = nullptr;           // not owned; set instead of faceSet
};

// ASCII STL: one facet per triangle; a quadrilateral is split along its
// first diagonal into two facets, since STL holds triangles only.
class VZ_EXPORT vz_STLOut {
public:
    // For a face set or a solid (not owned: it must outlive the writer); a
    // null one makes a writer whose write returns false.
    explicit vz_STLOut(const vz_IndexFaceSet* mesh) : faceSet(mesh) {}
    explicit vz_STLOut(const vz_Solid* body) : solid(body) {}
    virtual ~vz_STLOut() = default;

    // True once the whole file is in place; see above for the failures.
    bool write(const std::string& fileName);

private:
    const vz_IndexFaceSet* faceSet = nullptr;  // not owned
    const vz_Solid* solid = nullptr;           // not owned; set instead of faceSet
};

// DXF: an ENTITIES section of one 3DFACE per face on layer "layer1".
class VZ_EXPORT vz_DXFOut {
public:
    // For a face set or a solid (not owned: it must outlive the writer); a
    // null one makes a writer whose write returns false.
    explicit vz_DXFOut(const vz_IndexFaceSet* mesh) : faceSet(mesh) {}
    explicit vz_DXFOut(const vz_Solid* body) : solid(body) {}
    virtual ~vz_DXFOut() = default;

    // Without the triangle flag a triangle repeats its third corner as the
    // fourth, as readers of 3DFACE expect; with it the fourth is left out.
    bool write(const std::string& fileName, bool triangles);

private:
    const vz_IndexFaceSet* faceSet = nullptr;  // not owned
    const vz_Solid* solid = nullptr;           // not owned; set instead of faceSet
};

// Metasequoia text document: the palette as materials and the face set as
// one object, faces with their corners in reverse order.
class VZ_EXPORT vz_MQOOut {
public:
    // For a face set or a solid (not owned: it must outlive the writer); a
    // null one makes a writer whose write returns false.
    explicit vz_MQOOut(const vz_IndexFaceSet* mesh) : faceSet(mesh) {}
    explicit vz_MQOOut(const vz_Solid* body) : solid(body) {}
    virtual ~vz_MQOOut() = default;

    // Without a face set (or with a solid that cannot be converted) the file
    // is neither created nor truncated.
    bool write(const std::string& fileName);

private:
    void collectLines(const vz_IndexFaceSet& mesh);

    const vz_IndexFaceSet* faceSet = nullptr;  // not owned
    const vz_Solid* solid = nullptr;           // not owned; set instead of faceSet
    // Filled from the face set before anything is written. The vertex and
    // face lines go into one text block each, ready to write ("\t\t", the
    // line, "\n" per vertex or face): a string per line cost the writer a
    // heap allocation per line.
    std::vector<std::string> materialLines;
    std::string vertexBlock;
    std::string faceBlock;
};
