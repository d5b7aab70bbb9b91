// SPDX-License-Identifier: MIT
#include <vz/shape/vz_Texture.h>

#include <gtest/gtest.h>

#include <vector>

#include <vz/image/vz_Image.h>
#include <vz/material/vz_Material.h>

namespace {

// The items every kind shares, read through the common base.
void expectFreshTexture(const vz_Texture& texture, vz_ObjectType type) {
    EXPECT_EQ(texture.getType(), type);
    EXPECT_EQ(texture.getImage(), nullptr);
    EXPECT_EQ(texture.getTextureMode(), 0);
    EXPECT_EQ(texture.getSamplingMode(), 0);
    // A plain shape starts with no material mode; a texture starts in palette mode although its
    // palette is still empty.
    EXPECT_EQ(texture.getMaterialMode(), VZ_SHAPEMAT_PALETTE);
    EXPECT_EQ(texture.getPaletteSize(), 0);
}

}  // namespace

TEST(Texture, EveryKindStartsWithoutImageInPaletteModeWithAnEmptyPalette) {
    // Each temporary lives until the end of its full expression, so the reference stays valid
    // throughout the call.
    expectFreshTexture(vz_Texture(), VZ_TEXTURE);
    expectFreshTexture(vz_RectTexture(), VZ_RECTTEXTURE);
    expectFreshTexture(vz_TriTexture(), VZ_TRITEXTURE);
    expectFreshTexture(vz_MeshTexture(), VZ_MESHTEXTURE);
    expectFreshTexture(vz_IFSTexture(), VZ_IFSTEXTURE);
}

TEST(Texture, CommonItemsAndPaletteAreTheShapesOwn) {
    vz_Image image(64, 64);
    vz_TriTexture texture;
    texture.setImage(&image);
    texture.setTextureMode(VZ_TEXMODE_DECAL);
    texture.setSamplingMode(-4);  // kept: the renderer treats it as the GL defaults
    EXPECT_EQ(texture.getImage(), &image);
    EXPECT_EQ(texture.getTextureMode(), VZ_TEXMODE_DECAL);
    EXPECT_EQ(texture.getSamplingMode(), -4);

    vz_Material m;
    m.setAmbient(0.0f, 0.0f, 1.0f);
    texture.pushPalette(m);
    // The push selected palette mode; setting the ID afterwards moves it to ID mode, with 0 naming
    // the one entry just pushed.
    texture.setColorID(0);
    EXPECT_EQ(texture.getPaletteSize(), 1);
    EXPECT_EQ(texture.getMaterialMode(), VZ_SHAPEMAT_ID);
    EXPECT_EQ(*texture.getMaterial(texture.getColorID()), m);
    // A second triangle still has an empty palette, so entries belong to the object and not to the
    // kind.
    EXPECT_EQ(vz_TriTexture().getPaletteSize(), 0);
}

TEST(Texture, RectangleKeepsSizeRepeatAndRegion) {
    vz_RectTexture rect(3.0f, 2.0f);
    EXPECT_EQ(rect.getWidth(), 3.0f);
    EXPECT_EQ(rect.getHeight(), 2.0f);
    EXPECT_FALSE(rect.isRepeat());
    EXPECT_EQ(rect.getRepeatU(), 1.0f);
    EXPECT_EQ(rect.getRepeatV(), 1.0f);
    // Without a region set, the rectangle spans the full range from (0, 0) to (1, 1).
    EXPECT_EQ(rect.getRegionStart(), vz_TexCoord(0.0, 0.0));
    EXPECT_EQ(rect.getRegionEnd(), vz_TexCoord(1.0, 1.0));

    rect.setSize(8.0f, 4.0f);
    rect.setRepeat(true);
    rect.setRepeatFactors(2.5f, 3.0f);
    // These fractions are exact in binary, so the checks below can compare for equality without a
    // tolerance.
    rect.setTextureRegion(vz_TexCoord(0.25, 0.5), vz_TexCoord(0.75, 1.0));
    EXPECT_EQ(rect.getWidth(), 8.0f);
    EXPECT_EQ(rect.getHeight(), 4.0f);
    EXPECT_TRUE(rect.isRepeat());
    EXPECT_EQ(rect.getRepeatU(), 2.5f);
    EXPECT_EQ(rect.getRepeatV(), 3.0f);
    EXPECT_EQ(rect.getRegionStart(), vz_TexCoord(0.25, 0.5));
    EXPECT_EQ(rect.getRegionEnd(), vz_TexCoord(0.75, 1.0));
}

TEST(Texture, TriangleCornersOutsideThreeAreRefused) {
    vz_TriTexture tri;
    // The three positions come first, then the three coordinates: corner 1 gets (4, 5, 6) and
    // corner 2 gets (0.5, 0.6).
    tri.setTriangle({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6});
    EXPECT_EQ(tri.getPosition(1), vz_Vector(4, 5, 6));
    EXPECT_EQ(tri.getTexCoord(2), vz_TexCoord(0.5, 0.6));
    EXPECT_TRUE(tri.setCorner(0, {9, 9, 9}, {1, 1}));
    EXPECT_EQ(tri.getPosition(0), vz_Vector(9, 9, 9));
    // The nearest values on either side of the valid range 0 to 2.
    for (int corner : {-1, 3}) {
        EXPECT_FALSE(tri.setCorner(corner, {5, 5, 5}, {1, 1}));
        // Reading a bad corner yields a default value, not a neighbouring corner's data.
        EXPECT_EQ(tri.getPosition(corner), vz_Vector());
        EXPECT_EQ(tri.getTexCoord(corner), vz_TexCoord());
    }
    // Corner 2 lies next to the refused 3 and must still hold what setTriangle gave it.
    EXPECT_EQ(tri.getPosition(2), vz_Vector(7, 8, 9));
}

TEST(Texture, MeshTakesOnlyWholeTrianglesWithOneCoordinatePerCorner) {
    vz_MeshTexture mesh;
    EXPECT_EQ(mesh.getTriangleCount(), 0);
    const std::vector<vz_Vector> six(6, vz_Vector(1, 2, 3));
    const std::vector<vz_TexCoord> sixCoords(6, vz_TexCoord(0.5, 0.5));
    // Fatal on failure, because the refusals below are judged by whether these two triangles
    // survive.
    ASSERT_TRUE(mesh.setMesh(six, sixCoords));
    EXPECT_EQ(mesh.getTriangleCount(), 2);

    struct Case {
        std::size_t positions, coords;
    };
    // 5 and 4 match in count but are not multiples of three; 6 with 3 and 3 with 6 are whole
    // triangles whose counts differ.
    for (const Case& c : {Case{5, 5}, Case{6, 3}, Case{3, 6}, Case{4, 4}}) {
        EXPECT_FALSE(mesh.setMesh(std::vector<vz_Vector>(c.positions), std::vector<vz_TexCoord>(c.coords)))
            << c.positions << " / " << c.coords;
        // A refused call leaves the earlier mesh whole: two triangles and six coordinates.
        EXPECT_EQ(mesh.getTriangleCount(), 2);
        EXPECT_EQ(mesh.getTexCoords().size(), 6u);
    }
    // Zero is a multiple of three and the counts agree, so empty lists are accepted and replace
    // the mesh.
    EXPECT_TRUE(mesh.setMesh({}, {}));
    EXPECT_EQ(mesh.getTriangleCount(), 0);
    // Filled again because the mesh was just emptied, which would leave clearMesh nothing to
    // prove.
    ASSERT_TRUE(mesh.setMesh(six, sixCoords));
    mesh.clearMesh();
    EXPECT_EQ(mesh.getTriangleCount(), 0);
    EXPECT_TRUE(mesh.getPositions().empty());
}

TEST(Texture, FaceSetTextureNeedsOneCoordinatePerVertex) {
    vz_IFSTexture ifs;
    EXPECT_TRUE(ifs.hasCoordPerVertex());  // no vertices, no coordinates
    const vz_Vector corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const int quad[4] = {0, 1, 2, 3};
    // One four-cornered face over four vertices; from here on the texture needs four coordinates.
    ASSERT_TRUE(ifs.getFaceSet().buildFromArrays(1, 4, quad, 4, corners, 0));
    EXPECT_FALSE(ifs.hasCoordPerVertex());
    ifs.setTexCoords({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_TRUE(ifs.hasCoordPerVertex());
    EXPECT_EQ(ifs.getTexCoords()[2], vz_TexCoord(1, 1));
    // Unlike setMesh, a wrong count is taken here: one coordinate against four vertices shows up
    // only in hasCoordPerVertex.
    ifs.setTexCoords({{0, 0}});
    EXPECT_FALSE(ifs.hasCoordPerVertex());
}
