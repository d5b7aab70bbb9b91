#pragma once

class vz_Image;
class vz_Model;

// Draws models whose shape is a texture kind (rectangle, triangle, mesh or
// face set) and keeps the GL texture objects made from their images. The
// graphics engine enables GL_TEXTURE_2D before handing a texture model over.
//
// Texture objects are listed process-wide, not per renderer: every view and
// GL context shares one list, so that all of them can be deleted when a
// context goes away and the memory they hold can be reported. The list
// assumes one GL thread.
class vz_TextureDraw {
public:
    vz_TextureDraw();
    // Deletes every listed texture (the current GL context must be the one
    // the textures were made in, or none).
    virtual ~vz_TextureDraw();
    vz_TextureDraw(const vz_TextureDraw&) = delete;
    vz_TextureDraw& operator=(const vz_TextureDraw&) = delete;

    // Array mode submits a textured face set with one indexed draw.
    void setVertexArrayMode(bool on) { vertexArrayMode = on; }

    // With the cache on, binding (and the environment calls with it) is
    // skipped when the texture is the one bound last.
    void setBindCache(bool on) { bindCache = on; }
    bool getBindCache() const { return bindCache; }

    // Forgets the last bound texture; the engine calls it at the start of
    // every model-list pass so the first texture model of a frame binds.
    void resetBoundTexture() { lastBoundTexture = 0; }

    // Draws one texture-kind model, creating or re-uploading the texture of
    // its image first. A pick pass draws the plain geometry under element
    // names, without texture or material.
    void drawTexture(vz_Model* model, bool lightsOn, bool pickPass);

    // Deletes every listed texture and gives every listed image texture
    // name 0 again, so the next draw creates a fresh texture in whatever
    // context is then current.
    static void releaseAllTextures();
    // Deletes the texture of one image, if it is listed. vz_Image calls it
    // (through its release hook) when it releases its pixels.
    static void releaseImageTexture(vz_Image* image);
    // Bytes held in listed textures: buffer width * height * 4 summed over
    // them, saturated at the largest int.
    static int getTextureBytes();

private:
    bool vertexArrayMode = false;
    bool bindCache = false;
    unsigned int lastBoundTexture = 0;
};
