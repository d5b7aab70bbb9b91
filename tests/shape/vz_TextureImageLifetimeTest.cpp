// SPDX-License-Identifier: MIT
// A texture never points at a destroyed image: an image destroyed while shown
// leaves the texture without one; a texture destroyed or given another image
// first is not told anything.
#include <gtest/gtest.h>

#include <memory>

#include <vz/image/vz_Image.h>
#include <vz/shape/vz_Texture.h>

TEST(TextureImageLifetime, AnImageDestroyedWhileShownLeavesEveryTextureWithoutImage) {
    auto image = std::make_unique<vz_Image>(8, 8);
    vz_RectTexture rect(2.0f, 2.0f);
    vz_TriTexture tri;
    rect.setImage(image.get());
    tri.setImage(image.get());
    image.reset();
    EXPECT_EQ(rect.getImage(), nullptr);
    EXPECT_EQ(tri.getImage(), nullptr);
}

TEST(TextureImageLifetime, TexturesThatLeftFirstAreNotTouchedByTheImagesEnd) {
    struct Case {
        const char* name;
        void (*leave)(std::unique_ptr<vz_RectTexture>&, vz_Image* other);
    };
    const Case cases[] = {
        {"texture destroyed", [](std::unique_ptr<vz_RectTexture>& t, vz_Image*) { t.reset(); }},
        {"other image shown",
         [](std::unique_ptr<vz_RectTexture>& t, vz_Image* other) { t->setImage(other); }},
        {"image set to null",
         [](std::unique_ptr<vz_RectTexture>& t, vz_Image*) { t->setImage(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vz_Image other(4, 4);
        auto image = std::make_unique<vz_Image>(8, 8);
        auto texture = std::make_unique<vz_RectTexture>();
        texture->setImage(image.get());
        c.leave(texture, &other);
        vz_Image* const shown = texture ? texture->getImage() : nullptr;
        image.reset();  // would write into a destroyed texture without the fix
        if (texture) {
            EXPECT_EQ(texture->getImage(), shown);
        }
    }
}

TEST(TextureImageLifetime, ACopiedImageIsNotWatchedByTheSourcesTextures) {
    auto source = std::make_unique<vz_Image>(8, 8);
    vz_RectTexture texture;
    texture.setImage(source.get());
    auto copy = std::make_unique<vz_Image>(*source);
    copy.reset();
    EXPECT_EQ(texture.getImage(), source.get());
    source.reset();
    EXPECT_EQ(texture.getImage(), nullptr);
}
