// SPDX-License-Identifier: MIT
#include <vz/solid/vz_SolidTessellation.h>

#include <vz/base/vz_Error.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/solid/vz_Solid.h>

namespace {

// Flattens a solid's boundary into shared-vertex index arrays and hands them to a face set.
// build() numbers the live vertices, then runs each non-filler face through the member tessellator
// and maps the result back to those numbers, noting along the way whether quadrilaterals alone
// would do. fillFaceSet() only reads what a successful build() left, so build() has to come first.
const char* const kClassName = "vz_SolidTessellation";

}  // namespace

// Resets the mesh but not the tessellator, so a tolerance set on it survives rebuilds.
void vz_SolidTessellation::clear() {
    positions.clear();
    vertexIds.clear();
    triangles.clear();
    triangleFaces.clear();
    quads.clear();
    faceCount = 0;
    quadMesh = false;
    built = false;
}

bool vz_SolidTessellation::build(const vz_Solid& solid) {
    clear();

    // Positions in vertex id order, and where each id went.
    std::vector<int> indexOfId(static_cast<std::size_t>(solid.getVertices().getNextId()), -1);
    positions.reserve(static_cast<std::size_t>(solid.getVertexCount()));
    vertexIds.reserve(static_cast<std::size_t>(solid.getVertexCount()));
    for (const vz_Vertex* v : solid.getVertices()) {
        // Killed vertices leave gaps in the ids: with live ids 0, 2 and 5 the table reads 0, -1,
        // 1, -1, -1, 2.
        indexOfId[static_cast<std::size_t>(v->getId())] = static_cast<int>(positions.size());
        positions.push_back(v->getPosition());
        vertexIds.push_back(v->getId());
    }

    std::vector<vz_Vector> points;  // the face's loops, one after another
    std::vector<int> corners;       // the mesh index of each of those points
    std::vector<int> sizes;
    quadMesh = true;
    // Six indices per face is two triangles, exact when every face is a quadrilateral and only a
    // first guess otherwise.
    triangles.reserve(6 * static_cast<std::size_t>(solid.getFaceCount()));
    for (const vz_Face* face : solid.getFaces()) {
        if (face->isFiller()) continue;
        points.clear();
        corners.clear();
        sizes.clear();
        for (const vz_Loop* loop : face->getLoops()) {
            const vz_HalfEdge* first = loop->getHalfEdge();
            const vz_HalfEdge* he = first;
            int size = 0;
            do {
                const vz_Vertex* v = he->getVertex();
                points.push_back(v->getPosition());
                corners.push_back(indexOfId[static_cast<std::size_t>(v->getId())]);
                ++size;
                he = he->getNext();
            } while (he && he != first);
            sizes.push_back(size);
        }
        if (!tessellator.tessellate(points, sizes)) {
            clear();
            putError(kClassName, "build", 2, "Tessellation Error.");
            return false;
        }
        // Triangle indices count the loop points first and the added points after them, so corners
        // must grow in that same order: after 8 loop points, index 8 is the first added point.
        for (const vz_Vector& p : tessellator.getAddedPoints()) {
            corners.push_back(static_cast<int>(positions.size()));
            positions.push_back(p);
            vertexIds.push_back(-1);
        }
        const std::vector<int>& t = tessellator.getTriangles();
        for (int i : t) triangles.push_back(corners[static_cast<std::size_t>(i)]);
        triangleFaces.insert(triangleFaces.end(), t.size() / 3, face->getId());

        // A convex quadrilateral comes back as the fan 0 1 2, 0 2 3.
        const bool quad = sizes.size() == 1 && sizes[0] == 4 && t.size() == 6 && t[0] == 0 &&
                          t[1] == 1 && t[2] == 2 && t[3] == 0 && t[4] == 2 && t[5] == 3;
        // Collecting stops at the first face that is no such quadrilateral; what was gathered
        // until then is dropped after the loop.
        if (quad && quadMesh) quads.insert(quads.end(), corners.begin(), corners.end());
        quadMesh = quadMesh && quad;
        ++faceCount;
    }
    // With no face visited quadMesh would still be true; clear() resets it.
    if (faceCount == 0) {
        clear();
        putError(kClassName, "build", 1, "Empty Solid.");
        return false;
    }
    if (!quadMesh) quads.clear();
    built = true;
    return true;
}

bool vz_SolidTessellation::fillFaceSet(vz_IndexFaceSet& faceSet, std::vector<int>* faceIds) const {
    if (!built) return false;
    const bool asQuads = quadMesh;
    const std::vector<int>& indices = asQuads ? quads : triangles;
    const int corners = asQuads ? 4 : 3;
    const int count = static_cast<int>(indices.size()) / corners;
    faceSet.prepareBuild();
    if (!faceSet.buildFromArrays(count, corners, indices.data(), static_cast<int>(positions.size()),
                                 positions.data(), 0)) {
        return false;
    }
    if (faceIds) {
        faceIds->clear();
        // A quadrilateral owns two successive entries of triangleFaces, so three of them give 6
        // entries, read at 0, 2 and 4.
        for (std::size_t t = 0; t < triangleFaces.size(); t += asQuads ? 2 : 1) {
            faceIds->push_back(triangleFaces[t]);
        }
    }
    return true;
}

bool vz_solidToFaceSet(const vz_Solid& solid, vz_IndexFaceSet& faceSet, std::vector<int>* faceIds) {
    vz_SolidTessellation tessellation;
    return tessellation.build(solid) && tessellation.fillFaceSet(faceSet, faceIds);
}
