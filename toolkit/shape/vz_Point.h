// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_FVector.h>
#include <vz/math/vz_Vector.h>
#include <vz/shape/vz_Array.h>
#include <vz/shape/vz_Palette.h>
#include <vz/shape/vz_Shape.h>

// A shape of free points, such as particles or markers. Each point keeps its
// id until it is removed; a removed id is handed to a later point, the most
// recently removed first. Every point has a drawn flag and an optional
// palette colour id. Positions are stored in single precision.
class VZ_EXPORT vz_Point : public vz_Shape {
public:
    // Starts with one point per vector, ids 0, 1, 2, ...; empty for null.
    explicit vz_Point(const std::vector<vz_Vector>* vectors = nullptr);
    // Virtual through vz_Shape.
    ~vz_Point() override = default;

    // Empties the set, then appends one point per vector (none for null).
    bool setPoints(const std::vector<vz_Vector>* vectors);
    // False for a negative count; true without change for a null pointer;
    // otherwise the set becomes the count points.
    bool setPoints(int count, const vz_Vector* vectors);

    // A new point, drawn and without colour.
    int pushPoint(const vz_Vector& position);
    // False for an id not in use.
    bool setPoint(int id, const vz_Vector& position);
    // Frees the id for a later point; false for an id not in use.
    bool removePoint(int id);
    // Null for an id not in use.
    vz_FVector* getPoint(int id);
    const vz_FVector* getPoint(int id) const;
    // The number of points in use.
    int getPointCount() const { return points.getCount(); }

    // Ignored for an id not in use.
    void setPointDrawn(int id, bool drawn);
    // Whether the point is drawn (false for an id not in use), and whether
    // every point in use is.
    bool isPointDrawn(int id) const;
    bool isAllDrawn() const { return hiddenCount == 0; }

    // A negative colour id stores -1 (no colour). Ignored for an id not in use.
    void setPointColorId(int id, int colorId);
    // -1 for a point without colour, -2 for an id not in use.
    int getPointColorId(int id) const;
    // Whether no point in use has a colour id.
    bool isAllUncolored() const { return coloredCount == 0; }

    // Empties the set; with clearPalette the palette too (clearMaterial).
    void reset(bool clearPalette);

    // The positions by id, for the renderers: walk ids with nextInUse, or
    // hand getData() over whole when isGapFree().
    const vz_Array<vz_FVector>& getPoints() const { return points; }

private:
    void emptySet();

    vz_Palette ownPalette;  // owned; vz_Shape::palette points here
    vz_Array<vz_FVector> points;
    std::vector<unsigned char> drawnFlags;  // per id ever given: 1 drawn, 0 hidden
    int hiddenCount = 0;                    // points in use whose flag is 0
    std::vector<int> colorIds;              // per id ever given: palette index, -1 for none
    int coloredCount = 0;                   // points in use with a colour id of 0 or more
};
