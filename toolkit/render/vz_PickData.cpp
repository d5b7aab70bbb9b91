// SPDX-License-Identifier: MIT
#include <vz/render/vz_PickData.h>

// Keeps pick hits in five parallel arrays that grow, empty and copy together, so one index reads
// the same hit from each. The getters check the index first and return a fixed fallback when it is
// out of range. Copying duplicates the arrays but sets the base's type to VZ_PICKDATA instead of
// taking it from the source.
vz_PickData::vz_PickData(const vz_PickData& other)
    : vz_BaseObject(VZ_PICKDATA),
      models(other.models),
      elementIds(other.elementIds),
      elementTypes(other.elementTypes),
      nearDepths(other.nearDepths),
      farDepths(other.farDepths) {}

vz_PickData& vz_PickData::operator=(const vz_PickData& other) {
    if (this == &other) return *this;
    models = other.models;
    elementIds = other.elementIds;
    elementTypes = other.elementTypes;
    nearDepths = other.nearDepths;
    farDepths = other.farDepths;
    setType(VZ_PICKDATA);
    return *this;
}

void vz_PickData::clearEntries() {
    models.clear();
    elementIds.clear();
    elementTypes.clear();
    nearDepths.clear();
    farDepths.clear();
}

// All five pushes must stay together: the range check counts models alone, so a shorter array
// would be read past its end.
void vz_PickData::appendEntry(vz_Model* model, int id, vz_ObjectType type, double nearDepth,
                              double farDepth) {
    models.push_back(model);
    elementIds.push_back(id);
    elementTypes.push_back(type);
    nearDepths.push_back(nearDepth);
    farDepths.push_back(farDepth);
}

vz_Model* vz_PickData::getEntryModel(int i) const { return inRange(i) ? models[i] : nullptr; }

int vz_PickData::getEntryId(int i) const { return inRange(i) ? elementIds[i] : -1; }

vz_ObjectType vz_PickData::getEntryType(int i) const {
    return inRange(i) ? elementTypes[i] : VZ_BASEOBJECT;
}

double vz_PickData::getEntryNear(int i) const { return inRange(i) ? nearDepths[i] : 0.0; }

double vz_PickData::getEntryFar(int i) const { return inRange(i) ? farDepths[i] : 0.0; }
