// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/render/vz_DrawState.h>

class vz_Image;
class vz_Model;

// Draws models whose shape is a texture kind (rectangle, triangle, mesh or
// face set) and keeps the GL texture objects made from their images. The
// graphics engine enables GL_TEXTURE_2D before handing a texture model over.
//
// Texture objects belong to the GL context they were made in: each renderer
// (one per graphics engine, so one per view) lists the textures it made and
// the context they live in. An image drawn in two views has a texture in
// each. Destroying a renderer or releasing its textures touches only its own.
// Names are deleted only while their context is current; a renderer that
// finds another context current forgets its textures instead (they die with
// their context). The lists assume one GL thread.
class VZ_EXPORT vz_TextureDraw {
public:
    // No textures yet; array mode and the bind cache off, its own draw state.
    vz_TextureDraw();
    // Releases this renderer's textures (releaseAllTextures).
    virtual ~vz_TextureDraw();
    vz_TextureDraw(const vz_TextureDraw&) = delete;
    vz_TextureDraw& operator=(const vz_TextureDraw&) = delete;

    // Array mode submits a textured face set with one indexed draw.
    void setVertexArrayMode(bool on) { vertexArrayMode = on; }

    // With the cache on, binding (and the environment calls with it) is
    // skipped when the texture is the one bound last.
    void setBindCache(bool on) { bindCache = on; }
    bool getBindCache() const { return bindCache; }

    // Forgets the last bound texture and starts a new pass, in which each
    // texture's name is checked with GL once before it is bound; the engine
    // calls it at the start of every model-list pass, so the first texture
    // model of a frame binds, and after a model's own draw hooks.
    void resetBoundTexture() {
        lastBoundTexture = 0;
        ++pass;
    }
    // The state cache shared with the engine's other renderers (not owned;
    // the engine's outlives its renderers' use of it): lighting, material,
    // shade model and client arrays go through it. Null returns to this
    // renderer's own, which caches nothing.
    void setDrawState(vz_DrawState* shared) { state = shared != nullptr ? shared : &ownState; }

    // Draws one texture-kind model, creating or re-uploading the texture of
    // its image first. A pick pass draws the plain geometry under element
    // names, without texture or material.
    void drawTexture(vz_Model* model, bool lightsOn, bool pickPass);

    // Deletes this renderer's textures (when its context is current, else
    // forgets them) and gives each of their images texture name 0 again,
    // unless another context still holds a texture of it; the next draw
    // creates a fresh texture in whatever context is then current.
    void releaseAllTextures();
    // Deletes the textures of one image in every renderer that holds one.
    // vz_Image calls it (through its release hook) when it releases its
    // pixels. A renderer whose context is not current deletes the name the
    // next time it draws a texture.
    static void releaseImageTexture(vz_Image* image);
    // Bytes held in this renderer's textures: buffer width * height * 4
    // summed over them, saturated at the largest int.
    int getTextureBytes() const;

private:
    struct Entry {
        unsigned int name;
        vz_Image* image;              // not owned: an image leaves through releaseImageTexture
        std::uint64_t uploadedChange; // the image's change count the texture shows
        std::int64_t bytes;
        std::uint64_t verifiedPass;   // the pass in which GL last confirmed the name
    };
    Entry* findEntry(const vz_Image* image);
    bool inOwnContext() const;
    void adoptCurrentContext();
    void flushPendingDeletes();
    void dropEntry(std::size_t index, bool deleteNow);
    void forgetEntries();
    static void handOver(vz_Image* image, unsigned int droppedName);

    std::vector<Entry> entries;               // the textures made in `context`
    std::vector<unsigned int> pendingDeletes; // names to delete when `context` is current again
    const void* context = nullptr;            // GL context of the entries; null before the first
    std::int64_t bytes = 0;
    bool vertexArrayMode = false;
    bool bindCache = false;
    unsigned int lastBoundTexture = 0;
    std::uint64_t pass = 1;  // see resetBoundTexture
    vz_DrawState ownState;
    vz_DrawState* state = &ownState;
};
