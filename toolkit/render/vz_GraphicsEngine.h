// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <vz/base/vz_Export.h>
#include <vz/math/vz_Matrix.h>
#include <vz/math/vz_Vector.h>
#include <vz/render/vz_CpuPick.h>
#include <vz/render/vz_DrawState.h>
#include <vz/render/vz_FrameLayer.h>
#include <vz/render/vz_FrameStatistics.h>
#include <vz/render/vz_ViewState.h>

class vz_DisplayLink;
class vz_FaceDraw;
class vz_Image;
class vz_IndexFaceSet;
class vz_LineDraw;
class vz_Model;
class vz_PickData;
class vz_Plane;
class vz_PointDraw;
class vz_ProjectBase;
class vz_Scene;
class vz_Shape;
class vz_TextureDraw;

// Turns a scene into OpenGL calls, one frame at a time. A view holds one
// engine and calls it from its draw operation with its GL context current.
// Per frame the engine sets viewport and projection when needed, takes the
// background colour, blending and fog from a scene, loads the inverse camera
// transform, turns the first eight light models into GL lights and hands
// every model, after its transform, to the face, point and line renderers
// (or the texture renderer); overlay models follow without depth test.
//
// The engine keeps no copy of the scene: the attached display link is read
// afresh every frame and must stay alive while attached.
class VZ_EXPORT vz_GraphicsEngine {
public:
    // Counts GL contexts made or lost by all engines in the process: one per
    // prepare and one per discardTextures. Above 2, engines no longer trust
    // viewport and projection to survive between frames and re-apply them
    // every frame. Constant-initialised, so it is valid before any dynamic
    // initialiser runs.
    static inline std::uint32_t contextGeneration = 0;

    // No scene, no size and no GL calls until prepare and setupGLState; the
    // renderers are made here and owned by the engine. Destroying it deletes
    // its renderer's textures where their context is current (else forgets
    // them) and its frame layer.
    vz_GraphicsEngine();
    virtual ~vz_GraphicsEngine();
    // The engine owns its renderers; a copy would have to duplicate them.
    vz_GraphicsEngine(const vz_GraphicsEngine&) = delete;
    vz_GraphicsEngine& operator=(const vz_GraphicsEngine&) = delete;

    // Start of life of a view: forgets the scene, stores the size, turns on
    // vertex arrays and the texture bind cache. Issues no GL calls.
    void prepare(int width, int height);
    // Stores the size; the next ordinary frame re-applies viewport and projection.
    void resizeView(int width, int height);
    // Null allowed. The next frame applies the display link's projection and,
    // for a scene, its fog, even when it has the id and projection revision of
    // the one attached before (ids are reused once a display link is gone).
    void attachScene(vz_DisplayLink* link);

    // The standing GL state of a new context. Polygon offset and smooth
    // points and lines are left off here: the frame switches them on only
    // around what needs them (offset for faces that the same model's edges
    // or points go over, smoothing for the points and lines themselves),
    // because the rasteriser's triangle path is slower with them on. The
    // offset's size is chosen here from the depth buffer's bits.
    void setupGLState();
    // Polygon offset units in use (set by setupGLState): 1 for depth buffers
    // of up to 24 bits, more for deeper ones.
    float getPolygonOffsetUnits() const { return polygonOffsetUnits; }
    // 0 back-left, 1 back-right, any other the back buffer.
    void selectDrawBuffer(int eye);

    // One ordinary frame.
    void renderView();
    // One stereo eye (0 left, 1 right), after selectDrawBuffer for that eye.
    void renderEye(int eye);

    // Vertex arrays for the face, line, point and texture renderers (one
    // indexed draw per face set) or immediate mode; prepare turns them on.
    void setVertexArrayMode(bool on);
    bool getVertexArrayMode() const { return vertexArrayMode; }

    // View-frustum culling of drawn frames (on at construction): a model
    // whose world bounding sphere lies wholly outside the view volume (of
    // the frame, or of each stereo eye) is not handed to the renderers.
    // Only models that cannot change the picture by being left out are
    // culled: plain vz_Model objects (a derived class's draw hooks always
    // run) showing a face set, in frames whose lists hold no texture shape
    // and no model of a derived class (those draw with whatever GL state
    // the models before them left). Models without bounds are drawn. The
    // selection pass of VZ_PICK_GL_SELECT is never culled.
    void setFrustumCulling(bool on) { frustumCulling = on; }
    bool getFrustumCulling() const { return frustumCulling; }
    // Back-to-front drawing of blended models (off at construction, so the
    // list order is kept): with it on and the scene blending, the ordinary
    // models whose material is translucent (diffuse or ambient alpha below
    // 1) are drawn after the others, far to near by the distance of their
    // bounding sphere's centre (their origin without bounds) along the
    // view direction; equal distances keep the list order. Overlays and the
    // selection pass keep the list order.
    void setBackToFrontSorting(bool on) { backToFrontSorting = on; }
    bool getBackToFrontSorting() const { return backToFrontSorting; }
    // What the last drawn frame drew (both eyes of a stereo frame).
    const vz_FrameStatistics& getFrameStatistics() const { return frameStatistics; }
    // The matrices the engine draws, picks and converts with.
    vz_ViewState& getViewState() { return viewState; }
    // Skips rebinding the texture bound last; prepare turns it on.
    void setTextureBindCache(bool on);
    bool getTextureBindCache() const;

    // Deletes the GL textures this engine made (its context is going away;
    // other engines keep theirs) and counts a new context generation.
    void discardTextures();
    // Bytes held in the GL textures this engine made.
    int getTextureBytes() const;

    // --- view queries: on demand, outside the frame, with the context current.
    // Window coordinates are pixels from the top-left corner, y downward.

    // Draws the scene in selection mode through a pickSize x pickSize pixel
    // area centred on window point (x, y) and replaces the entries of data by
    // one per element hit, in the order GL reports them. A null data is
    // ignored. Leaves the ordinary viewport and projection loaded.
    void pickElements(vz_PickData* data, int pickSize, int x, int y);
    // Which pass answers pickElements: VZ_PICK_CPU (the default) works the
    // entries out geometrically without drawing; VZ_PICK_GL_SELECT draws the
    // scene in GL selection mode. Both give the same entries (see vz_CpuPick).
    void setPickMethod(vz_PickMethod method) { pickMethod = method; }
    vz_PickMethod getPickMethod() const { return pickMethod; }
    // The nearest face of a pickable model on the ray origin + t * direction
    // (world coordinates, t >= 0): model, face, point and distance. Needs no
    // GL context. False, with hit untouched, without a scene or a hit.
    bool pickRay(const vz_Vector& origin, const vz_Vector& direction, vz_RayHit* hit);
    // The GL state of the current context that the CPU pick follows:
    // culling and polygon offset.
    static vz_CpuPick::DrawState currentDrawState();
    // Where the view line through window point (x, y) meets the plane. False,
    // with out unwritten, without a scene, for an empty view, or when the
    // line runs parallel to the plane.
    bool windowToPlane(double x, double y, const vz_Plane& plane, vz_Vector* out);
    // The point at the given distance from the camera along the view line
    // through window point (x, y). False, with out unwritten, without a
    // scene or for an empty view.
    bool windowToSpace(double x, double y, double distance, vz_Vector* out);
    // Window x, window y and depth (0 near ... 1 far) of a space point under
    // the projection currently loaded. False, with out unwritten, for an
    // empty view or a point in the camera's plane.
    bool spaceToWindow(const vz_Vector& position, vz_Vector* out);
    // Projection x camera view matrix and the viewport (x, y, width, height)
    // that the conversions above work with; whatever draws at world points
    // over the frame (labels, manipulators) uses the same.
    vz_Matrix getViewProjection(int viewportOut[4]);
    // Reads the view's colour buffer into image, top row first, resizing it
    // to the view. fromBackBuffer reads the back buffer as it stands (inside
    // a draw, before the swap). Otherwise the picture on show: the frame kept
    // at the end of the last renderView when keeping is on (see
    // setKeepShownFrame), else the front buffer as GL returns it (a
    // composited or software GL may return black once swapped). The scene is
    // never drawn again for a capture, so no model hook runs and no scene
    // flag is used up. False for a null image.
    bool captureImage(vz_Image* image, bool fromBackBuffer);
    // With keeping on, every renderView ends by copying the finished frame
    // (the one the swap will show) into the engine, so a later front capture
    // delivers exactly what is on show. Off at construction: it costs one
    // read-back per frame.
    void setKeepShownFrame(bool on);
    // The view size the engine draws and captures at.
    int getViewWidth() const { return viewWidth; }
    int getViewHeight() const { return viewHeight; }
    // Whether finished frames are kept for capture (see setKeepShownFrame).
    bool getKeepShownFrame() const { return keepShownFrame; }


    // The layer drawn over every frame (null: none). The engine takes it
    // over; a layer already set is destroyed (its GL objects released first).
    void setFrameLayer(std::unique_ptr<vz_FrameLayer> layer);
    vz_FrameLayer* getFrameLayer() const { return frameLayer.get(); }

private:
    void applyViewProjection();
    void applyEyeProjection(int eye);
    // Viewport of the view size and the projection of p (the default one
    // without a display link); the modelview the identity.
    void loadViewportAndProjection(const vz_ProjectBase* p);
    // Lets the world-matrix cache forget models no longer drawn, now and then.
    void sweepViewState();
    void applySceneState(bool updateProjection);
    void applyFog(vz_Scene* scene);
    void applyCamera();
    void applyEyeCamera(int eye);
    void applyCameraTransform(const vz_Model* camera);
    // Loads a row-major matrix onto GL's current matrix.
    static void loadMatrix(const vz_Matrix& m);
    // Draws the lists. perEye: a stereo eye, whose overlays use the ordinary
    // view unless the display link draws them per eye.
    void drawDisplayLists(bool pickPass, bool perEye = false);
    void drawModelList(const std::vector<vz_Model*>& models, bool lightsOn, bool pickPass);
    // The ordinary models in back-to-front order (see setBackToFrontSorting).
    const std::vector<vz_Model*>& sortedModels(const std::vector<vz_Model*>& models);
    bool setupLights();
    void drawModel(vz_Model* model, bool lightsOn, bool pickPass);
    // Whether the frame may leave models out at all (see setFrustumCulling);
    // the answer is kept in cullCheck until the lists or attachments change.
    bool cullingAllowed();
    // Whether the model's bounding sphere lies wholly outside the view volume.
    // set: the model's face set, or null for a shape without bounds.
    bool outsideView(const vz_Model* model, const vz_IndexFaceSet* set, const vz_Matrix& world);
    void countTriangles(const vz_Model* model, const vz_Shape* shape, const vz_IndexFaceSet* faceSet);
    void dispatchRenderers(vz_Model* model, bool lightsOn, bool pickPass);

    void applyPickProjection(int pickSize, int x, int y);
    // Turns the selection buffer's hit records into entries of data.
    void decodeHits(vz_PickData* data, int hits);
    // The projection loaded last times the camera's view matrix.
    vz_Matrix computeViewProjection();
    void setViewport(int width, int height);
    // The near and far points of the view line through window point (x, y).
    bool windowToLine(double x, double y, vz_Vector* nearPoint, vz_Vector* farPoint);
    // Reads the current read buffer into readBuffer and then into image.
    void readPixelsInto(vz_Image* image);
    // Reads the current read buffer (view size, tightly packed RGB rows,
    // bottom row first) into rows.
    void readRgbRows(std::vector<std::uint8_t>& rows);
    // Stores RGB rows of the view size, bottom row first, into image.
    void storeRgbRows(const std::vector<std::uint8_t>& rows, vz_Image* image) const;

    std::unique_ptr<vz_PointDraw> pointDraw;
    std::unique_ptr<vz_LineDraw> lineDraw;
    std::unique_ptr<vz_FaceDraw> faceDraw;
    std::unique_ptr<vz_TextureDraw> textureDraw;
    vz_DisplayLink* displayLink = nullptr;  // not owned: the application's scene
    int lastProjectionRevision = -1;
    int lastDisplayId = -1;
    int viewWidth = 0;
    int viewHeight = 0;
    // Selection buffer of the pick pass: room for 512 two-name hit records.
    static constexpr int kSelectBufferSize = 2560;
    std::uint32_t selectBuffer[kSelectBufferSize] = {};
    bool vertexArrayMode = false;
    bool viewportDirty = false;
    bool textureActive = false;  // whether this engine left GL_TEXTURE_2D enabled
    // Models in the order the last pick pass named them: index = pick name.
    std::vector<vz_Model*> pickModels;  // not owned
    // The GL viewport (x, y, width, height) the engine set last; the view
    // size until it sets one.
    int viewport[4] = {0, 0, 0, 0};
    bool viewportSet = false;
    // RGB rows of the last capture, bottom row first as GL reads them.
    std::vector<std::uint8_t> readBuffer;
    // GL state of the renderers within a frame, shared by the face, line and
    // point renderers. Forgotten at the start of every frame or pass and
    // after anything the engine does not control has drawn (a model's own
    // draw hooks, the texture renderer).
    vz_DrawState drawState{true};
    float polygonOffsetUnits = 1.0f;
    bool keepShownFrame = false;
    // The last finished frame while keeping is on (RGB rows, bottom first);
    // emptied when keeping is turned off. Its size is the view size then.
    std::vector<std::uint8_t> shownFrame;
    int shownWidth = 0;
    int shownHeight = 0;
    vz_PickMethod pickMethod = VZ_PICK_CPU;
    // World matrices of the models, shared with the CPU pick.
    vz_ViewState viewState;
    vz_CpuPick cpuPick{&viewState};
    // The projection loaded into GL last (identity until one is) and the
    // camera's view matrix of the pass being drawn.
    vz_Matrix loadedProjection;
    vz_Matrix cameraView;
    // The culling planes of loadedProjection * cameraView (a, b, c of unit
    // length; a point p is inside where a x + b y + c z + d >= 0), and the
    // clip rows they come from; recomputed when either matrix changes.
    double cullPlanes[6][4] = {};
    vz_Matrix cullClip;
    bool cullPlanesValid = false;
    bool frustumCulling = true;
    bool cullThisPass = false;  // decided per drawn pass by cullingAllowed
    // The last answer of cullingAllowed and the stamps it holds for.
    struct CullCheck {
        const vz_DisplayLink* link = nullptr;  // not owned; only compared
        std::uint64_t lists = 0;               // the link's list revision
        std::uint64_t attachments = 0;         // vz_Revision::ATTACHMENT
        bool allowed = false;
    };
    CullCheck cullCheck;
    bool backToFrontSorting = false;
    std::vector<vz_Model*> drawOrder;  // scratch of sortedModels
    std::vector<std::pair<double, std::size_t>> blendedOrder;  // scratch of sortedModels
    int framesSinceSweep = 0;
    vz_FrameStatistics frameStatistics;  // filled by each frame
    // Owned: its GL objects live in this engine's context and go with
    // discardTextures, as the textures do.
    std::unique_ptr<vz_FrameLayer> frameLayer;
};
