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
    vz_PickData() : vz_BaseObject(VZ_PICKDATA) {}
    vz_PickData(const vz_PickData& other);
    vz_PickData& operator=(const vz_PickData& other);
    virtual ~vz_PickData() = default;

    void clearEntries();
    void appendEntry(vz_Model* model, int id, vz_ObjectType type, double nearDepth,
                     double farDepth);

    int getEntryCount() const { return static_cast<int>(models.size()); }
    // Out of range: null, -1, VZ_BASEOBJECT, 0.0 and 0.0.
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
