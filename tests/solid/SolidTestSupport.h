// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <vz/base/vz_Error.h>
#include <vz/solid/vz_Solid.h>

// Every element with its ids, links and position, one line each: two solids
// with the same dump are identical in topology, geometry and ids.
inline std::string dumpSolid(const vz_Solid& s) {
    // The id counters too: undo gives back the ids the next operators take.
    std::string out = formatText("next v%d h%d e%d l%d f%d\n", s.getVertices().getNextId(),
                                 s.getHalfEdges().getNextId(), s.getEdges().getNextId(), s.getLoops().getNextId(),
                                 s.getFaces().getNextId());
    auto idOf = [](const auto* e) { return e ? e->getId() : -1; };
    for (const vz_Vertex* v : s.getVertices())
        out += formatText("v%d (%.17g %.17g %.17g) h%d\n", v->getId(), v->getPosition().x, v->getPosition().y,
                          v->getPosition().z, idOf(v->getHalfEdge()));
    for (const vz_HalfEdge* h : s.getHalfEdges())
        out += formatText("h%d v%d n%d p%d l%d e%d\n", h->getId(), idOf(h->getVertex()), idOf(h->getNext()),
                          idOf(h->getPrev()), idOf(h->getLoop()), idOf(h->getEdge()));
    for (const vz_Edge* e : s.getEdges())
        out += formatText("e%d h%d h%d\n", e->getId(), idOf(e->getHalfEdge(0)), idOf(e->getHalfEdge(1)));
    for (const vz_Loop* l : s.getLoops())
        out += formatText("l%d f%d h%d\n", l->getId(), idOf(l->getFace()), idOf(l->getHalfEdge()));
    for (const vz_Face* f : s.getFaces()) {
        out += formatText("f%d%s", f->getId(), f->isFiller() ? " filler" : "");
        for (const vz_Loop* l : f->getLoops()) out += formatText(" l%d", l->getId());
        out += "\n";
    }
    return out;
}

struct SolidCounts {
    int vertices, edges, faces, loops, shells, genus;
};

// Counts, links and the Euler-Poincare relation.
inline void expectSolid(const vz_Solid& s, const SolidCounts& c, const std::string& what) {
    SCOPED_TRACE(what);
    std::string why;
    EXPECT_TRUE(s.checkIntegrity(&why)) << why;
    EXPECT_TRUE(s.eulerCharacteristicHolds());
    EXPECT_EQ(s.getVertexCount(), c.vertices);
    EXPECT_EQ(s.getEdgeCount(), c.edges);
    EXPECT_EQ(s.getFaceCount(), c.faces);
    EXPECT_EQ(s.getLoopCount(), c.loops);
    EXPECT_EQ(s.getShellCount(), c.shells);
    EXPECT_EQ(s.getGenus(), c.genus);
}
