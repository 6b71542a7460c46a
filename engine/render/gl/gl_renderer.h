#pragma once
// The OpenGL renderer: at the frame loop's render step it draws every enabled camera in depth
// order (sky or clear colour, opaque meshes, outlines, blended meshes, 3D texts and particles,
// then the camera's blur), then the interface on top, into a picture at the game's render
// resolution (the Screen's size), and shows that picture letterboxed in the window.
//
// What it draws comes from the render registry and the canvases' list, never from a scan of
// the objects; opaque meshes that stay still are drawn merged by material (StaticBatcher).
//
// Screenshots read that picture, so they do not depend on the window's size.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/engine_system.h"
#include "engine/core/mesh.h"
#include "engine/render/gl/gl_objects.h"
#include "engine/render/gl/shaders.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/sprite_batch.h"
#include "engine/render/static_batches.h"

namespace eng {
class Engine;
class Camera;
class Material;
class MeshRenderer;
struct RenderSettings;
}  // namespace eng

namespace eng::gl {

class Window;

struct FrameStats {
    int cameras = 0;
    int drawCalls = 0;
    int meshes = 0;            // mesh draws, a static batch counting once
    int staticBatches = 0;     // of those, draws of merged static geometry
    int batchedRenderers = 0;  // renderers drawn by those batches
    int outlines = 0;          // inverted-hull draws
    int spriteDraws = 0;       // interface, 3D text and particle draws
    int particles = 0;
    int interfaceTriangles = 0;
};

class GlRenderer : public EngineSystem {
public:
    GlRenderer(Engine& engine, Window& window);
    ~GlRenderer() override;

    // False when the shaders did not build; Error() says why, and nothing is drawn.
    bool Ready() const { return ready_; }
    const std::string& Error() const { return error_; }

    int Order() const override { return 1000; }
    void OnRender() override;
    void OnSceneUnloaded() override { sweep_pending_ = true; }

    // Shows the last picture again (the window was uncovered or resized while paused).
    void Present();
    // Waits for each frame to be finished by the graphics card, so timings include it.
    void SetSynchronous(bool on) { synchronous_ = on; }
    // The last picture, bottom row first, RGBA.
    std::vector<std::uint8_t> ReadFrame(int& width, int& height);
    const FrameStats& Stats() const { return stats_; }
    GlyphAtlas& Atlas() { return atlas_; }

private:
    struct GpuMesh;
    struct TextureTarget;
    struct MeshDraw;
    struct Hull;

    void DrawCamera(Camera& camera);
    void DrawSky(const Camera& camera, const Material& sky);
    // Meshes in three passes: opaque surfaces, outlines, then blended surfaces far to near.
    void DrawSurfaces(const Camera& camera, const glm::mat4& viewProj,
                      const RenderSettings& settings);
    // What the camera sees of this frame's renderers, into the pass lists.
    void CollectSurfaces(const Camera& camera, const glm::mat4& view);
    void DrawSurface(const MeshDraw& d);
    void DrawHulls(const glm::vec3& eye, const glm::mat4& viewProj, const RenderSettings& settings);
    // World sprites pass the scene's settings (fogged, depth-tested); the interface passes none.
    void DrawSprites(const SpriteBatch& batch, const glm::mat4& matrix,
                     const glm::vec3& cameraPosition, const RenderSettings* fog);
    void Blur(const Camera& camera, float radius);
    void SetFog(const Program& p, const RenderSettings* settings);
    // Vertices to upload: position first, normal and colour at their offsets.
    struct VertexData {
        const void* vertices;
        std::size_t bytes;
        GLsizei stride;
        std::size_t normalAt, colorAt;
        GLenum colorType;  // GL_UNSIGNED_BYTE (normalised) or GL_FLOAT
    };
    void Upload(std::unique_ptr<GpuMesh>& slot, const SharedMesh& mesh, const VertexData& data);
    GpuMesh* MeshFor(const SharedMesh& mesh);
    // A static batch's merged mesh, with its float colours.
    const GpuMesh* BatchMeshFor(const StaticBatcher::Batch& batch);
    // The mesh with its smoothed normals, for outlines.
    const GpuMesh* HullMeshFor(const SharedMesh& mesh);
    RenderTarget* TargetFor(const std::shared_ptr<ui::Texture>& texture);
    // The scene's programs, built now unless the first frames built them already; false (and
    // nothing drawn from then on) when one does not build.
    bool SceneProgramsReady();
    // Until the first frame with a camera, the frames use the time the driver spends drawing
    // their picture (flushed first, shown after): the scene's programs are built, then each
    // way the scene's passes draw is drawn once where nobody sees it, so that a driver which
    // makes its code for a way of drawing when first asked (a software one does) has made it
    // before the first frame that shows a scene. It stops as soon as the picture is drawn (at
    // least one step a frame); what is left is done by the first frame that needs it.
    void PrepareWhileDrawing();
    bool BuildNextSceneProgram();
    bool WarmUp(int step);  // false once there is no such step
    void EndPreparing();
    void UploadAtlas();
    void BindTarget(RenderTarget& target);
    void Sweep();

    Engine& engine_;
    Window& window_;
    const Api& gl_;
    Programs programs_;
    // The mesh program's uniforms set for every surface drawn.
    struct SurfaceUniforms {
        GLint model = -1, normal = -1, color = -1, shading = -1;
    } surface_uniforms_;
    bool ready_ = false;
    std::string error_;
    bool synchronous_ = false;
    // A scene went: its meshes' copies are let go before the next scene's are uploaded.
    bool sweep_pending_ = false;
    bool preparing_ = true;
    int warm_step_ = 0;
    RenderTarget warm_target_;  // formats of the picture's, one pixel
    SharedMesh warm_mesh_;
    std::unique_ptr<GpuMesh> warm_batch_;  // the static batches' vertex layout

    RenderTarget screen_;
    RenderTarget blur_a_, blur_b_;
    VertexArray empty_vao_;
    VertexArray sprite_vao_;
    Buffer sprite_vbo_, sprite_ibo_;
    Texture atlas_texture_;
    GlyphAtlas atlas_;
    SpriteBatch batch_;
    std::map<const Mesh*, std::unique_ptr<GpuMesh>> meshes_;
    std::map<const Mesh*, std::unique_ptr<GpuMesh>> batch_meshes_;
    std::map<const ui::Texture*, std::unique_ptr<TextureTarget>> targets_;
    StaticBatcher batcher_;
    // The pass lists, kept between frames for their capacity.
    std::vector<MeshDraw> opaque_, blended_;
    std::vector<Hull> hulls_;
    std::vector<bool> batch_taken_;
    FrameStats stats_;
};

}  // namespace eng::gl
