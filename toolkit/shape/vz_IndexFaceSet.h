// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_FVector.h>
#include <vz/math/vz_Vector.h>
#include <vz/shape/vz_Palette.h>
#include <vz/shape/vz_ParserData.h>

class vz_MeshAnimation;
class vz_MeshBVH;
class vz_Solid;

// What the faces of a face set are; the renderers draw only triangles and
// quadrilaterals.
enum vz_FaceKind : std::int32_t {
    // Never built, triangles, or quadrilaterals.
    VZ_FACE_NONE = 0,
    VZ_FACE_TRIANGLES = 1,
    VZ_FACE_QUADS = 2,
};

// Polygon mesh of triangles or of quadrilaterals. Besides the geometry it
// keeps what the renderers need to draw without further work: the edge list,
// face and vertex normals brought up to date lazily after vertices move, and
// optional per-face palette material IDs. The arrays are contiguous and are
// handed to OpenGL as they are: positions and normals as GL_FLOAT triples,
// faceIndices and edgeIndices as GL_UNSIGNED_INT (every stored index lies in
// 0 ... vertex count - 1, so the int bit patterns read as the same values).
//
// IDs passed together with a base are reduced by it first (0 for 0-based,
// 1 for 1-based IDs).
class VZ_EXPORT vz_IndexFaceSet : public vz_ParserData {
public:
    // An empty face set (VZ_FACE_NONE) with its own palette.
    vz_IndexFaceSet();
    // Unlinks the face set from the one it was cloned from and cuts the links
    // of the face sets cloned from it, so neither side keeps a stale pointer.
    ~vz_IndexFaceSet() override;

    // --- building ---------------------------------------------------------

    // Faces number their vertices from 1. Refused (false, mesh unchanged)
    // for null lists, faces of mixed or other than 3 or 4 corners, fewer than
    // three positions or a corner outside the positions; an empty face list
    // is accepted and changes nothing. Computes every normal. A material
    // list is used only when it has one entry per face.
    bool buildFromLists(const std::vector<vz_Vector>* positions,
                        const std::vector<std::vector<int>>* faces,
                        const std::vector<int>* materialIDs, bool option) override;
    // Nothing to prepare: buildFromLists replaces the whole mesh.
    void prepareBuild() override {}
    // faceCount * corners indices counted from base, vertexCount positions.
    // Refused like buildFromLists (and for null arrays); the normals are left
    // to the first update.
    bool buildFromArrays(int faceCount, int corners, const int* indices, int vertexCount,
                         const vz_Vector* positions, int base);

    // --- model files ------------------------------------------------------

    // Each runs the matching model reader (fileio/vz_FaceSetImport.h): the
    // mesh, and the palette where the format carries materials, are replaced
    // only when the whole file was read. A failure returns false after a
    // report naming the file and the fault, and leaves the face set as it
    // was. HRC and RDS files cannot be read: those two always report so.
    // The readers and writers are reached once the file module is installed
    // (installFaceSetFileOps in fileio/vz_FaceSetFileOps.h; every vz_Window
    // does it); before that each file operation reports "Model File
    // Operations Not Installed." and returns false.
    bool importSMF(const std::string& fileName) override;
    bool importVRML(const std::string& fileName) override;
    bool importSTL(const std::string& fileName) override;
    bool importHRC(const std::string& fileName) override;
    bool importRDS(const std::string& fileName) override;
    bool importDXF(const std::string& fileName) override;
    bool importMQO(const std::string& fileName, int objectIndex) override;

    // Each runs the matching model writer on this face set and returns its
    // result: false when the file could not be written completely.
    bool exportVRML(const std::string& fileName, const std::vector<double>& keyTimes,
                    const std::vector<vz_Vector>& keyPositions, const vz_Material* material,
                    bool triangles) override;
    bool exportVRML(const std::string& fileName, const vz_Material* material,
                    bool triangles) override;
    bool exportSTL(const std::string& fileName) override;
    bool exportDXF(const std::string& fileName, bool triangles) override;
    bool exportMQO(const std::string& fileName);

    // --- geometry ---------------------------------------------------------

    // Vertices and faces (0 for a face set never built), and what the faces
    // are.
    int getVertexCount() const { return vertexCount < 0 ? 0 : vertexCount; }
    int getFaceCount() const { return faceCount < 0 ? 0 : faceCount; }
    vz_FaceKind getFaceKind() const { return faceKind; }
    // Corners per face: 3, 4, or 0 for a face set that was never built.
    int getCornerCount() const;

    // (0, 0, 0) for an ID outside the vertices.
    vz_Vector getVertexPosition(int vertex) const;
    // The face's 0-based vertex indices; empty outside the faces.
    std::vector<int> getFaceVertices(int face) const;
    // -1 when the face or the corner is out of range.
    int getFaceVertex(int face, int corner) const;

    // False for an ID outside the vertices or a null coordinate pointer.
    // The normals go stale until the next update.
    bool moveVertex(int vertex, const vz_Vector& position, int base = 0);
    bool moveVertex(int vertex, double x, double y, double z, int base = 0);
    bool moveVertex(int vertex, const double* xyz, int base = 0);

    // --- normals ----------------------------------------------------------
    // The getters read the stored normals only: (0, 0, 0) outside the stored
    // array, also before the first update.

    // By face or vertex ID, reduced by base. A setter stores the normal as
    // given (false for an ID outside the stored array) until the next update
    // recomputes that face or vertex.
    vz_Vector getFaceNormal(int face, int base = 0) const;
    bool setFaceNormal(int face, const vz_Vector& normal, int base = 0);
    vz_Vector getVertexNormal(int vertex, int base = 0) const;
    bool setVertexNormal(int vertex, const vz_Vector& normal, int base = 0);

    // Recomputes the normals of the faces around moved vertices (all of them
    // the first time). Called by the renderers before flat shading.
    void updateFaceNormals();
    // Brings the face normals and then the vertex normals up to date. Called
    // by the renderers before smooth shading.
    void updateVertexNormals();
    // updateFaceNormals while no face normals exist, else updateVertexNormals.
    void updateNormals();

    // --- per-face materials -------------------------------------------------

    // False for a face outside the mesh; otherwise also turns the per-face
    // material IDs on.
    bool setFaceMaterialID(int face, int materialID);
    // The face's palette material ID, -1 where none was set.
    int getFaceMaterialID(int face) const;  // -1 outside the mesh

    // --- what the renderers read --------------------------------------------

    // The arrays the renderers hand to OpenGL (see the class comment):
    // positions, vertex and face normals, corner indices (corners * face +
    // corner, 0-based), edges as index pairs (smaller index first) and the
    // per-face material IDs (-1: none); whether those IDs are used (1 once
    // setFaceMaterialID was called or a build brought them, else 0), and
    // whether the normals are stale.
    const std::vector<vz_FVector>& getPositions() const { return positions; }
    const std::vector<vz_FVector>& getVertexNormals() const { return vertexNormals; }
    const std::vector<vz_FVector>& getFaceNormals() const { return faceNormals; }
    const std::vector<int>& getFaceIndices() const { return faceIndices; }
    const std::vector<int>& getEdgeIndices() const { return edgeIndices; }
    const std::vector<int>& getFaceMaterialIDs() const { return faceMaterialIDs; }
    std::uint8_t getFaceMaterialMode() const { return faceMaterialMode; }
    bool isNormalsStale() const { return normalsStale; }
    // Vertices moved since the normals were last brought up to date, each once.
    const std::vector<int>& getMovedVertices() const { return movedVertices; }
    // The bounding-volume hierarchy of the faces, built on the first call
    // after a change of the mesh (the CPU pick and ray queries use it).
    const vz_MeshBVH& getBVH() const;
    // The stamp (vz_Revision::BOUNDS) of the latest change of the mesh; 0
    // for a face set never changed since it was made empty.
    std::uint64_t getMeshRevision() const { return meshRevision; }

    // The flat-shaded copy for array drawing: every face corner in face order
    // (corners * face + corner) with its position and its face's normal.
    // updateFlatArrays rebuilds it after a change; call updateFaceNormals first.
    void updateFlatArrays();
    const std::vector<vz_FVector>& getFlatPositions() const { return flatPositions; }
    const std::vector<vz_FVector>& getFlatNormals() const { return flatNormals; }

    // --- clones and animation -----------------------------------------------

    // Copies the source's palette and mesh and shares its animation. A null
    // source, the face set itself or a face set cloned (directly or through
    // others) from this one changes nothing and returns false. A face set
    // that was a clone of another leaves that one's clone list first.
    bool cloneFrom(vz_IndexFaceSet* source);
    // The face set this one was cloned from (not owned; null for none), and
    // those cloned from this one.
    vz_IndexFaceSet* getCloneSource() const { return cloneSource; }
    const std::vector<vz_IndexFaceSet*>& getClones() const { return clones; }

    // Takes ownership of the animation and releases the one this face set
    // owned before; clones sharing the animation follow the change.
    void setAnimation(std::unique_ptr<vz_MeshAnimation> newAnimation);
    // The animation (null for none) and whether it is shared with the face
    // set this one was cloned from.
    const vz_MeshAnimation* getAnimation() const { return animation.get(); }
    bool isSharingAnimation() const { return sharesAnimation; }
    // Moves every vertex to the animation's position at the time, starting
    // from the rest positions (taken from the current positions the first
    // time). False without an animation.
    bool applyAnimation(double time);
    // The positions the animation starts from; empty until one is applied.
    const std::vector<vz_FVector>& getRestPositions() const { return restPositions; }

    // Hands the faces (corners per face, 0-based indices) and the positions
    // to the solid's array build and returns its result; false without a
    // solid or a built mesh. Defined in the solid library (link vz_solid).
    bool transferToSolid(vz_Solid* solid) const;

    // One formatted report per vertex: "tag[i] = (x, y, z)".
    void printPositions(const std::string& tag) const;

    // --- generators ---------------------------------------------------------
    // Builders replace the mesh; the reshaping operations move its vertices.
    // Division counts below 1 (or too large for the vertex and face counts
    // to fit an int) are refused with a report, as is resizing a shape whose
    // current radius is zero.

    // Axis-aligned box of six quadrilaterals centred on the origin.
    bool buildBox(double sx, double sy, double sz);
    // The box reshaping operations do nothing (false) unless the face set has
    // 8 vertices and 6 faces.
    bool resizeBox(double sx, double sy, double sz);
    bool resizeBox(double length, vz_Axis axis);
    bool scaleBox(double fx, double fy, double fz);
    bool scaleBox(double factor, vz_Axis axis);
    bool scaleBox(double factor);

    // Sphere of triangles around the Y axis, 2 * division - 1 rings of
    // 4 * division points between the poles.
    bool buildSphere(int division, double radius);
    bool rebuildSphere(int division);  // keeps the radius of the north pole
    // Changes the radius (measured at the north pole), or scales the sphere.
    bool resizeSphere(double radius);
    bool scaleSphere(double factor);

    // Disc in the XY plane around the origin, facing +Z.
    bool buildDisc(int division, double radius);
    // Rebuilds with another division keeping the radius; changes the radius,
    // or scales the disc (z stays 0).
    bool rebuildDisc(int division);
    bool resizeDisc(double radius);
    bool scaleDisc(double factor);

    // Prism (or frustum) along -Z: near ring at z = 0, far ring at z = -height.
    bool buildPrism(int division, double farRadius, double nearRadius, double height);
    bool rebuildPrism(int division);  // needs a current division of at least 3
    // Moves the far ring, the near ring or the far end (z = -height).
    bool setPrismFarRadius(double radius);
    bool setPrismNearRadius(double radius);
    bool setPrismHeight(double height);

    // Cone: base ring at z = 0, apex at z = -height.
    bool buildCone(int division, double radius, double height);
    // Rebuilds with another division keeping radius and height; moves the base
    // ring to the radius; moves the apex to z = -height.
    bool rebuildCone(int division);
    bool resizeCone(double radius);
    bool setConeHeight(double height);

private:
    // Sizes every array for a new mesh. `indices`, when given, are taken as
    // the face indices (faces * corners of them, already checked) instead of
    // a zero-filled list.
    bool allocate(int faces, int corners, int vertices, std::vector<int>* indices = nullptr);
    // Drops the hierarchy after a change of the mesh and tells caches of
    // world bounds (vz_Revision::BOUNDS).
    void dropBVH();
    void buildEdges();
    void buildVertexFaces();
    void computeFaceNormal(int face);
    void computeAllFaceNormals();
    void computeAllVertexNormals();
    vz_Vector vertexNormalSum(int vertex) const;
    void clearMoved();
    // Points the animation of every clone below this face set that shares it
    // at this face set's animation.
    void shareAnimationWithClones();
    static void cutCloneLinks(vz_IndexFaceSet& set);
    bool buildGenerated(const std::vector<vz_Vector>& points,
                        const std::vector<std::vector<int>>& faces);
    bool moveBoxTo(double sx, double sy, double sz);
    bool isBox() const { return vertexCount == 8 && faceCount == 6; }
    vz_Vector boxLengths() const { return getVertexPosition(0) * 2.0; }
    bool scaleAll(double factor, bool flattenZ, int firstVertex);

    vz_Palette ownPalette;  // owned; vz_Shape::palette points here
    std::vector<vz_FVector> positions;
    std::vector<vz_FVector> restPositions;  // empty until an animation is applied
    std::vector<vz_FVector> vertexNormals;  // empty until first computed
    std::vector<vz_FVector> faceNormals;    // empty until first computed
    std::vector<int> faceIndices;           // corner c of face f at corners * f + c
    std::vector<int> edgeIndices;           // pairs, smaller index first
    std::vector<std::vector<int>> vertexFaces;  // faces around each vertex; built on demand
    bool normalsStale = true;
    std::vector<std::uint8_t> vertexNormalPending;
    // Some vertexNormalPending flag is set: face normals were brought up to
    // date (by updateFaceNormals alone) after the vertex normals were.
    bool vertexNormalsPending = false;
    std::vector<std::uint8_t> faceNormalPending;
    std::vector<int> movedVertices;
    std::vector<std::uint8_t> vertexMoved;  // membership of movedVertices, per vertex
    std::vector<int> faceMaterialIDs;       // -1: none
    // Cache of updateFlatArrays, empty until first asked for. Invalidated
    // (flatStale) by a build, a moved vertex, a face normal computed or set,
    // and a clone.
    std::vector<vz_FVector> flatPositions;
    std::vector<vz_FVector> flatNormals;
    bool flatStale = true;
    std::uint8_t faceMaterialMode = 0;
    // Shared with the clones that share it (sharesAnimation). A clone lets
    // go of a shared one when the face set it was cloned from goes, or
    // takes one of its own (cutCloneLinks, setAnimation).
    std::shared_ptr<const vz_MeshAnimation> animation;
    int vertexCount = -1;
    int faceCount = -1;
    vz_FaceKind faceKind = VZ_FACE_NONE;
    bool sharesAnimation = false;
    std::vector<vz_IndexFaceSet*> clones;     // not owned; each unlinks itself on destruction
    vz_IndexFaceSet* cloneSource = nullptr;  // not owned; unlinks this one on destruction
    // Owned; made by getBVH, dropped (dropBVH) by every build, vertex move
    // and clone.
    mutable std::unique_ptr<vz_MeshBVH> bvh;
    std::uint64_t meshRevision = 0;  // stamped by dropBVH
};

static_assert(sizeof(int) == 4, "index arrays are handed to OpenGL as GL_UNSIGNED_INT");
