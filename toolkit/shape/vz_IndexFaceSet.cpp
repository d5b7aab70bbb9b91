// SPDX-License-Identifier: MIT
#include <vz/shape/vz_IndexFaceSet.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <utility>

#include <vz/base/vz_Error.h>
#include <vz/base/vz_Revision.h>
#include <vz/math/vz_Tolerance.h>
#include <vz/shape/vz_FaceSetFiles.h>
#include <vz/shape/vz_MeshAnimation.h>
#include <vz/shape/vz_MeshBVH.h>

namespace {

// An ID reduced by its base, or -1 when it falls outside 0 ... count - 1.
// Computed in 64 bits so extreme IDs and bases cannot overflow.
int reduceID(int id, int base, std::size_t count) {
    const long long reduced = static_cast<long long>(id) - base;
    return reduced >= 0 && static_cast<unsigned long long>(reduced) < count
               ? static_cast<int>(reduced)
               : -1;
}

vz_Vector unit(vz_Vector v) {
    v.unitize();  // a null vector stays as it is: degenerate faces get (0, 0, 0)
    return v;
}

// The face-count and corner-count pair every build accepts: each face a
// triangle or a quadrilateral, and the corner list small enough to index with
// an int.
bool acceptsShape(int faces, int corners, int vertices) {
    return faces >= 1 && (corners == 3 || corners == 4) && vertices >= 3 &&
           faces <= INT_MAX / corners;
}

// unit() on three doubles, narrowed to floats as the face set stores them.
vz_FVector unitFloat(double x, double y, double z) {
    const double l2 = x * x + y * y + z * z;
    if (!(l2 < kEqualityTolerance)) {  // a null vector stays as it is
        const double l = std::sqrt(l2);
        x /= l;
        y /= l;
        z /= l;
    }
    return vz_FVector(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// The arithmetic of a triangle's normal, spelt out on doubles so a whole
// mesh's normals need no call per vector operation; the operations and their
// order are those of cross(p1 - p0, p2 - p1) and unitize, so the results are
// the same to the bit.
vz_FVector triangleNormal(const vz_FVector& p0, const vz_FVector& p1, const vz_FVector& p2) {
    const double ax = static_cast<double>(p1.x) - static_cast<double>(p0.x);
    const double ay = static_cast<double>(p1.y) - static_cast<double>(p0.y);
    const double az = static_cast<double>(p1.z) - static_cast<double>(p0.z);
    const double bx = static_cast<double>(p2.x) - static_cast<double>(p1.x);
    const double by = static_cast<double>(p2.y) - static_cast<double>(p1.y);
    const double bz = static_cast<double>(p2.z) - static_cast<double>(p1.z);
    return unitFloat(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
}

// The unit normal of a face: a triangle's as above; a non-planar or concave
// quadrilateral has corner normals pointing different ways, and those against
// the overall sense are turned round before they are added up.
vz_FVector faceNormalOf(const std::vector<vz_FVector>& positions, const int* index, int corners) {
    if (corners == 3) {
        return triangleNormal(positions[static_cast<std::size_t>(index[0])],
                              positions[static_cast<std::size_t>(index[1])],
                              positions[static_cast<std::size_t>(index[2])]);
    }
    vz_Vector p[4];
    for (int k = 0; k < 4; ++k) {
        p[k] = positions[static_cast<std::size_t>(index[k])];
    }
    vz_Vector corner[4];
    vz_Vector sum;
    for (int s = 0; s < 4; ++s) {
        corner[s] = cross(p[(s + 1) % 4] - p[s], p[(s + 2) % 4] - p[(s + 1) % 4]);
        sum += corner[s];
    }
    vz_Vector normal;
    for (const vz_Vector& c : corner) {
        normal += dot(c, sum) < 0.0 ? -c : c;
    }
    return unit(normal);
}

}  // namespace

vz_IndexFaceSet::vz_IndexFaceSet() {
    setType(VZ_INDEXFACESET);
    palette = &ownPalette;
}

vz_IndexFaceSet::~vz_IndexFaceSet() {
    if (cloneSource) {
        std::vector<vz_IndexFaceSet*>& siblings = cloneSource->clones;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    cutCloneLinks(*this);
}

void vz_IndexFaceSet::cutCloneLinks(vz_IndexFaceSet& set) {
    for (vz_IndexFaceSet* clone : set.clones) {
        clone->cloneSource = nullptr;
        // A clone that took an animation of its own keeps it; shared ones go
        // with the face set that owns them.
        if (clone->sharesAnimation) {
            clone->animation.reset();
            clone->sharesAnimation = false;
        }
        cutCloneLinks(*clone);
    }
    set.clones.clear();
}

// --- building ---------------------------------------------------------------

int vz_IndexFaceSet::getCornerCount() const {
    switch (faceKind) {
        case VZ_FACE_TRIANGLES: return 3;
        case VZ_FACE_QUADS: return 4;
        default: return 0;
    }
}

const vz_MeshBVH& vz_IndexFaceSet::getBVH() const {
    if (!bvh) bvh.reset(new vz_MeshBVH(*this));
    return *bvh;
}

void vz_IndexFaceSet::dropBVH() {
    bvh.reset();
    // Caches of world bounds built from this mesh's bounding sphere (the
    // CPU pick's hierarchy over models) go stale with it.
    meshRevision = vz_Revision::advance(vz_Revision::BOUNDS);
}

bool vz_IndexFaceSet::allocate(int faces, int corners, int vertices, std::vector<int>* indices) {
    if (!acceptsShape(faces, corners, vertices)) {
        return false;
    }
    positions.assign(static_cast<std::size_t>(vertices), vz_FVector());
    dropBVH();
    vertexNormals.clear();
    faceNormals.clear();
    edgeIndices.clear();
    vertexFaces.clear();
    vertexNormalPending.clear();
    vertexNormalsPending = false;
    faceNormalPending.clear();
    movedVertices.clear();
    vertexMoved.assign(static_cast<std::size_t>(vertices), 0);
    if (indices) {
        faceIndices.swap(*indices);
    } else {
        faceIndices.assign(static_cast<std::size_t>(faces) * static_cast<std::size_t>(corners), 0);
    }
    faceMaterialIDs.assign(static_cast<std::size_t>(faces), -1);
    flatStale = true;
    faceKind = corners == 3 ? VZ_FACE_TRIANGLES : VZ_FACE_QUADS;
    vertexCount = vertices;
    faceCount = faces;
    faceMaterialMode = 0;
    return true;
}

bool vz_IndexFaceSet::buildFromLists(const std::vector<vz_Vector>* points,
                                     const std::vector<std::vector<int>>* faces,
                                     const std::vector<int>* materialIDs, bool /*option*/) {
    if (!points || !faces) {
        return false;
    }
    if (faces->empty()) {
        return true;
    }
    const std::size_t corners = faces->front().size();
    if (corners != 3 && corners != 4) {
        return false;
    }
    if (faces->size() > static_cast<std::size_t>(INT_MAX) ||
        points->size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    const int faceTotal = static_cast<int>(faces->size());
    const int vertexTotal = static_cast<int>(points->size());
    if (!acceptsShape(faceTotal, static_cast<int>(corners), vertexTotal)) {
        return false;
    }
    // Every corner is checked before anything changes, so a refused build
    // leaves the previous mesh intact and no stored index can point outside
    // the positions. The checked corners are collected on the way, so the
    // faces are walked once.
    std::vector<int> indices(static_cast<std::size_t>(faceTotal) * corners);
    std::size_t i = 0;
    for (const std::vector<int>& face : *faces) {
        if (face.size() != corners) {
            return false;
        }
        for (int number : face) {
            const int index = reduceID(number, 1, points->size());
            if (index < 0) {
                return false;
            }
            indices[i++] = index;
        }
    }

    allocate(faceTotal, static_cast<int>(corners), vertexTotal, &indices);
    for (std::size_t v = 0; v < positions.size(); ++v) {
        const vz_Vector& p = (*points)[v];
        positions[v] = vz_FVector(static_cast<float>(p.x), static_cast<float>(p.y),
                                  static_cast<float>(p.z));
    }
    buildEdges();
    updateVertexNormals();
    if (materialIDs && materialIDs->size() == faces->size()) {
        faceMaterialIDs = *materialIDs;
        faceMaterialMode = 1;
    }
    return true;
}

bool vz_IndexFaceSet::buildFromArrays(int faces, int corners, const int* indices, int vertices,
                                      const vz_Vector* points, int base) {
    if (!acceptsShape(faces, corners, vertices) || !indices || !points) {
        return false;
    }
    const std::size_t total = static_cast<std::size_t>(faces) * static_cast<std::size_t>(corners);
    for (std::size_t i = 0; i < total; ++i) {
        if (reduceID(indices[i], base, static_cast<std::size_t>(vertices)) < 0) {
            return false;
        }
    }

    allocate(faces, corners, vertices);
    std::copy(points, points + vertices, positions.begin());
    for (std::size_t i = 0; i < total; ++i) {
        faceIndices[i] = indices[i] - base;
    }
    buildEdges();
    return true;
}

void vz_IndexFaceSet::buildEdges() {
    // For each smaller end, the larger ends in first-seen order: the edge
    // list then comes out sorted by the smaller end and otherwise in the
    // order the faces introduce the edges. The ends live in one array with a
    // segment per smaller end, sized by a first pass that counts the face
    // sides at each smaller end (shared sides twice, so it is an upper bound):
    // no list per vertex, no regrowth.
    const std::size_t corners = static_cast<std::size_t>(getCornerCount());
    const std::size_t vertices = static_cast<std::size_t>(vertexCount);
    const std::size_t sides = static_cast<std::size_t>(faceCount) * corners;
    std::vector<int> first(vertices + 1, 0);  // segment starts, then one past the last
    for (std::size_t f = 0; f < sides; f += corners) {
        const int* face = &faceIndices[f];
        for (std::size_t k = 0; k < corners; ++k) {
            const int a = face[k];
            const int b = face[k + 1 == corners ? 0 : k + 1];
            ++first[static_cast<std::size_t>(std::min(a, b)) + 1];
        }
    }
    for (std::size_t v = 0; v < vertices; ++v) first[v + 1] += first[v];
    std::vector<int> fill(first.begin(), first.end() - 1);  // next free slot per segment
    std::vector<int> higher(sides);
    std::size_t edgeTotal = 0;
    for (std::size_t f = 0; f < sides; f += corners) {
        const int* face = &faceIndices[f];
        for (std::size_t k = 0; k < corners; ++k) {
            const int a = face[k];
            const int b = face[k + 1 == corners ? 0 : k + 1];
            const std::size_t lo = static_cast<std::size_t>(std::min(a, b));
            const int hi = std::max(a, b);
            int* begin = higher.data() + first[lo];
            int* end = higher.data() + fill[lo];
            if (std::find(begin, end, hi) == end) {
                *end = hi;
                ++fill[lo];
                ++edgeTotal;
            }
        }
    }
    edgeIndices.resize(2 * edgeTotal);
    std::size_t e = 0;
    for (std::size_t lo = 0; lo < vertices; ++lo) {
        for (int i = first[lo]; i < fill[lo]; ++i) {
            edgeIndices[e++] = static_cast<int>(lo);
            edgeIndices[e++] = higher[static_cast<std::size_t>(i)];
        }
    }
}

// --- model files --------------------------------------------------------------

namespace {

// The readers and writers live in the file module above the shapes and are
// reached through the table it fills when installed; before that every
// operation reports the same instead of failing silently.
template <class Operation, class... Args>
bool runFileOperation(Operation operation, const char* methodName, Args&&... args) {
    if (!operation) {
        putError("vz_IndexFaceSet", methodName, 1, "Model File Operations Not Installed.");
        return false;
    }
    return operation(std::forward<Args>(args)...);
}

}  // namespace

// Each reader fills this face set only through prepareBuild and buildFromLists.
bool vz_IndexFaceSet::importSMF(const std::string& fileName) {
    return runFileOperation(vz_faceSetFileOps().readSMF, "importSMF", *this, fileName);
}
bool vz_IndexFaceSet::importVRML(const std::string& fileName) {
    return runFileOperation(vz_faceSetFileOps().readVRML, "importVRML", *this, fileName);
}
bool vz_IndexFaceSet::importSTL(const std::string& fileName) {
    return runFileOperation(vz_faceSetFileOps().readSTL, "importSTL", *this, fileName);
}
bool vz_IndexFaceSet::importHRC(const std::string& fileName) {
    return runFileOperation(vz_faceSetFileOps().readHRC, "importHRC", *this, fileName);
}
bool vz_IndexFaceSet::importRDS(const std::string& fileName) {
    return runFileOperation(vz_faceSetFileOps().readRDS, "importRDS", *this, fileName);
}
bool vz_IndexFaceSet::importDXF(const std::string& fileName) {
    return runFileOperation(vz_faceSetFileOps().readDXF, "importDXF", *this, fileName);
}
bool vz_IndexFaceSet::importMQO(const std::string& fileName, int objectIndex) {
    return runFileOperation(vz_faceSetFileOps().readMQO, "importMQO", *this, fileName,
                            objectIndex);
}

bool vz_IndexFaceSet::exportVRML(const std::string& fileName, const std::vector<double>& keyTimes,
                                 const std::vector<vz_Vector>& keyPositions,
                                 const vz_Material* material, bool triangles) {
    return runFileOperation(vz_faceSetFileOps().writeAnimatedVRML, "exportVRML", *this, fileName,
                            keyTimes, keyPositions, material, triangles);
}
bool vz_IndexFaceSet::exportVRML(const std::string& fileName, const vz_Material* material,
                                 bool triangles) {
    return runFileOperation(vz_faceSetFileOps().writeVRML, "exportVRML", *this, fileName,
                            material, triangles);
}
bool vz_IndexFaceSet::exportSTL(const std::string& fileName) {
    return runFileOperation(vz_faceSetFileOps().writeSTL, "exportSTL", *this, fileName);
}
bool vz_IndexFaceSet::exportDXF(const std::string& fileName, bool triangles) {
    return runFileOperation(vz_faceSetFileOps().writeDXF, "exportDXF", *this, fileName,
                            triangles);
}
bool vz_IndexFaceSet::exportMQO(const std::string& fileName) {
    return runFileOperation(vz_faceSetFileOps().writeMQO, "exportMQO", *this, fileName);
}

// --- geometry -----------------------------------------------------------------

vz_Vector vz_IndexFaceSet::getVertexPosition(int vertex) const {
    const int v = reduceID(vertex, 0, positions.size());
    return v < 0 ? vz_Vector() : vz_Vector(positions[static_cast<std::size_t>(v)]);
}

std::vector<int> vz_IndexFaceSet::getFaceVertices(int face) const {
    const int corners = getCornerCount();
    if (corners == 0 || face < 0 || face >= faceCount) {
        return {};
    }
    const auto first = faceIndices.begin() + static_cast<std::ptrdiff_t>(face) * corners;
    return std::vector<int>(first, first + corners);
}

int vz_IndexFaceSet::getFaceVertex(int face, int corner) const {
    const int corners = getCornerCount();
    if (corners == 0 || face < 0 || face >= faceCount || corner < 0 || corner >= corners) {
        return -1;
    }
    return faceIndices[static_cast<std::size_t>(face) * corners + static_cast<std::size_t>(corner)];
}

bool vz_IndexFaceSet::moveVertex(int vertex, const vz_Vector& position, int base) {
    const int v = reduceID(vertex, base, positions.size());
    if (v < 0) {
        return false;
    }
    positions[static_cast<std::size_t>(v)] = position;
    dropBVH();
    normalsStale = true;
    flatStale = true;
    if (!vertexMoved[static_cast<std::size_t>(v)]) {
        vertexMoved[static_cast<std::size_t>(v)] = 1;
        movedVertices.push_back(v);
    }
    return true;
}

bool vz_IndexFaceSet::moveVertex(int vertex, double x, double y, double z, int base) {
    return moveVertex(vertex, vz_Vector(x, y, z), base);
}

bool vz_IndexFaceSet::moveVertex(int vertex, const double* xyz, int base) {
    return xyz && moveVertex(vertex, vz_Vector(xyz[0], xyz[1], xyz[2]), base);
}

void vz_IndexFaceSet::clearMoved() {
    for (int v : movedVertices) {
        vertexMoved[static_cast<std::size_t>(v)] = 0;
    }
    movedVertices.clear();
}

// --- normals ------------------------------------------------------------------

vz_Vector vz_IndexFaceSet::getFaceNormal(int face, int base) const {
    const int f = reduceID(face, base, faceNormals.size());
    return f < 0 ? vz_Vector() : vz_Vector(faceNormals[static_cast<std::size_t>(f)]);
}

bool vz_IndexFaceSet::setFaceNormal(int face, const vz_Vector& normal, int base) {
    const int f = reduceID(face, base, faceNormals.size());
    if (f < 0) {
        return false;
    }
    faceNormals[static_cast<std::size_t>(f)] = normal;
    flatStale = true;
    return true;
}

vz_Vector vz_IndexFaceSet::getVertexNormal(int vertex, int base) const {
    const int v = reduceID(vertex, base, vertexNormals.size());
    return v < 0 ? vz_Vector() : vz_Vector(vertexNormals[static_cast<std::size_t>(v)]);
}

bool vz_IndexFaceSet::setVertexNormal(int vertex, const vz_Vector& normal, int base) {
    const int v = reduceID(vertex, base, vertexNormals.size());
    if (v < 0) {
        return false;
    }
    vertexNormals[static_cast<std::size_t>(v)] = normal;
    return true;
}

void vz_IndexFaceSet::computeFaceNormal(int face) {
    const int corners = getCornerCount();
    const int* index = &faceIndices[static_cast<std::size_t>(face) * corners];
    faceNormals[static_cast<std::size_t>(face)] = faceNormalOf(positions, index, corners);
    flatStale = true;
    faceNormalPending[static_cast<std::size_t>(face)] = 0;
    if (!vertexNormals.empty()) {
        for (int k = 0; k < corners; ++k) {
            vertexNormalPending[static_cast<std::size_t>(index[k])] = 1;
        }
        vertexNormalsPending = true;
    }
}

void vz_IndexFaceSet::computeAllFaceNormals() {
    // computeFaceNormal for every face, in one pass.
    const int corners = getCornerCount();
    const std::size_t faces = static_cast<std::size_t>(faceCount);
    faceNormals.resize(faces);
    for (std::size_t f = 0; f < faces; ++f) {
        faceNormals[f] = faceNormalOf(positions, &faceIndices[f * static_cast<std::size_t>(corners)],
                                      corners);
    }
    faceNormalPending.assign(faces, 0);
    flatStale = true;
    if (!vertexNormals.empty() && faces > 0) {
        for (int v : faceIndices) {
            vertexNormalPending[static_cast<std::size_t>(v)] = 1;
        }
        vertexNormalsPending = true;
    }
    clearMoved();
    normalsStale = false;
}

void vz_IndexFaceSet::buildVertexFaces() {
    vertexFaces.assign(static_cast<std::size_t>(vertexCount), std::vector<int>());
    const int corners = getCornerCount();
    for (int f = 0; f < faceCount; ++f) {
        for (int k = 0; k < corners; ++k) {
            vertexFaces[static_cast<std::size_t>(faceIndices[static_cast<std::size_t>(f) * corners + k])]
                .push_back(f);
        }
    }
}

void vz_IndexFaceSet::updateFaceNormals() {
    if (faceCount < 0) {
        return;
    }
    if (faceNormals.empty()) {
        computeAllFaceNormals();
        return;
    }
    if (!normalsStale) {
        return;
    }
    if (vertexFaces.empty()) {
        buildVertexFaces();
    }
    std::fill(faceNormalPending.begin(), faceNormalPending.end(), 1);
    for (int v : movedVertices) {
        for (int f : vertexFaces[static_cast<std::size_t>(v)]) {
            if (faceNormalPending[static_cast<std::size_t>(f)]) {
                computeFaceNormal(f);
            }
        }
    }
    clearMoved();
    normalsStale = false;
}

void vz_IndexFaceSet::updateFlatArrays() {
    if (!flatStale) {
        return;
    }
    const int corners = getCornerCount();
    const std::size_t faces = static_cast<std::size_t>(getFaceCount());
    const std::size_t count = faces * static_cast<std::size_t>(corners);
    if (faceNormals.size() < faces || faceIndices.size() < count) {
        // Nothing consistent to copy yet: stays stale until the normals exist.
        flatPositions.clear();
        flatNormals.clear();
        return;
    }
    flatPositions.resize(count);
    flatNormals.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        flatPositions[i] = positions[static_cast<std::size_t>(faceIndices[i])];
        flatNormals[i] = faceNormals[i / static_cast<std::size_t>(corners)];
    }
    flatStale = false;
}

vz_Vector vz_IndexFaceSet::vertexNormalSum(int vertex) const {
    vz_Vector sum;
    for (int f : vertexFaces[static_cast<std::size_t>(vertex)]) {
        sum += vz_Vector(faceNormals[static_cast<std::size_t>(f)]);
    }
    return sum;
}

void vz_IndexFaceSet::computeAllVertexNormals() {
    if (faceNormals.empty()) {
        computeAllFaceNormals();
    } else if (normalsStale) {
        // Face normals computed before vertices moved would otherwise go into
        // the vertex normals as they were.
        updateFaceNormals();
    }
    // The sums of the face normals around each vertex, in doubles as
    // vertexNormalSum adds them.
    struct Sum {
        double x = 0.0, y = 0.0, z = 0.0;
    };
    std::vector<Sum> sums(static_cast<std::size_t>(vertexCount));
    const std::size_t corners = static_cast<std::size_t>(getCornerCount());
    const std::size_t faces = static_cast<std::size_t>(faceCount);
    for (std::size_t f = 0; f < faces; ++f) {
        const vz_FVector& n = faceNormals[f];
        const double nx = n.x, ny = n.y, nz = n.z;
        for (std::size_t k = 0; k < corners; ++k) {
            Sum& sum = sums[static_cast<std::size_t>(faceIndices[f * corners + k])];
            sum.x += nx;
            sum.y += ny;
            sum.z += nz;
        }
    }
    vertexNormals.resize(sums.size());
    for (std::size_t v = 0; v < sums.size(); ++v) {
        vertexNormals[v] = unitFloat(sums[v].x, sums[v].y, sums[v].z);
    }
    vertexNormalPending.assign(sums.size(), 0);
    vertexNormalsPending = false;
}

void vz_IndexFaceSet::updateVertexNormals() {
    if (faceCount < 0 || getCornerCount() == 0) {
        return;
    }
    if (vertexNormals.empty()) {
        computeAllVertexNormals();
        return;
    }
    // Pending vertices are handled even when the face normals are current:
    // updateFaceNormals on its own (flat drawing) marks them but cannot
    // update them, and they must not stay stale until the next move.
    if (!normalsStale && !vertexNormalsPending) {
        return;
    }
    if (normalsStale) {
        updateFaceNormals();
    }
    if (vertexFaces.empty()) {
        buildVertexFaces();
    }
    for (int v = 0; v < vertexCount; ++v) {
        if (vertexNormalPending[static_cast<std::size_t>(v)]) {
            vertexNormals[static_cast<std::size_t>(v)] = unit(vertexNormalSum(v));
            vertexNormalPending[static_cast<std::size_t>(v)] = 0;
        }
    }
    vertexNormalsPending = false;
}

void vz_IndexFaceSet::updateNormals() {
    if (faceNormals.empty()) {
        updateFaceNormals();
    } else {
        updateVertexNormals();
    }
}

// --- per-face materials -------------------------------------------------------

bool vz_IndexFaceSet::setFaceMaterialID(int face, int materialID) {
    const int f = reduceID(face, 0, faceMaterialIDs.size());
    if (f < 0) {
        return false;
    }
    faceMaterialIDs[static_cast<std::size_t>(f)] = materialID;
    faceMaterialMode = 1;
    return true;
}

int vz_IndexFaceSet::getFaceMaterialID(int face) const {
    const int f = reduceID(face, 0, faceMaterialIDs.size());
    return f < 0 ? -1 : faceMaterialIDs[static_cast<std::size_t>(f)];
}

// --- clones and animation -------------------------------------------------------

bool vz_IndexFaceSet::cloneFrom(vz_IndexFaceSet* source) {
    if (!source || source == this) {
        return false;
    }
    // Cloning from a face set of this one's own clone tree would close a
    // cycle of clone links and share an animation with its owner's owner.
    for (const vz_IndexFaceSet* up = source->cloneSource; up; up = up->cloneSource) {
        if (up == this) {
            return false;
        }
    }

    ownPalette = source->ownPalette;
    positions = source->positions;
    dropBVH();
    restPositions = source->restPositions;
    vertexNormals = source->vertexNormals;
    faceNormals = source->faceNormals;
    faceIndices = source->faceIndices;
    edgeIndices = source->edgeIndices;
    vertexFaces = source->vertexFaces;
    normalsStale = source->normalsStale;
    vertexNormalPending = source->vertexNormalPending;
    vertexNormalsPending = source->vertexNormalsPending;
    faceNormalPending = source->faceNormalPending;
    movedVertices = source->movedVertices;
    vertexMoved = source->vertexMoved;
    faceMaterialIDs = source->faceMaterialIDs;
    faceMaterialMode = source->faceMaterialMode;
    flatStale = true;
    vertexCount = source->vertexCount;
    faceCount = source->faceCount;
    faceKind = source->faceKind;

    if (cloneSource) {
        std::vector<vz_IndexFaceSet*>& siblings = cloneSource->clones;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    animation = source->animation;
    sharesAnimation = true;
    cloneSource = source;
    source->clones.push_back(this);
    shareAnimationWithClones();
    return true;
}

void vz_IndexFaceSet::shareAnimationWithClones() {
    for (vz_IndexFaceSet* clone : clones) {
        if (clone->sharesAnimation) {
            clone->animation = animation;
            clone->shareAnimationWithClones();
        }
    }
}

void vz_IndexFaceSet::setAnimation(std::unique_ptr<vz_MeshAnimation> newAnimation) {
    animation = std::move(newAnimation);
    sharesAnimation = false;
    // Rest positions kept for the previous record may belong to another mesh
    // of the same vertex count (a file read into this face set): the new
    // record starts from the positions the face set has when first applied.
    restPositions.clear();
    shareAnimationWithClones();
}

bool vz_IndexFaceSet::applyAnimation(double time) {
    if (!animation) {
        return false;
    }
    if (restPositions.size() != positions.size()) {
        restPositions = positions;
    }
    for (int v = 0; v < vertexCount; ++v) {
        moveVertex(v, animation->transform(v, restPositions[static_cast<std::size_t>(v)], time), 0);
    }
    return true;
}

void vz_IndexFaceSet::printPositions(const std::string& tag) const {
    for (std::size_t i = 0; i < positions.size(); ++i) {
        putFormattedError("%s[%d] = (%f, %f, %f)", tag.c_str(), static_cast<int>(i),
                          static_cast<double>(positions[i].x), static_cast<double>(positions[i].y),
                          static_cast<double>(positions[i].z));
    }
}
