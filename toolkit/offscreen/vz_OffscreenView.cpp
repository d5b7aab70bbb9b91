// SPDX-License-Identifier: MIT
#include <vz/offscreen/vz_OffscreenView.h>

#include <GL/gl.h>

#include <vz/fileio/vz_ImageWriters.h>
#include <vz/image/vz_Image.h>
#include <vz/render/vz_PickData.h>

// Draws a scene through a graphics engine into an off-screen picture and reads that picture back
// as an image or a file. Operations that need GL first call useContext and give up when it fails.
// The context holds the picture and its size, which construction and resizing pass on to the
// engine.
vz_OffscreenView::vz_OffscreenView(int width, int height, int samples)
    : glContext(width, height, samples) {
    // The size is read back from the context, which raises values below 1: a request for 0 x 50
    // prepares the engine for 1 x 50.
    engine.prepare(glContext.getWidth(), glContext.getHeight());
}

vz_OffscreenView::~vz_OffscreenView() {
    // Needs no GL, so the scene drops its pointer to this watcher even when the context is
    // unusable.
    attachScene(nullptr);
    // The engine deletes the textures of the context current at the time.
    if (useContext()) engine.discardTextures();
}

bool vz_OffscreenView::useContext() { return glContext.makeCurrent(); }

void vz_OffscreenView::attachScene(vz_DisplayLink* scene) {
    if (attachedScene && attachedScene != scene) attachedScene->removeWatcher(this);
    attachedScene = scene;
    if (scene) scene->addWatcher(this);
    engine.attachScene(scene);
}

void vz_OffscreenView::displayLinkDestroyed(vz_DisplayLink* link) {
    if (link == attachedScene) {
        attachedScene = nullptr;
        engine.attachScene(nullptr);
    }
}

bool vz_OffscreenView::renderFrame() {
    if (!useContext()) return false;
    // Waits for the first frame with a current context; a resize keeps the flag, as the context's
    // state carries over.
    if (!glStateSet) {
        glViewport(0, 0, glContext.getWidth(), glContext.getHeight());
        engine.setupGLState();
        glStateSet = true;
        afterInit();
    }
    beforeFrame();
    engine.renderView();
    afterFrame();
    // Counted after the hooks, so during the first frame they still read 0.
    ++frameCount;
    return true;
}

void vz_OffscreenView::resizeView(int width, int height) {
    // Taken before the resize, which may lose the context; a view that never had one skips the
    // discard.
    const bool hadContext = glContext.isReady();
    glContext.resize(width, height);
    engine.resizeView(glContext.getWidth(), glContext.getHeight());
    // A context lost with its picture took its textures along.
    if (hadContext && !glContext.isReady()) engine.discardTextures();
}

bool vz_OffscreenView::captureImage(vz_Image* image) {
    if (image == nullptr || !useContext()) return false;
    // The picture is single-buffered: it holds the last frame as drawn (once
    // the samples of a multisampled view are resolved into it).
    glContext.resolve();
    return engine.captureImage(image, false);
}

bool vz_OffscreenView::captureToFile(const std::string& path, vz_ImageFileFormat format) {
    vz_Image image;
    if (!captureImage(&image)) return false;
    switch (format) {
        case VZ_IMAGE_PNG:
            return writeImagePNG(path, image);
        case VZ_IMAGE_JPEG:
            return writeImageJPEG(path, image, kCaptureJpegQuality);
        default:
            return writeImageBMP(path, image);
    }
}

bool vz_OffscreenView::windowToSpace(double x, double y, double distance, vz_Vector* out) {
    return useContext() && engine.windowToSpace(x, y, distance, out);
}

bool vz_OffscreenView::windowToPlane(double x, double y, const vz_Plane& plane, vz_Vector* out) {
    return useContext() && engine.windowToPlane(x, y, plane, out);
}

bool vz_OffscreenView::spaceToWindow(vz_Vector position, vz_Vector* out) {
    return useContext() && engine.spaceToWindow(position, out);
}

void vz_OffscreenView::pickElements(vz_PickData* data, int pickSize, int x, int y) {
    if (data == nullptr) return;
    if (!useContext()) {
        // Entries from an earlier pick must not pass for hits of this one.
        data->clearEntries();
        return;
    }
    engine.pickElements(data, pickSize, x, y);
}
