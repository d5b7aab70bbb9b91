// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/solid/vz_Solid.h>

// The solids of an application, each under an id the database gives (from 1,
// never reused). The database owns its solids: destroying one (or the
// database) destroys the solid and detaches its history.
class VZ_EXPORT vz_SolidDatabase {
public:
    // Empty; destroying the database destroys every solid it holds.
    vz_SolidDatabase() = default;
    ~vz_SolidDatabase() = default;
    vz_SolidDatabase(const vz_SolidDatabase&) = delete;
    vz_SolidDatabase& operator=(const vz_SolidDatabase&) = delete;

    // A new solid under the next id (from 1, never reused), owned by the
    // database.
    vz_Solid* createSolid();  // empty
    vz_Solid* findSolid(int id) const;  // null when there is none
    // False with a report when there is no solid with the id.
    bool destroySolid(int id);
    // Solids held now (ids are not reused, so the highest id may be larger).
    int getSolidCount() const { return static_cast<int>(solids.size()); }
    // The solids in ascending id order.
    std::vector<vz_Solid*> getSolids() const;

private:
    std::map<int, std::unique_ptr<vz_Solid>> solids;  // owned
    int nextId = 1;
};
