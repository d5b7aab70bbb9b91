// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include <vz/base/vz_Export.h>
#include <vz/fileio/vz_ImageFileFormat.h>
#include <vz/math/vz_Vector.h>
#include <vz/offscreen/vz_OffscreenContext.h>
#include <vz/render/vz_GraphicsEngine.h>
#include <vz/scene/vz_DisplayLink.h>

class vz_Image;
class vz_PickData;
class vz_Plane;

// A view without a window: it draws its scene through its own graphics
// engine into an off-screen picture (a vz_OffscreenContext of its own), with
// no X server or display at all. The engine, renderers and GL state are
// those of vz_Window, so both draw the same pictures of the same scene.
//
// Every operation makes the view's context current first and leaves it
// current. Without EGL the view reports once (see vz_OffscreenContext),
// isReady() is false, frames draw nothing, captures fail and the window
// queries answer false; picking by ray still works (it needs no GL).
//
// Derived views hook into drawing by overriding the three hooks, which do
// nothing here; they run with the context current.
class VZ_EXPORT vz_OffscreenView : private vz_DisplayLinkWatcher {
public:
    // samples > 1 asks for a multisampled picture with that many samples;
    // when the GL implementation offers none, the view falls back to one
    // sample (see getSamples). Sizes below 1 are taken as 1.
    vz_OffscreenView(int width, int height, int samples = 0);
    // Detaches from the scene, then deletes the textures the view's engine
    // made (with its context current) before the context goes.
    virtual ~vz_OffscreenView();
    vz_OffscreenView(const vz_OffscreenView&) = delete;
    vz_OffscreenView& operator=(const vz_OffscreenView&) = delete;

    // Whether this process can make off-screen views at all (tries once).
    static bool isAvailable() { return vz_OffscreenContext::isAvailable(); }
    // Whether this view has its GL context and picture.
    bool isReady() const { return glContext.isReady(); }

    // --- frame ---------------------------------------------------------------
    // Not owned. Null detaches; a scene destroyed while attached detaches
    // itself, and the view then draws only its clear colour.
    void attachScene(vz_DisplayLink* scene);
    // The attached scene, or null.
    vz_DisplayLink* getAttachedScene() const { return attachedScene; }
    // Draws one ordinary frame. False when the view is not ready.
    bool renderFrame();
    // Number of frames drawn so far.
    int getFrameCount() const { return frameCount; }
    // New picture size; the next frame applies viewport and projection.
    // Sizes below 1 are taken as 1.
    void resizeView(int width, int height);
    // Size of the picture in pixels.
    int getViewWidth() const { return glContext.getWidth(); }
    int getViewHeight() const { return glContext.getHeight(); }
    // Samples per pixel of the picture (0 when not multisampled).
    int getSamples() const { return glContext.getSamples(); }

    // --- capture -------------------------------------------------------------
    // Reads the last frame into image, top row first; the image takes the
    // view's size. False for a null image or a view that is not ready. A
    // view that has drawn no frame yet reads its cleared picture.
    bool captureImage(vz_Image* image);
    // Captures and writes a bitmap, PNG or JPEG (quality kCaptureJpegQuality).
    bool captureToFile(const std::string& path, vz_ImageFileFormat format);

    // --- view queries (as vz_Window's, in picture pixels, y downward) --------
    // Each answers as the engine's query of the same name (see
    // vz_GraphicsEngine): window points in picture pixels from the top-left
    // corner, y downward; space points in world coordinates. False, with out
    // unwritten, when the view is not ready or the engine's query fails.
    bool windowToSpace(double x, double y, double distance, vz_Vector* out);
    bool windowToPlane(double x, double y, const vz_Plane& plane, vz_Vector* out);
    bool spaceToWindow(vz_Vector position, vz_Vector* out);
    // Replaces the entries of data by the elements drawn within a
    // pickSize x pickSize pixel area centred on window point (x, y); a view
    // that is not ready finds nothing.
    void pickElements(vz_PickData* data, int pickSize, int x, int y);
    // VZ_PICK_CPU (the default) or VZ_PICK_GL_SELECT; see
    // vz_GraphicsEngine::setPickMethod.
    void setPickMethod(vz_PickMethod method) { engine.setPickMethod(method); }
    vz_PickMethod getPickMethod() const { return engine.getPickMethod(); }
    // The nearest face hit by the world-space ray origin + t * direction (t >= 0);
    // needs no GL context, so it works on a view that is not ready.
    bool pickRay(const vz_Vector& origin, const vz_Vector& direction, vz_RayHit* hit) {
        return engine.pickRay(origin, direction, hit);
    }

    // --- engine options ------------------------------------------------------
    // Face sets drawn with vertex arrays (on from construction) or vertex by
    // vertex.
    void setVertexArrayMode(bool on) { engine.setVertexArrayMode(on); }
    bool getVertexArrayMode() const { return engine.getVertexArrayMode(); }
    // Skips rebinding the texture bound last (on from construction).
    void setTextureBindCache(bool on) { engine.setTextureBindCache(on); }
    bool getTextureBindCache() const { return engine.getTextureBindCache(); }
    // Bytes held in the textures this view's engine made.
    int getTextureBytes() const { return engine.getTextureBytes(); }
    // The view's engine, for options the view does not pass through.
    vz_GraphicsEngine& getEngine() { return engine; }

    // The GL vendor/renderer/version line of this view's context ("" when
    // not ready).
    std::string describeContext() { return glContext.describe(); }

protected:
    // Makes the view's context current; false when the view is not ready.
    bool useContext();

    // Hooks for derived views, run inside renderFrame with the context
    // current: afterInit once, after the GL state of the first frame is set;
    // beforeFrame and afterFrame around the drawing of every frame.
    virtual void afterInit() {}
    virtual void beforeFrame() {}
    virtual void afterFrame() {}

private:
    void displayLinkDestroyed(vz_DisplayLink* link) override;

    // Not owned; the view is registered with the scene, which detaches
    // itself when destroyed while attached.
    vz_DisplayLink* attachedScene = nullptr;
    vz_OffscreenContext glContext;  // owned: the view's GL context and picture
    vz_GraphicsEngine engine;       // owned
    int frameCount = 0;
    bool glStateSet = false;  // setupGLState has run on the context
};
