// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/base/vz_BaseObject.h>

class vz_Model;

// The result of a pick: one entry per element hit by the selection pass, in
// the order GL reported the hits (drawing order, not depth order). Entry i
// is the model, the element's index within the model's shape, the element's
// kind (VZ_LOOP face, VZ_EDGE edge, VZ_VERTEX vertex) and the hit's nearest
// and farthest window depth, 0 at the near plane ... 1 at the far plane.
class VZ_EXPORT vz_PickData : public vz_BaseObject {
public:
    // An empty result.
    vz_PickData() : vz_BaseObject(VZ_PICKDATA) {}
    // Copies take every entry (the model pointers stay not owned).
    vz_PickData(const vz_PickData& other);
    vz_PickData& operator=(const vz_PickData& other);
    virtual ~vz_PickData() = default;

    // Removes every entry.
    void clearEntries();
    // Adds one hit at the end: the model (not owned), the element's index in its
    // shape, its kind and its near and far window depth (0 ... 1). Values are
    // stored unchecked.
    void appendEntry(vz_Model* model, int id, vz_ObjectType type, double nearDepth,
                     double farDepth);

    // Number of hits; entries are indexed 0 to count - 1.
    int getEntryCount() const { return static_cast<int>(models.size()); }
    // Entry i's model, element index, element kind and near and far depth.
    // Out of range, they give null, -1, VZ_BASEOBJECT, 0.0 and 0.0.
    vz_Model* getEntryModel(int i) const;
    int getEntryId(int i) const;
    vz_ObjectType getEntryType(int i) const;
    double getEntryNear(int i) const;
    double getEntryFar(int i) const;

private:
    bool inRange(int i) const { return i >= 0 && i < getEntryCount(); }

    // Five arrays of equal length; index i of each describes hit i.
    std::vector<vz_Model*> models;  // not owned: valid only while the models live
    std::vector<int> elementIds;
    std::vector<vz_ObjectType> elementTypes;
    std::vector<double> nearDepths;
    std::vector<double> farDepths;
};
