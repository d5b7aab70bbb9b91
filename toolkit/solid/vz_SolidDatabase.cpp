// SPDX-License-Identifier: MIT
#include <vz/solid/vz_SolidDatabase.h>

#include <vz/base/vz_Error.h>

// A std::map keyed by id backs these methods. Creation stores the new solid and returns a raw
// pointer to it, which stays valid until destroySolid erases that entry or the database itself
// goes.
vz_Solid* vz_SolidDatabase::createSolid() {
    const int id = nextId++;
    return (solids[id] = std::make_unique<vz_Solid>(id)).get();
}

vz_Solid* vz_SolidDatabase::findSolid(int id) const {
    const auto at = solids.find(id);
    return at == solids.end() ? nullptr : at->second.get();
}

bool vz_SolidDatabase::destroySolid(int id) {
    // erase returns the number of entries removed, so 0 means the id was absent and nothing
    // changed.
    if (solids.erase(id) == 0) {
        putError("vz_SolidDatabase", "destroySolid", 1, formatText("Id Error: no solid %d.", id));
        return false;
    }
    return true;
}

std::vector<vz_Solid*> vz_SolidDatabase::getSolids() const {
    std::vector<vz_Solid*> list;
    list.reserve(solids.size());
    for (const auto& entry : solids) list.push_back(entry.second.get());
    return list;
}
