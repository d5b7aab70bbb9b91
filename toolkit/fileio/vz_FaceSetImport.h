// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <vz/base/vz_Export.h>

class vz_IndexFaceSet;

// Entry points of the model file readers, which live in the file module above
// the shapes. The face set's import operations call them. Each reads the
// whole file into local lists and fills the face set only at the end, through
// prepareBuild and buildFromLists, so a file that cannot be read leaves the
// previous mesh and palette exactly as they were. Every failure returns false
// after a report through the error channel naming the file and what was wrong
// (with the line for text formats).

// ASCII or binary STL, told apart by content. Equal corners are welded;
// facet normals are computed from the corners (normals that are NaN,
// infinite or zero are reported, as are facets of more than three vertices).
VZ_EXPORT bool vz_readFaceSetSTL(vz_IndexFaceSet& faceSet, const std::string& fileName);
// VRML 2.0 (also gzip-compressed): the IndexedFaceSets and primitives of
// every Shape, with their Transforms applied and Switches followed, merged
// into one mesh; materials and per-face colours go into the palette.
VZ_EXPORT bool vz_readFaceSetVRML(vz_IndexFaceSet& faceSet, const std::string& fileName);
// DXF (text): 3DFACE entities, polyface and M x N POLYLINE meshes and MESH,
// also as brought in by block references (INSERT).
VZ_EXPORT bool vz_readFaceSetDXF(vz_IndexFaceSet& faceSet, const std::string& fileName);
// SMF: v and f lines; other commands are skipped with one report.
VZ_EXPORT bool vz_readFaceSetSMF(vz_IndexFaceSet& faceSet, const std::string& fileName);
// Metasequoia text document: the object with the 0-based number given (with
// its mirror images when it is mirrored), and every material of the
// document into the palette.
VZ_EXPORT bool vz_readFaceSetMQO(vz_IndexFaceSet& faceSet, const std::string& fileName, int objectIndex);
// No description of these formats is at hand: both report an unsupported
// format and return false.
VZ_EXPORT bool vz_readFaceSetHRC(vz_IndexFaceSet& faceSet, const std::string& fileName);
VZ_EXPORT bool vz_readFaceSetRDS(vz_IndexFaceSet& faceSet, const std::string& fileName);
