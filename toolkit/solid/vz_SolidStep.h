// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <utility>

#include <vz/math/vz_Vector.h>

// The Euler operators and the one geometric change, as recorded steps.
enum class vz_EulerKind {
    // make vertex, face and shell (KVFS is its inverse)
    MVFS, KVFS,    // make / kill vertex, face and shell
    // make edge and vertex (KEV is its inverse)
    MEV, KEV,      // make / kill edge and vertex
    // make edge and face (KEF is its inverse)
    MEF, KEF,      // make / kill edge and face
    // kill edge make ring (MEKR is its inverse)
    KEMR, MEKR,    // kill edge make ring / make edge kill ring
    // kill face make ring and hole (MFKRH is its inverse)
    KFMRH, MFKRH,  // kill face make ring and hole / make face kill ring and hole
    MOVE,          // move a vertex
    SWAP,          // exchange every element for a set held by the step (its own inverse)
};

// One applied operator with everything its inverse needs: an operator and its
// inverse share the fields, so undoing a step runs the inverse operator on the
// same record and redoing it runs the operator again. The fields are ids of
// the solid's elements; which ones an operator uses is written at its core
// function in vz_SolidEuler.cpp. Undo also restores the first half-edges of
// the loops and vertices the operator touched, and the id counters, so undo
// gives back the identical solid.
struct vz_SolidElementSet;  // the element tables of a solid (vz_Solid.cpp)

// The record of one applied step: the solid makes it, its history or open
// transaction keeps it; not for direct use.
struct vz_EulerStep {
    // The operator applied.
    vz_EulerKind kind = vz_EulerKind::MOVE;
    // Ids of the vertex, edge, face, second face (the hole face of KFMRH, the
    // new face of MFKRH) and loop the operator names or makes; -1 where unused.
    int vertex = -1;
    int edge = -1;
    int face = -1;
    int otherFace = -1;
    int loop = -1;
    int halfA = -1;        // existing half-edges a make operator works at
    // the second of them (b)
    int halfB = -1;
    int halfFirst = -1;    // the two half-edges of the edge made or killed
    // the second of them
    int halfSecond = -1;
    int sideOfFirst = 0;   // edge side (0 or 1) of halfFirst
    int index = -1;        // place of a loop in its face's list, -1: at the end
    vz_Vector position;    // of a made or killed vertex; MOVE: the new position
    vz_Vector oldPosition; // MOVE: the position before
    // (loop, its first half-edge) and (vertex, its half-edge) before the
    // operator; no operator moves the anchors of more than two of each.
    std::pair<int, int> loopAnchors[2];
    std::pair<int, int> vertexAnchors[2];
    // Entries of loopAnchors and vertexAnchors in use (0 to 2).
    int loopAnchorCount = 0;
    int vertexAnchorCount = 0;
    // The id counters of vertices, half-edges, edges, loops and faces before
    // the step (undo restores them).
    int nextIds[5] = {0, 0, 0, 0, 0};                // id counters before
    // SWAP: the elements not in the solid (after the step: the ones it had).
    std::shared_ptr<vz_SolidElementSet> elements;
};
