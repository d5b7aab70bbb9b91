// SPDX-License-Identifier: MIT
#include <vz/render/vz_TextureDraw.h>

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <vz/base/vz_Error.h>
#include <vz/image/vz_Image.h>
#include <vz/math/vz_FVector.h>
#include <vz/math/vz_Vector.h>
#include <vz/model/vz_Model.h>
#include <vz/render/vz_DrawSupport.h>
#include <vz/render/vz_GLContextIdentity.h>
#include <vz/shape/vz_IndexFaceSet.h>
#include <vz/shape/vz_Shape.h>
#include <vz/shape/vz_Texture.h>

namespace {

// Smaller buffers draw nothing: 64 is the smallest side the image's buffer
// rule produces, so only empty images fall below it.
constexpr int kMinTextureSide = 64;

// Rows of a changed region, gathered for glTexSubImage2D. Plain memory, so
// one buffer serves every renderer. Made on first use and never destroyed.
std::vector<std::uint8_t>& scratchBuffer() {
    static std::vector<std::uint8_t>* const instance = new std::vector<std::uint8_t>;
    return *instance;
}

// Every live texture renderer, so that an image releasing its pixels reaches
// the textures each GL context holds of it. Bookkeeping only: no GL object
// is process-wide. Made on first use and never destroyed, since images with
// static storage may release their textures during static destruction.
std::vector<vz_TextureDraw*>& liveRenderers() {
    static std::vector<vz_TextureDraw*>* const instance = new std::vector<vz_TextureDraw*>;
    return *instance;
}

std::int64_t bufferBytes(const vz_Image& image) {
    return static_cast<std::int64_t>(image.getBufferWidth()) * image.getBufferHeight() * 4;
}

bool hasDrawableBuffer(const vz_Image& image) {
    return image.getBufferWidth() >= kMinTextureSide && image.getBufferHeight() >= kMinTextureSide;
}

// The texture shape behind a model's shape when its kind is one of the four
// texture kinds; the kind alone is not trusted.
vz_Texture* textureOf(vz_Shape* shape) {
    if (!shape) return nullptr;
    switch (shape->getType()) {
        case VZ_RECTTEXTURE:
        case VZ_TRITEXTURE:
        case VZ_MESHTEXTURE:
        case VZ_IFSTEXTURE:
            return dynamic_cast<vz_Texture*>(shape);
        default:
            return nullptr;
    }
}

GLint environmentMode(int textureMode) {
    switch (textureMode) {
        case VZ_TEXMODE_REPLACE:
            return GL_REPLACE;
        case VZ_TEXMODE_DECAL:
            return GL_DECAL;
        default:
            return GL_MODULATE;
    }
}

// The picture's share of the buffer; texture coordinates given as fractions
// of the picture are scaled by it.
struct ImageScale {
    float sx;
    float sy;
};

ImageScale imageScale(const vz_Image& image) {
    return ImageScale{static_cast<float>(static_cast<double>(image.getWidth()) / image.getBufferWidth()),
                      static_cast<float>(static_cast<double>(image.getHeight()) / image.getBufferHeight())};
}

// The unit normal of a triangle, false when it has no area.
bool triangleNormal(const vz_Vector& p0, const vz_Vector& p1, const vz_Vector& p2, vz_Vector& normal) {
    normal = cross(p1 - p0, p2 - p0);
    return normal.unitize();
}

void vertex(const vz_Vector& p) { glVertex3d(p.x, p.y, p.z); }

GLuint createTexture(vz_Image& image, int samplingMode) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (samplingMode == VZ_SAMPLING_NEAREST || samplingMode == VZ_SAMPLING_LINEAR) {
        const GLint filter = samplingMode == VZ_SAMPLING_NEAREST ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.getBufferWidth(), image.getBufferHeight(), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, image.getPixelData());

    image.setTextureName(name);
    image.clearChanged();
    // From now on an image that releases its pixels must release its
    // texture too.
    vz_Image::setTextureReleaseHook(&vz_TextureDraw::releaseImageTexture);
    return name;
}

// Sends the changed region, clipped to the picture; nothing when the clipped
// region is empty.
void uploadRegion(const vz_Image& image, int rx, int ry, int rw, int rh) {
    const int iw = image.getWidth();
    const int ih = image.getHeight();
    // 64-bit ends, so that no corner of a caller's region can overflow.
    const std::int64_t x0 = std::max(rx, 0);
    const std::int64_t y0 = std::max(ry, 0);
    const std::int64_t x1 = std::min<std::int64_t>(static_cast<std::int64_t>(rx) + rw, iw);
    const std::int64_t y1 = std::min<std::int64_t>(static_cast<std::int64_t>(ry) + rh, ih);
    if (x1 <= x0 || y1 <= y0) return;
    const int cx = static_cast<int>(x0);
    const int cy = static_cast<int>(y0);
    const int cw = static_cast<int>(x1 - x0);
    const int ch = static_cast<int>(y1 - y0);

    std::vector<std::uint8_t>& scratch = scratchBuffer();
    const std::size_t rowBytes = static_cast<std::size_t>(cw) * 4u;
    const std::size_t needed = rowBytes * static_cast<std::size_t>(ch);
    if (scratch.size() < needed) {
        try {
            scratch.resize(needed);
        } catch (const std::bad_alloc&) {
            return;
        }
    }
    if (scratch.empty()) return;

    // The region's rows in buffer order (bottom first): scratch row k holds
    // buffer row ih - cy - ch + k, columns cx ... cx + cw - 1.
    const std::uint8_t* pixels = image.getPixelData();
    const std::size_t bufferRowBytes = static_cast<std::size_t>(image.getBufferWidth()) * 4u;
    for (int i = 0; i < ch; ++i) {
        const std::size_t bufferRow = static_cast<std::size_t>(ih - cy - i - 1);
        std::memcpy(scratch.data() + static_cast<std::size_t>(ch - i - 1) * rowBytes,
                    pixels + bufferRow * bufferRowBytes + static_cast<std::size_t>(cx) * 4u, rowBytes);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, cx, ih - ch - cy, cw, ch, GL_RGBA, GL_UNSIGNED_BYTE,
                    scratch.data());
}

// Sends what changed since this context's copy was made. The image's changed
// region covers what changed since its flag was last cleared, so the region
// alone is enough only when this copy was current then; when another
// context's upload cleared it since, the whole buffer goes. Returns the bytes
// the texture now holds.
std::int64_t updateTexture(vz_Image& image, bool regionSuffices) {
    glBindTexture(GL_TEXTURE_2D, image.getTextureName());
    GLint glWidth = 0;
    GLint glHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &glWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &glHeight);
    const int bw = image.getBufferWidth();
    const int bh = image.getBufferHeight();

    if (glWidth == bw && glHeight == bh) {
        int rx = 0, ry = 0, rw = 0, rh = 0;
        image.getChangedRegion(rx, ry, rw, rh);
        if (!regionSuffices || rw < 1 || rh < 1) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE,
                            image.getPixelData());
        } else {
            uploadRegion(image, rx, ry, rw, rh);
        }
    } else {
        // The buffer was resized under the texture: send it whole again.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, bw, bh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.getPixelData());
    }
    image.clearChanged();
    return bufferBytes(image);
}

// --- geometry ------------------------------------------------------------------

void rectCorners(const vz_RectTexture& rect, float& hw, float& hh) {
    hw = rect.getWidth() / 2.0f;
    hh = rect.getHeight() / 2.0f;
}

void drawRect(const vz_RectTexture& rect, const vz_Image& image) {
    if (!hasDrawableBuffer(image)) return;
    float s0 = 0.0f, t0 = 0.0f, s1 = 0.0f, t1 = 0.0f;
    if (rect.isRepeat()) {
        // The whole buffer repeats, independent of the picture's share.
        s1 = rect.getRepeatU();
        t1 = rect.getRepeatV();
    } else {
        const ImageScale scale = imageScale(image);
        s0 = rect.getRegionStart().x * scale.sx;
        t0 = rect.getRegionStart().y * scale.sy;
        s1 = rect.getRegionEnd().x * scale.sx;
        t1 = rect.getRegionEnd().y * scale.sy;
    }
    float hw = 0.0f, hh = 0.0f;
    rectCorners(rect, hw, hh);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex3f(-hw, -hh, 0.0f);
    glTexCoord2f(s1, t0);
    glVertex3f(hw, -hh, 0.0f);
    glTexCoord2f(s1, t1);
    glVertex3f(hw, hh, 0.0f);
    glTexCoord2f(s0, t1);
    glVertex3f(-hw, hh, 0.0f);
    glEnd();
}

void pickRect(const vz_RectTexture& rect, const vz_Image& image) {
    if (!hasDrawableBuffer(image)) return;
    float hw = 0.0f, hh = 0.0f;
    rectCorners(rect, hw, hh);
    glPushName(0);
    glBegin(GL_QUADS);
    glVertex3f(-hw, -hh, 0.0f);
    glVertex3f(hw, -hh, 0.0f);
    glVertex3f(hw, hh, 0.0f);
    glVertex3f(-hw, hh, 0.0f);
    glEnd();
    glPopName();
}

void drawTri(const vz_TriTexture& tri, const vz_Image& image) {
    if (!hasDrawableBuffer(image)) return;
    vz_Vector normal;
    if (!triangleNormal(tri.getPosition(0), tri.getPosition(1), tri.getPosition(2), normal)) {
        putError("vz_Window", "DrawTriTextureObj", 1, "Triangle Normal Vector Error.");
        return;
    }
    const ImageScale scale = imageScale(image);
    glBegin(GL_TRIANGLES);
    glNormal3d(normal.x, normal.y, normal.z);
    for (int i = 0; i < 3; ++i) {
        const vz_TexCoord t = tri.getTexCoord(i);
        glTexCoord2f(t.x * scale.sx, t.y * scale.sy);
        vertex(tri.getPosition(i));
    }
    glEnd();
}

void pickTri(const vz_TriTexture& tri, const vz_Image& image) {
    if (!hasDrawableBuffer(image)) return;
    glPushName(0);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 3; ++i) vertex(tri.getPosition(i));
    glEnd();
    glPopName();
}

void drawMesh(const vz_MeshTexture& mesh, const vz_Image& image) {
    if (!hasDrawableBuffer(image)) return;
    const int count = mesh.getTriangleCount();
    if (count < 1) return;
    const std::vector<vz_Vector>& p = mesh.getPositions();
    const std::vector<vz_TexCoord>& t = mesh.getTexCoords();
    // Degenerate triangles are reported before the batch opens: a report
    // may show an alert box, which must not happen between glBegin and glEnd.
    vz_Vector normal;
    for (std::size_t first = 0; first < 3 * static_cast<std::size_t>(count); first += 3) {
        if (!triangleNormal(p[first], p[first + 1], p[first + 2], normal)) {
            putError("vz_Window", "DrawMeshTextureObj", 1, "Normal Vector Error.");
        }
    }
    const ImageScale scale = imageScale(image);
    glBegin(GL_TRIANGLES);
    for (std::size_t first = 0; first < 3 * static_cast<std::size_t>(count); first += 3) {
        if (!triangleNormal(p[first], p[first + 1], p[first + 2], normal)) continue;
        glNormal3d(normal.x, normal.y, normal.z);
        for (std::size_t c = first; c < first + 3; ++c) {
            glTexCoord2f(t[c].x * scale.sx, t[c].y * scale.sy);
            vertex(p[c]);
        }
    }
    glEnd();
}

void pickMesh(const vz_MeshTexture& mesh, const vz_Image& image) {
    if (!hasDrawableBuffer(image)) return;
    const std::vector<vz_Vector>& p = mesh.getPositions();
    const int count = mesh.getTriangleCount();
    for (int k = 0; k < count; ++k) {
        const std::size_t first = 3 * static_cast<std::size_t>(k);
        glPushName(static_cast<GLuint>(k) * 3u);
        glBegin(GL_TRIANGLES);
        for (std::size_t c = first; c < first + 3; ++c) vertex(p[c]);
        glEnd();
        glPopName();
    }
}

// The face set's arrays cover every vertex and every corner, so nothing
// below reads past their ends.
bool arraysComplete(const vz_IndexFaceSet& faceSet, int corners, bool withNormals) {
    const std::size_t vertices = static_cast<std::size_t>(faceSet.getVertexCount());
    const std::size_t indices = static_cast<std::size_t>(corners) * static_cast<std::size_t>(faceSet.getFaceCount());
    return faceSet.getPositions().size() >= vertices && faceSet.getFaceIndices().size() >= indices &&
           (!withNormals || faceSet.getVertexNormals().size() >= vertices);
}

void drawFaceSet(vz_IFSTexture& ifs, const vz_Image& image, bool vertexArrayMode, vz_DrawState& state) {
    if (!hasDrawableBuffer(image)) return;
    // Without one coordinate per vertex an array draw would read past the
    // coordinates: such a face set is not drawn textured.
    if (!ifs.hasCoordPerVertex()) return;
    vz_IndexFaceSet& faceSet = ifs.getFaceSet();
    // Returns at once when the normals are current; also catches vertex
    // normals left pending by a flat draw of the same face set.
    faceSet.updateVertexNormals();
    int corners = 0;
    GLenum primitive = GL_TRIANGLES;
    if (!vz_DrawSupport::facePrimitive(faceSet, corners, primitive)) return;
    if (!arraysComplete(faceSet, corners, true)) return;
    const int faces = faceSet.getFaceCount();
    if (faces < 1) return;

    const std::vector<vz_FVector>& positions = faceSet.getPositions();
    const std::vector<vz_FVector>& normals = faceSet.getVertexNormals();
    const std::vector<int>& indices = faceSet.getFaceIndices();
    const std::vector<vz_TexCoord>& coords = ifs.getTexCoords();

    state.setShadeModel(GL_SMOOTH);
    if (vertexArrayMode) {
        state.setClientArrays(true, true, true, false);
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glNormalPointer(GL_FLOAT, 0, normals.data());
        glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
        glDrawElements(primitive, corners * faces, GL_UNSIGNED_INT, indices.data());
        // The coordinate pointer refers to this shape's data: no later array
        // draw may fetch through it.
        state.setClientArrays(true, true, false, false);
        return;
    }
    glBegin(primitive);
    const std::size_t total = static_cast<std::size_t>(corners) * static_cast<std::size_t>(faces);
    for (std::size_t c = 0; c < total; ++c) {
        const std::size_t v = static_cast<std::size_t>(indices[c]);
        glNormal3fv(&normals[v].x);
        glTexCoord2fv(&coords[v].x);
        glVertex3fv(&positions[v].x);
    }
    glEnd();
}

void pickFaceSet(vz_IFSTexture& ifs) {
    const vz_IndexFaceSet& faceSet = ifs.getFaceSet();
    int corners = 0;
    GLenum primitive = GL_TRIANGLES;
    if (!vz_DrawSupport::facePrimitive(faceSet, corners, primitive)) return;
    if (!arraysComplete(faceSet, corners, false)) return;
    const std::vector<vz_FVector>& positions = faceSet.getPositions();
    const std::vector<int>& indices = faceSet.getFaceIndices();
    const int faces = faceSet.getFaceCount();
    for (int f = 0; f < faces; ++f) {
        glPushName(static_cast<GLuint>(f) * 3u);
        glBegin(GL_POLYGON);
        for (int c = 0; c < corners; ++c) {
            const std::size_t v = static_cast<std::size_t>(indices[static_cast<std::size_t>(f * corners + c)]);
            glVertex3fv(&positions[v].x);
        }
        glEnd();
        glPopName();
    }
}

}  // namespace

vz_TextureDraw::vz_TextureDraw() { liveRenderers().push_back(this); }

vz_TextureDraw::~vz_TextureDraw() {
    releaseAllTextures();
    std::vector<vz_TextureDraw*>& live = liveRenderers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

vz_TextureDraw::Entry* vz_TextureDraw::findEntry(const vz_Image* image) {
    for (Entry& e : entries) {
        if (e.image == image) return &e;
    }
    return nullptr;
}

bool vz_TextureDraw::inOwnContext() const { return context != nullptr && context == vz_currentGLContext(); }

void vz_TextureDraw::adoptCurrentContext() {
    const void* now = vz_currentGLContext();
    if (context == now) return;
    // Textures of another context (one that went away, or the view's context
    // was re-created) cannot be deleted from here, nor used: they are
    // forgotten, and die with their context.
    if (context != nullptr) forgetEntries();
    context = now;
}

void vz_TextureDraw::flushPendingDeletes() {
    if (pendingDeletes.empty() || !inOwnContext()) return;
    glDeleteTextures(static_cast<GLsizei>(pendingDeletes.size()), pendingDeletes.data());
    pendingDeletes.clear();
}

void vz_TextureDraw::dropEntry(std::size_t index, bool deleteNow) {
    const Entry e = entries[index];
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
    bytes -= e.bytes;
    if (deleteNow) {
        glDeleteTextures(1, &e.name);
    } else {
        pendingDeletes.push_back(e.name);
    }
    if (e.image) handOver(e.image, e.name);
}

void vz_TextureDraw::handOver(vz_Image* image, unsigned int droppedName) {
    if (image->getTextureName() != droppedName) return;
    // The image's name stays non-zero while any context still holds a
    // texture of it, so its release still reaches that one.
    for (vz_TextureDraw* other : liveRenderers()) {
        if (const Entry* e = other->findEntry(image)) {
            image->setTextureName(e->name);
            return;
        }
    }
    image->clearChanged();
    image->setTextureName(0);
}

void vz_TextureDraw::forgetEntries() {
    std::vector<Entry> old;
    old.swap(entries);
    bytes = 0;
    pendingDeletes.clear();
    for (const Entry& e : old) {
        if (e.image) handOver(e.image, e.name);
    }
}

void vz_TextureDraw::drawTexture(vz_Model* model, bool lightsOn, bool pickPass) {
    if (!model || !(model->getDrawFlags() & VZ_DRAW_TEXTURE)) return;
    vz_Texture* texture = textureOf(model->getAttachedShape());
    if (!texture || !texture->getImage()) return;
    // Repeats over a picture of other than power-of-two sides draw a copy
    // resampled to fill its buffer.
    vz_Image& image = *texture->getDrawImage();

    if (pickPass) {
        switch (texture->getType()) {
            case VZ_RECTTEXTURE:
                if (auto* rect = dynamic_cast<vz_RectTexture*>(texture)) pickRect(*rect, image);
                break;
            case VZ_TRITEXTURE:
                if (auto* tri = dynamic_cast<vz_TriTexture*>(texture)) pickTri(*tri, image);
                break;
            case VZ_MESHTEXTURE:
                if (auto* mesh = dynamic_cast<vz_MeshTexture*>(texture)) pickMesh(*mesh, image);
                break;
            default:
                if (auto* ifs = dynamic_cast<vz_IFSTexture*>(texture)) pickFaceSet(*ifs);
                break;
        }
        return;
    }

    switch (texture->getMaterialMode()) {
        case VZ_SHAPEMAT_NONE:
            return;
        case VZ_SHAPEMAT_ID:
            // Unlike the face renderer, the entry of the shape's colour ID.
            state->setLighting(lightsOn);
            state->setMaterial(texture->getMaterial(texture->getColorID()), lightsOn);
            break;
        default:
            if (const vz_Material* m = model->getEffectiveMaterial()) {
                state->setLighting(lightsOn);
                state->setMaterial(m, lightsOn);
            }
            break;
    }

    adoptCurrentContext();
    flushPendingDeletes();

    // A new texture may get the name of one deleted since the last bind, so
    // the cache cannot vouch for it.
    bool created = false;
    // Asked once per texture and pass: within a pass only a model's own
    // hooks could delete it, and the engine starts a new pass after them.
    Entry* entry = findEntry(&image);
    if (entry && entry->verifiedPass != pass && !glIsTexture(entry->name)) {
        dropEntry(static_cast<std::size_t>(entry - entries.data()), false);
        pendingDeletes.pop_back();  // not a texture: nothing to delete
        entry = nullptr;
    }
    if (!entry) {
        const std::uint64_t change = image.getChangeCount();
        const GLuint made = createTexture(image, texture->getSamplingMode());
        entries.push_back(Entry{made, &image, change, bufferBytes(image), pass});
        bytes += bufferBytes(image);
        entry = &entries.back();
        created = true;
    } else if (entry->uploadedChange != image.getChangeCount()) {
        const std::uint64_t change = image.getChangeCount();
        const bool regionSuffices =
            image.isChanged() && entry->uploadedChange == image.getClearedChangeCount();
        const std::int64_t held = updateTexture(image, regionSuffices);
        bytes += held - entry->bytes;
        entry->bytes = held;
        entry->uploadedChange = change;
    }
    entry->verifiedPass = pass;
    image.setTextureName(entry->name);

    const unsigned int name = entry->name;
    if (!bindCache || created || name != lastBoundTexture) {
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, environmentMode(texture->getTextureMode()));
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    lastBoundTexture = name;

    // The hook gets a copy: the texture stays the image's whatever it does.
    unsigned int hookName = name;
    model->beforeTextureDraw(&hookName);

    switch (texture->getType()) {
        case VZ_RECTTEXTURE:
            if (auto* rect = dynamic_cast<vz_RectTexture*>(texture)) drawRect(*rect, image);
            break;
        case VZ_TRITEXTURE:
            if (auto* tri = dynamic_cast<vz_TriTexture*>(texture)) drawTri(*tri, image);
            break;
        case VZ_MESHTEXTURE:
            if (auto* mesh = dynamic_cast<vz_MeshTexture*>(texture)) drawMesh(*mesh, image);
            break;
        default:
            if (auto* ifs = dynamic_cast<vz_IFSTexture*>(texture)) drawFaceSet(*ifs, image, vertexArrayMode, *state);
            break;
    }

    state->setLighting(lightsOn);
}

void vz_TextureDraw::releaseAllTextures() {
    if (!inOwnContext()) {
        // Another context (or none) is current: the names mean nothing here.
        forgetEntries();
        return;
    }
    flushPendingDeletes();
    while (!entries.empty()) dropEntry(entries.size() - 1, true);
    bytes = 0;
}

void vz_TextureDraw::releaseImageTexture(vz_Image* image) {
    if (!image || image->getTextureName() == 0) return;
    for (vz_TextureDraw* renderer : liveRenderers()) {
        if (Entry* e = renderer->findEntry(image)) {
            // A context that is not current deletes the name the next time it
            // draws textures (or dies with it); the image is let go now.
            renderer->dropEntry(static_cast<std::size_t>(e - renderer->entries.data()),
                                renderer->inOwnContext());
        }
    }
}

int vz_TextureDraw::getTextureBytes() const {
    return static_cast<int>(std::clamp<std::int64_t>(bytes, 0, INT_MAX));
}
