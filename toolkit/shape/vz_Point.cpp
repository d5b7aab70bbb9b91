// SPDX-License-Identifier: MIT
#include <vz/shape/vz_Point.h>

// Keeps a set of points under stable ids, with a drawn flag and a colour id for each. The
// positions live in an id-managed array, and two vectors indexed by the same ids run alongside it.
// Two counters follow the hidden and the coloured points in use, so the questions about the whole
// set need no walk; each method that changes a flag, a colour or the set itself must keep them in
// step.
vz_Point::vz_Point(const std::vector<vz_Vector>* vectors) : vz_Shape(VZ_SHAPE) {
    setType(VZ_POINT);
    vz_Shape::palette = &ownPalette;
    reset(false);
    setPoints(vectors);
}

// The vectors are emptied together with the ids, so that pushPoint extends them afresh.
void vz_Point::emptySet() {
    points.resetIds();
    drawnFlags.clear();
    colorIds.clear();
    hiddenCount = 0;
    coloredCount = 0;
}

bool vz_Point::setPoints(const std::vector<vz_Vector>* vectors) {
    emptySet();
    if (vectors != nullptr) {
        for (const vz_Vector& v : *vectors) pushPoint(v);
    }
    return true;
}

// Both checks come before the set is emptied, so a null pointer leaves the points alone here,
// unlike in the overload above. A count of 0 with a valid pointer empties the set.
bool vz_Point::setPoints(int count, const vz_Vector* vectors) {
    if (count < 0) return false;
    if (vectors == nullptr) return true;
    emptySet();
    for (int i = 0; i < count; ++i) pushPoint(vectors[i]);
    return true;
}

int vz_Point::pushPoint(const vz_Vector& position) {
    const int id = points.append(vz_FVector(position));
    // The flags hold one entry per id ever given, so a new highest id extends
    // them and a reused id starts afresh in its old entry.
    const auto index = static_cast<std::size_t>(id);
    if (index >= drawnFlags.size()) {
        drawnFlags.resize(index + 1, 1);
        colorIds.resize(index + 1, -1);
    }
    // The counters need no change: removePoint already took the id's former state out of them.
    drawnFlags[index] = 1;
    colorIds[index] = -1;
    return id;
}

bool vz_Point::setPoint(int id, const vz_Vector& position) {
    if (!points.isInUse(id)) return false;
    *points.at(id) = vz_FVector(position);
    return true;
}

bool vz_Point::removePoint(int id) {
    if (!points.remove(id)) return false;
    const auto index = static_cast<std::size_t>(id);
    // The entries keep their old values, but the counters cover points in use only, so this
    // point's share is removed now.
    if (drawnFlags[index] == 0) --hiddenCount;
    if (colorIds[index] >= 0) --coloredCount;
    return true;
}

vz_FVector* vz_Point::getPoint(int id) { return points.isInUse(id) ? points.at(id) : nullptr; }

const vz_FVector* vz_Point::getPoint(int id) const {
    return points.isInUse(id) ? points.at(id) : nullptr;
}

void vz_Point::setPointDrawn(int id, bool drawn) {
    if (!points.isInUse(id)) return;
    unsigned char& flag = drawnFlags[static_cast<std::size_t>(id)];
    // Counts only a real change, so hiding a point twice adds one.
    if (!drawn && flag == 1) {
        ++hiddenCount;
        flag = 0;
    } else if (drawn && flag == 0) {
        --hiddenCount;
        flag = 1;
    }
}

bool vz_Point::isPointDrawn(int id) const {
    return points.isInUse(id) && drawnFlags[static_cast<std::size_t>(id)] == 1;
}

void vz_Point::setPointColorId(int id, int colorId) {
    if (!points.isInUse(id)) return;
    int& stored = colorIds[static_cast<std::size_t>(id)];
    if (colorId >= 0) {
        // Going from -1 to 4 adds one to the count, from 4 to 7 nothing, and a negative id then
        // takes it off again.
        if (stored < 0) ++coloredCount;
        stored = colorId;
    } else {
        if (stored >= 0) --coloredCount;
        stored = -1;
    }
}

int vz_Point::getPointColorId(int id) const {
    return points.isInUse(id) ? colorIds[static_cast<std::size_t>(id)] : -2;
}

void vz_Point::reset(bool clearPalette) {
    emptySet();
    if (clearPalette) clearMaterial();
}
