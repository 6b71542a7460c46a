/*
 * Draws a frame: the cameras' pictures, then the interface, then the finished picture letterboxed
 * into the window. OnRender drives it all; DrawCamera clears, draws sky, surfaces and sprites in
 * that order, and blurs if asked. Meshes, static batches and render textures are copied to the
 * driver on first use, cached by address beside a weak pointer to their owner, refreshed when they
 * change, and freed by Sweep. The scene's shaders are built in the spare time of early frames, or
 * at once when a camera first needs them. Methods share the OpenGL state, so many set what they
 * need and put back what later steps rely on.
 */
#include "engine/render/gl/gl_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/render/blur.h"
#include "engine/render/camera.h"
#include "engine/render/gl/desktop_input.h"
#include "engine/render/gl/window.h"
#include "engine/render/interface_draw_list.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_generators.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/outline.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_registry.h"
#include "engine/render/render_texture.h"
#include "engine/render/render_world.h"
#include "engine/render/world_sprites.h"

namespace eng::gl {
namespace {

// Outline widths and blur radii are given in pixels of a picture this tall and scaled to the real
// one: in a viewport 896 high, a width of 6 becomes 3.
constexpr float kReferenceHeight = 1792.0f;

// An ordinary mesh's vertex. The colour stays in four bytes, which the vertex layout normalises,
// so 255 reaches the shader as 1.0.
struct GpuVertex {
    glm::vec3 position;
    glm::vec3 normal;
    std::uint8_t color[4];
};

// A static batch's vertex: colours as floats, the material's colour already in them, exactly
// as the shader would have multiplied it in.
struct BatchVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 color;
};

// Records one attribute in the vertex array bound now, reading from the buffer bound to
// GL_ARRAY_BUFFER now; both must be bound first. The offset is in bytes and travels as a pointer
// because the OpenGL call takes it that way.
void VertexInput(const Api& gl, GLuint slot, GLint size, GLenum type, bool normalized,
                 GLsizei stride, std::size_t offset) {
    gl.EnableVertexAttribArray(slot);
    gl.VertexAttribPointer(slot, size, type, normalized ? GL_TRUE : GL_FALSE, stride,
                           reinterpret_cast<const void*>(offset));
}

// Tests the layer's bit in the camera's mask: layer 5 is seen when bit 5 is set. The `& 31` keeps
// the shift within range, so layer 33 would test bit 1.
bool Seen(const Camera& camera, const GameObject& o) {
    return (camera.cullingMask >> (static_cast<unsigned>(o.layer()) & 31u)) & 1u;
}

}  // namespace

// The driver's copy of one mesh or static batch. Draw lists point straight at it, so it must not
// be remade between collecting surfaces and drawing them.
struct GlRenderer::GpuMesh {
    // Weak, so the cache does not keep a mesh alive; once expired, the slot is stale even if a new
    // mesh has the same address.
    std::weak_ptr<const Mesh> owner;
    // The mesh's version at the last upload; a different one means the contents changed and must
    // be copied again.
    std::uint64_t version = 0;
    VertexArray vao;
    Buffer vbo, ibo;
    GLsizei count = 0;
    // Smoothed normals, only for meshes drawn with an outline (a mesh whose colours are
    // repainted every frame usually has none, so repainting does not redo this).
    Buffer smooth;
    // Tracked apart from `version`, as HullMeshFor refreshes the smoothed normals only when an
    // outline asks for them.
    std::uint64_t smoothVersion = 0;
    bool hasSmooth = false;
};

// The framebuffer behind one render texture, kept until the texture itself is gone.
struct GlRenderer::TextureTarget {
    std::weak_ptr<const ui::Texture> owner;
    RenderTarget target;
};

// One mesh drawn in one material. The pointers are borrowed, so an entry is good only for the
// camera it was collected for.
struct GlRenderer::MeshDraw {
    const GpuMesh* mesh;
    glm::mat4 model;
    const Material* material;
    ShaderKind shader;
    // The object's distance ahead of the camera along its view axis, used to order blended
    // surfaces; 0 for a static batch.
    float depth;
};

// An outline: a copy of the mesh pushed outwards by `width`, in pixels of the reference height,
// and filled with one colour.
struct GlRenderer::Hull {
    const GpuMesh* mesh;
    glm::mat4 model;
    glm::vec4 color;
    float width;
};

// If the interface's programs cannot be built, it returns early with `ready_` unset and the reason
// in `error_`; OnRender and Present then do nothing.
GlRenderer::GlRenderer(Engine& engine, Window& window)
    : engine_(engine), window_(window), gl_(window.gl()) {
    RenderWorld::Of(engine_);
    // The scene's programs wait: the first frames build them while the driver draws.
    if (!programs_.BuildInterface(gl_, &error_)) return;
    // The core profile refuses to draw without a vertex array bound, so full-screen triangles,
    // which read no vertex buffer, bind this empty one.
    empty_vao_ = VertexArray(gl_);
    sprite_vao_ = VertexArray(gl_);
    sprite_vbo_ = Buffer(gl_);
    sprite_ibo_ = Buffer(gl_);
    // The vertex array remembers the attributes and the index buffer, so this layout is described
    // once and DrawSprites just binds it.
    gl_.BindVertexArray(sprite_vao_.id());
    gl_.BindBuffer(GL_ARRAY_BUFFER, sprite_vbo_.id());
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, sprite_ibo_.id());
    const auto stride = static_cast<GLsizei>(sizeof(SpriteVertex));
    VertexInput(gl_, kPosition, 3, GL_FLOAT, false, stride, offsetof(SpriteVertex, position));
    VertexInput(gl_, kUv, 2, GL_FLOAT, false, stride, offsetof(SpriteVertex, uv));
    VertexInput(gl_, kColor, 4, GL_FLOAT, false, stride, offsetof(SpriteVertex, color));
    VertexInput(gl_, kParams, 2, GL_FLOAT, false, stride, offsetof(SpriteVertex, params));
    // Unbound so that a later index buffer binding cannot change the sprites' vertex array by
    // accident.
    gl_.BindVertexArray(0);

    atlas_texture_ = Texture(gl_);
    gl_.BindTexture(GL_TEXTURE_2D, atlas_texture_.id());
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Made empty: the frames upload the rows the atlas fills (UploadAtlas), so the parts never
    // filled are never copied (nor, with a software driver, backed by memory).
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas_.Size(), atlas_.Size(), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps; without this the texture would count as
    // incomplete and sample as black.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Set last, once everything the frames rely on exists.
    ready_ = true;
}

GlRenderer::~GlRenderer() = default;

// Creates the slot's buffers and vertex layout on first use (position at 0, then normal and
// colour at the given offsets), uploads the vertices and the mesh's indices, and leaves the
// slot's vertex array bound for the caller's further inputs.
void GlRenderer::Upload(std::unique_ptr<GpuMesh>& slot, const SharedMesh& mesh,
                        const VertexData& data) {
    if (!slot) {
        slot = std::make_unique<GpuMesh>();
        slot->owner = mesh;
        slot->vao = VertexArray(gl_);
        slot->vbo = Buffer(gl_);
        slot->ibo = Buffer(gl_);
        gl_.BindVertexArray(slot->vao.id());
        gl_.BindBuffer(GL_ARRAY_BUFFER, slot->vbo.id());
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->ibo.id());
        VertexInput(gl_, kPosition, 3, GL_FLOAT, false, data.stride, 0);
        VertexInput(gl_, kNormal, 3, GL_FLOAT, false, data.stride, data.normalAt);
        VertexInput(gl_, kColor, 4, data.colorType, data.colorType == GL_UNSIGNED_BYTE, data.stride,
                    data.colorAt);
    } else {
        // Binding the vertex array brings its index buffer back with it, but GL_ARRAY_BUFFER is
        // not part of that state and needs its own bind.
        gl_.BindVertexArray(slot->vao.id());
        gl_.BindBuffer(GL_ARRAY_BUFFER, slot->vbo.id());
    }
    const Mesh& m = *mesh;
    // BufferData replaces the whole store, so a mesh may have grown or shrunk since its last
    // upload.
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.bytes), data.vertices,
                   GL_STATIC_DRAW);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
                   m.indices.data(), GL_STATIC_DRAW);
    slot->version = m.version;
    slot->count = static_cast<GLsizei>(m.indices.size());
}

// Finds or makes the driver's copy of a mesh; null when there is nothing to draw. The copy sits
// behind a unique_ptr, so the returned pointer stays good while other meshes are added to the
// cache.
GlRenderer::GpuMesh* GlRenderer::MeshFor(const SharedMesh& mesh) {
    if (!mesh || mesh->indices.empty() || mesh->positions.empty()) return nullptr;
    auto& slot = meshes_[mesh.get()];
    // A new mesh at the address of a freed one is a different mesh.
    if (slot && slot->owner.expired()) slot.reset();
    // An unchanged version skips the upload, so code that edits a mesh in place must also change
    // its version to be seen.
    if (slot && slot->version == mesh->version) return slot.get();
    const Mesh& m = *mesh;
    std::vector<GpuVertex> vertices(m.positions.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        GpuVertex& v = vertices[i];
        v.position = m.positions[i];
        // Normals and colours may be shorter than the positions: the missing ones become straight
        // up and opaque white.
        v.normal = i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0);
        const Color32 c = i < m.colors.size() ? m.colors[i] : Color32{255, 255, 255, 255};
        v.color[0] = c.r;
        v.color[1] = c.g;
        v.color[2] = c.b;
        v.color[3] = c.a;
    }
    Upload(slot, mesh,
           {vertices.data(), vertices.size() * sizeof(GpuVertex),
            static_cast<GLsizei>(sizeof(GpuVertex)), offsetof(GpuVertex, normal),
            offsetof(GpuVertex, color), GL_UNSIGNED_BYTE});
    gl_.BindVertexArray(0);
    return slot.get();
}

// As MeshFor, for a merged batch. There must be exactly one colour for each position, or the batch
// is refused with null.
const GlRenderer::GpuMesh* GlRenderer::BatchMeshFor(const StaticBatcher::Batch& batch) {
    const SharedMesh& mesh = batch.mesh;
    if (!mesh || !batch.look || mesh->indices.empty() ||
        batch.colors.size() != mesh->positions.size()) {
        return nullptr;
    }
    auto& slot = batch_meshes_[mesh.get()];
    if (slot && slot->owner.expired()) slot.reset();
    // The colours and hull normals are uploaded along with the mesh, so a change to them shows
    // only if the mesh's version changes too.
    if (slot && slot->version == mesh->version) return slot.get();
    const Mesh& m = *mesh;
    std::vector<BatchVertex> vertices(m.positions.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i] = {m.positions[i], i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0),
                       batch.colors[i]};
    }
    Upload(slot, mesh,
           {vertices.data(), vertices.size() * sizeof(BatchVertex),
            static_cast<GLsizei>(sizeof(BatchVertex)), offsetof(BatchVertex, normal),
            offsetof(BatchVertex, color), GL_FLOAT});
    // A batch brings its own hull normals, and they count only when there is one for each vertex.
    // Without them its outline is not drawn.
    slot->hasSmooth = batch.hullNormals.size() == m.positions.size();
    if (slot->hasSmooth) {
        if (!slot->smooth) slot->smooth = Buffer(gl_);
        gl_.BindBuffer(GL_ARRAY_BUFFER, slot->smooth.id());
        gl_.BufferData(GL_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(batch.hullNormals.size() * sizeof(glm::vec3)),
                       batch.hullNormals.data(), GL_STATIC_DRAW);
        // Added to the vertex array Upload left bound, so one array serves both the surface and
        // its hull.
        VertexInput(gl_, kSmoothNormal, 3, GL_FLOAT, false, static_cast<GLsizei>(sizeof(glm::vec3)),
                    0);
    }
    gl_.BindVertexArray(0);
    slot->smoothVersion = m.version;
    return slot.get();
}

// The same copy MeshFor gives, with smoothed normals added. They are worked out again only when
// the mesh's version has moved on, and null passes straight through.
const GlRenderer::GpuMesh* GlRenderer::HullMeshFor(const SharedMesh& mesh) {
    GpuMesh* g = MeshFor(mesh);
    if (!g || (g->hasSmooth && g->smoothVersion == mesh->version)) return g;
    const std::vector<glm::vec3> smooth = meshes::SmoothNormals(*mesh);
    if (!g->smooth) g->smooth = Buffer(gl_);
    gl_.BindVertexArray(g->vao.id());
    gl_.BindBuffer(GL_ARRAY_BUFFER, g->smooth.id());
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(smooth.size() * sizeof(glm::vec3)),
                   smooth.data(), GL_STATIC_DRAW);
    // The smoothed normals have a buffer of their own, so the mesh's vertices need not be uploaded
    // again to gain an outline.
    VertexInput(gl_, kSmoothNormal, 3, GL_FLOAT, false, static_cast<GLsizei>(sizeof(glm::vec3)), 0);
    gl_.BindVertexArray(0);
    g->smoothVersion = mesh->version;
    g->hasSmooth = true;
    return g;
}

// The framebuffer for a render texture; null when the texture is null, is of another kind, or its
// target cannot be completed.
RenderTarget* GlRenderer::TargetFor(const std::shared_ptr<ui::Texture>& texture) {
    const auto* rt = dynamic_cast<const RenderTexture*>(texture.get());
    if (!rt) return nullptr;
    auto& slot = targets_[texture.get()];
    if (slot && slot->owner.expired()) slot.reset();
    if (!slot) {
        slot = std::make_unique<TextureTarget>();
        slot->owner = texture;
    }
    // Asked on each use, so a change of size, filter or format on the texture is picked up here. A
    // remade target leaves framebuffer 0 bound, so the caller binds what it draws into next.
    if (!slot->target.Ensure(gl_, rt->Width(), rt->Height(), rt->depth,
                             rt->filterMode == FilterMode::Bilinear,
                             rt->format == TextureFormat::RGBAHalf)) {
        return nullptr;
    }
    return &slot->target;
}

// Drops the entries whose mesh or texture is gone. Their destructors delete OpenGL objects, so the
// context must be current.
void GlRenderer::Sweep() {
    std::erase_if(meshes_, [](const auto& e) { return !e.second || e.second->owner.expired(); });
    std::erase_if(batch_meshes_,
                  [](const auto& e) { return !e.second || e.second->owner.expired(); });
    std::erase_if(targets_, [](const auto& e) { return !e.second || e.second->owner.expired(); });
}

// Copies the changed rows, `first` up to but not including `last`, to the driver; an empty range
// costs nothing.
void GlRenderer::UploadAtlas() {
    const auto [first, last] = atlas_.TakeDirtyRows();
    if (last <= first) return;
    gl_.BindTexture(GL_TEXTURE_2D, atlas_texture_.id());
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Four bytes a pixel: in an atlas 1024 wide, row 10 starts at byte 40960.
    const std::size_t offset =
        static_cast<std::size_t>(first) * static_cast<std::size_t>(atlas_.Size()) * 4;
    gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, first, atlas_.Size(), last - first, GL_RGBA,
                      GL_UNSIGNED_BYTE, atlas_.Pixels().data() + offset);
}

// Leaves the viewport as it was; the caller sets one to match the target.
void GlRenderer::BindTarget(RenderTarget& target) {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer.id());
}

// Uniform calls write to the program in use, so `p` must be that program. With no settings the fog
// switch goes in as 0.
void GlRenderer::SetFog(const Program& p, const RenderSettings* s) {
    gl_.Uniform4f(p.Uniform("uFog"), s && s->fog ? 1.0f : 0.0f, s ? s->fogStartDistance : 0.0f,
                  s ? s->fogEndDistance : 1.0f, s ? s->fogDensity : 0.0f);
    gl_.Uniform1i(p.Uniform("uFogMode"), s ? static_cast<int>(s->fogMode) : 0);
    const glm::vec4 c = s ? s->fogColor : glm::vec4(0.0f);
    gl_.Uniform4f(p.Uniform("uFogColor"), c.r, c.g, c.b, c.a);
}

// The order matters: texture cameras, screen cameras, interface, then Present. Each step draws
// over, or reads from, the picture the earlier ones left.
void GlRenderer::OnRender() {
    if (!ready_) return;
    stats_ = {};
    const Screen& screen = engine_.screen();
    if (!screen_.Ensure(gl_, screen.Width(), screen.Height(), 24)) {
        Log::Error("The renderer's picture could not be made at " + std::to_string(screen.Width()) +
                   " x " + std::to_string(screen.Height()));
        return;
    }
    gl_.FrontFace(GL_CW);  // meshes wind clockwise as the camera sees them (x right, y up, z ahead)
    BindTarget(screen_);
    gl_.Viewport(0, 0, screen_.width, screen_.height);
    // Clearing obeys the scissor and the depth mask, and the last frame may have left either one
    // set, so both are put right first.
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.ClearColor(0, 0, 0, 1);
    gl_.DepthMask(GL_TRUE);
    gl_.ClearDepth(1.0);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Once a frame for every camera: what moved, what settled, which batches to merge again.
    batcher_.Update(EnabledRenderers(engine_));
    stats_.batchedRenderers = batcher_.BatchedCount();
    // The batcher has just let go of the renderers that went with the last scene: the driver's
    // copies of their meshes are freed before this frame uploads the new scene's, rather than
    // both sets being held until the next periodic sweep.
    if (sweep_pending_) {
        sweep_pending_ = false;
        Sweep();
    }
    // Cameras drawing into textures first, so the screen's cameras and the interface see
    // this frame's pictures; each list keeps depth order.
    std::vector<Camera*> cameras = Camera::AllCameras(engine_);
    // A stable partition keeps the cameras' order within each group, where a plain one could
    // shuffle them.
    std::stable_partition(cameras.begin(), cameras.end(),
                          [](const Camera* c) { return c->targetTexture != nullptr; });
    // A frame without cameras, such as a bare interface, needs none of the scene's programs and
    // can show while they are still being built. If one fails to build, the frame ends here
    // unpresented.
    if (!cameras.empty()) {
        if (!SceneProgramsReady()) return;
        EndPreparing();  // this frame makes whatever code the driver still lacks
    }
    for (Camera* c : cameras) DrawCamera(*c);

    // The interface on top of the picture.
    BindTarget(screen_);
    gl_.Viewport(0, 0, screen_.width, screen_.height);
    // Refills `batch_`, which the cameras used for their world sprites; those have been drawn by
    // now.
    BuildInterface(engine_, atlas_, RenderWorld::Of(engine_).fonts, batch_);
    stats_.interfaceTriangles = static_cast<int>(batch_.Indices().size() / 3);
    // One unit is one pixel, with the origin at the bottom left.
    const glm::mat4 ortho = glm::ortho(0.0f, static_cast<float>(screen_.width), 0.0f,
                                       static_cast<float>(screen_.height), -1.0f, 1.0f);
    // Passing no settings turns off both fog and the depth test, so the interface covers the scene
    // whatever its depth.
    DrawSprites(batch_, ortho, glm::vec3(0.0f), nullptr);
    // Placed after the picture's commands and before Present, to use time the driver spends
    // drawing anyway.
    if (preparing_) PrepareWhileDrawing();

    Present();
    // Waits until the driver has finished the frame before going on.
    if (synchronous_) gl_.Finish();
    if (engine_.time().FrameCount() % 60 == 0) Sweep();
}

// Builds one program a call, so PrepareWhileDrawing can stop between two of them. A failure clears
// `ready_`, which ends rendering for good.
bool GlRenderer::BuildNextSceneProgram() {
    if (!programs_.BuildNextScene(gl_, &error_)) {
        Log::Error("The renderer stopped: " + error_);
        ready_ = false;
        return false;
    }
    // DrawSurface runs for each surface, so its locations are looked up here once. A negative
    // model location means this has not been done yet.
    if (programs_.SceneBuilt() && surface_uniforms_.model < 0) {
        const Program& mesh = programs_.mesh;
        surface_uniforms_ = {mesh.Uniform("uModel"), mesh.Uniform("uNormalMatrix"),
                             mesh.Uniform("uColor"), mesh.Uniform("uShading")};
    }
    return true;
}

// Builds whatever is left in one go, however long it takes; false if a program fails.
bool GlRenderer::SceneProgramsReady() {
    while (!programs_.SceneBuilt()) {
        if (!BuildNextSceneProgram()) return false;
    }
    return true;
}

// Does at least one step of preparation a frame, then more for as long as the driver is still busy
// with the picture.
void GlRenderer::PrepareWhileDrawing() {
    // Signals once the commands issued before it, this frame's picture among them, are complete.
    GLsync drawn = gl_.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl_.Flush();  // the driver starts drawing the picture now
    // A timeout of zero only asks and never waits. It does not flush either, so without the Flush
    // above the fence might never reach the driver.
    const auto drawing = [&] { return gl_.ClientWaitSync(drawn, 0, 0) == GL_TIMEOUT_EXPIRED; };
    do {
        // Programs come first, since the warm-up draws use them.
        if (!programs_.SceneBuilt()) {
            if (!BuildNextSceneProgram()) break;
        } else if (!WarmUp(warm_step_++)) {
            EndPreparing();
            break;
        }
    } while (drawing());
    // Both ways out of the loop come through here, so the fence is not leaked.
    gl_.DeleteSync(drawn);
}

// Draws one invisible triangle with the program, vertex layout and state of a later real draw, so
// the driver makes its code for that combination now. Steps 0 to 5 are sky, mesh, static batch,
// outline, blended mesh and world sprites; false means there is nothing more to do.
bool GlRenderer::WarmUp(int step) {
    constexpr int kSteps = 6;
    if (step >= kSteps) return false;
    if (step == 0) {
        // A triangle of one point: drawn, nothing of it is rasterised.
        auto mesh = std::make_shared<Mesh>();
        mesh->name = "WarmUp";
        mesh->positions.assign(3, glm::vec3(0.0f));
        mesh->indices = {0, 1, 2};
        warm_mesh_ = mesh;
        BatchVertex vertices[3];
        for (BatchVertex& v : vertices) v = {glm::vec3(0.0f), glm::vec3(0, 1, 0), glm::vec4(1.0f)};
        Upload(warm_batch_, mesh,
               {vertices, sizeof vertices, static_cast<GLsizei>(sizeof(BatchVertex)),
                offsetof(BatchVertex, normal), offsetof(BatchVertex, color), GL_FLOAT});
        gl_.BindVertexArray(0);
        // The same depth format as the picture, so that these draws resemble the real ones.
        if (!warm_target_.Ensure(gl_, 1, 1, screen_.depthBits)) return false;
    }
    // The outline step needs the smoothed normals as well, which HullMeshFor adds to the mesh's
    // vertex array.
    const GpuMesh* mesh = step == 3 ? HullMeshFor(warm_mesh_) : MeshFor(warm_mesh_);
    if (!mesh) return false;
    BindTarget(warm_target_);
    gl_.Viewport(0, 0, 1, 1);
    gl_.Disable(GL_SCISSOR_TEST);
    // The states of DrawSky, DrawSurfaces (opaque, both vertex layouts; outlines; blended)
    // and DrawSprites (world sprites; the interface's are drawn by every frame).
    const bool blended = step == 4 || step == 5;
    gl_.Disable(GL_BLEND);
    if (blended) {
        gl_.Enable(GL_BLEND);
        gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    gl_.DepthFunc(GL_LESS);
    // The sky and the blended draws leave depth unwritten, as they do in a real frame.
    gl_.DepthMask(blended || step == 0 ? GL_FALSE : GL_TRUE);
    gl_.Enable(GL_CULL_FACE);
    gl_.CullFace(step == 3 ? GL_FRONT : GL_BACK);
    if (step == 0 || step == 5) gl_.Disable(GL_CULL_FACE);
    if (step == 0) {
        gl_.Disable(GL_DEPTH_TEST);
    } else {
        gl_.Enable(GL_DEPTH_TEST);
    }
    switch (step) {
        case 0:
            gl_.UseProgram(programs_.sky.id());
            gl_.BindVertexArray(empty_vao_.id());
            gl_.DrawArrays(GL_TRIANGLES, 0, 3);
            break;
        case 1:
        case 2:
        case 4:
            gl_.UseProgram(programs_.mesh.id());
            // Step 2 differs from step 1 in its vertex layout alone: colours as floats instead of
            // bytes.
            gl_.BindVertexArray(step == 2 ? warm_batch_->vao.id() : mesh->vao.id());
            gl_.DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
            break;
        case 3:
            gl_.UseProgram(programs_.hull.id());
            gl_.BindVertexArray(mesh->vao.id());
            gl_.DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
            break;
        case 5: {
            const SpriteVertex vertices[3] = {};
            const std::uint32_t indices[3] = {0, 1, 2};
            gl_.UseProgram(programs_.sprite.id());
            gl_.BindVertexArray(sprite_vao_.id());
            gl_.BindBuffer(GL_ARRAY_BUFFER, sprite_vbo_.id());
            // Overwrites the sprites' buffers. Draws already issued keep the data they were given,
            // and DrawSprites fills the buffers again before it draws.
            gl_.BufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STREAM_DRAW);
            gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STREAM_DRAW);
            gl_.ActiveTexture(GL_TEXTURE0);
            gl_.BindTexture(GL_TEXTURE_2D, atlas_texture_.id());
            gl_.DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
            break;
        }
        default: break;
    }
    gl_.BindVertexArray(0);
    // Put back because a depth clear does nothing while the mask is off.
    gl_.DepthMask(GL_TRUE);
    gl_.CullFace(GL_BACK);
    return true;
}

// Reached when the warm-up runs out of steps or when the first camera draws; later calls do
// nothing.
void GlRenderer::EndPreparing() {
    if (!preparing_) return;
    preparing_ = false;
    warm_target_ = RenderTarget();
    warm_batch_.reset();
    warm_mesh_.reset();  // its upload goes with the next sweep
}

// Scales the picture into the window and swaps. It reads `screen_` and leaves it intact, so
// ReadFrame can still fetch the same picture afterwards.
void GlRenderer::Present() {
    if (!ready_ || !screen_.framebuffer) return;
    const glm::ivec2 drawable = window_.DrawableSize();
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Viewport(0, 0, drawable.x, drawable.y);
    // A clear ignores the viewport and covers the whole window, which paints the letterbox bars
    // black.
    gl_.ClearColor(0, 0, 0, 1);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    // The letterbox is centred, so it is the same measured from the top or the bottom.
    const ScreenRect box = Letterbox(glm::vec2(drawable), glm::vec2(screen_.width, screen_.height));
    // Both edges are rounded and the size taken from their difference. A box from 10.5 to 110.3
    // covers pixels 11 to 110, a width of 99; rounding its width of 99.8 alone would overrun the
    // right edge.
    const auto x0 = static_cast<GLint>(std::lround(box.x)),
               y0 = static_cast<GLint>(std::lround(box.y));
    gl_.Viewport(x0, y0, static_cast<GLint>(std::lround(box.x + box.width)) - x0,
                 static_cast<GLint>(std::lround(box.y + box.height)) - y0);
    // Drawn with a program of ours rather than blitted: the same bilinear scaling, but a
    // software driver compiles its own blit shaders afresh in every process (a tenth of a
    // second before the first frame shows), while ours come from its shader cache.
    const Program& p = programs_.present;
    gl_.UseProgram(p.id());
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_CULL_FACE);
    gl_.BindVertexArray(empty_vao_.id());
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, screen_.color.id());
    gl_.Uniform1i(p.Uniform("uTexture"), 0);
    // Three vertices with no buffer behind them; the shader places them itself.
    gl_.DrawArrays(GL_TRIANGLES, 0, 3);
    gl_.BindVertexArray(0);
    window_.Swap();
}

// Returns the last picture as RGBA bytes, rows from the bottom up as OpenGL reads them. When
// nothing can be read, the result still has the reported size but is filled with zeros.
std::vector<std::uint8_t> GlRenderer::ReadFrame(int& width, int& height) {
    width = screen_.width;
    height = screen_.height;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) *
                                     static_cast<std::size_t>(height) * 4);
    if (!ready_ || !screen_.framebuffer) return pixels;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, screen_.framebuffer.id());
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // Waits for the driver to finish drawing, so it stalls the frame that calls it.
    gl_.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixels;
}

// Draws one camera into its texture or the shared picture. It is skipped when its target cannot be
// had or its rectangle is under a pixel wide or high.
void GlRenderer::DrawCamera(Camera& camera) {
    RenderTarget* target = camera.targetTexture ? TargetFor(camera.targetTexture) : &screen_;
    if (!target) return;
    const ScreenRect px = camera.PixelRect();
    if (px.width < 1.0f || px.height < 1.0f) return;
    ++stats_.cameras;
    BindTarget(*target);
    const auto vx = static_cast<GLint>(std::lround(px.x)),
               vy = static_cast<GLint>(std::lround(px.y));
    const auto vw = static_cast<GLsizei>(std::lround(px.width)),
               vh = static_cast<GLsizei>(std::lround(px.height));
    gl_.Viewport(vx, vy, vw, vh);
    // Clears stay inside the viewport.
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Scissor(vx, vy, vw, vh);
    RenderWorld& world = RenderWorld::Of(engine_);
    const RenderSettings& settings = world.settings;
    // Needed for the depth clears below to take effect.
    gl_.DepthMask(GL_TRUE);
    switch (camera.clearFlags) {
        case CameraClear::Skybox:
        case CameraClear::SolidColor: {
            const glm::vec4 bg = camera.backgroundColor;
            gl_.ClearColor(bg.r, bg.g, bg.b, bg.a);
            gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        // Keeps the colours of the cameras drawn earlier, so this one lays its objects over them
        // whatever their depth.
        case CameraClear::DepthOnly: gl_.Clear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClear::Nothing: break;
    }
    gl_.Disable(GL_SCISSOR_TEST);
    // A replacement shader draws surfaces in a form of its own, and a sky in its usual colours
    // would not belong among them.
    if (camera.clearFlags == CameraClear::Skybox && settings.skybox &&
        !camera.HasReplacementShader()) {
        DrawSky(camera, *settings.skybox);
    }
    const glm::mat4 viewProj = camera.ViewProjection();
    DrawSurfaces(camera, viewProj, settings);

    // Comes after the surfaces, so that sprites can be tested against the depth they wrote.
    BuildWorldSprites(engine_, camera, atlas_, world.fonts, batch_);
    if (!batch_.Empty()) {
        DrawSprites(batch_, viewProj, camera.transform().Position(), &settings);
    }
    // Limited to cameras on the shared picture, because Blur reads from and writes to `screen_`.
    // Cameras drawn later, and the interface, stay sharp.
    if (auto* blur = camera.GetComponent<eng::Blur>();
        blur && blur->enabled() && target == &screen_) {
        Blur(camera, blur->radius);
    }
}

// Fills the camera's viewport with one triangle. It neither tests nor writes depth, so whatever is
// drawn next covers it.
void GlRenderer::DrawSky(const Camera& camera, const Material& sky) {
    const Program& p = programs_.sky;
    gl_.UseProgram(p.id());
    gl_.Disable(GL_DEPTH_TEST);
    gl_.DepthMask(GL_FALSE);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_CULL_FACE);
    // Undoes the camera's projection, which lets a point on the screen be turned back into a place
    // in the world.
    const glm::mat4 inv = glm::inverse(camera.ViewProjection());
    gl_.UniformMatrix4fv(p.Uniform("uInverseViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    const glm::vec3 eye = camera.transform().Position();
    gl_.Uniform3f(p.Uniform("uCameraPosition"), eye.x, eye.y, eye.z);
    const auto set = [&](const char* uniform, const char* property) {
        const glm::vec4 c = sky.GetColor(property);
        gl_.Uniform4f(p.Uniform(uniform), c.r, c.g, c.b, c.a);
    };
    set("uTop", "_TopColor");
    set("uHorizon", "_HorizonColor");
    set("uBottom", "_BottomColor");
    gl_.BindVertexArray(empty_vao_.id());
    gl_.DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    gl_.DepthMask(GL_TRUE);
}

// Sorts what this camera sees into three lists: opaque surfaces, blended surfaces and outline
// hulls. It also uploads whatever mesh has changed, so no uploads of meshes are left for the
// drawing itself.
void GlRenderer::CollectSurfaces(const Camera& camera, const glm::mat4& view) {
    // Static because the draw lists keep its address after this method returns.
    static const Material kDefault("Default");
    opaque_.clear();
    blended_.clear();
    hulls_.clear();
    const auto& batches = batcher_.Batches();
    // Starts afresh for each camera, as each draws the batches it sees.
    batch_taken_.assign(batches.size(), false);

    // One surface of a mesh in one material, as this camera draws it.
    const auto add = [&](const GpuMesh* mesh, const auto& hullMesh, const glm::mat4& model,
                         const Material* m, float depth) {
        ShaderKind shader = m->shader;
        if (camera.HasReplacementShader()) {
            // With a tag set, only materials whose render type matches it are drawn; with an empty
            // tag, none are left out.
            if (!camera.ReplacementTag().empty() && m->renderType != camera.ReplacementTag())
                return;
            shader = camera.ReplacementShader();
        }
        if (shader == ShaderKind::Sky) return;
        const MeshDraw d{mesh, model, m, shader, depth};
        // Normals and depth are written whole, whatever the surface's opacity.
        const bool written = shader == ShaderKind::Normals || shader == ShaderKind::Depth;
        (m->IsTransparent() && !written ? blended_ : opaque_).push_back(d);
        // The hull's mesh comes from a callable, so smoothed normals are worked out only for
        // surfaces that really have an outline.
        if (shader == ShaderKind::Outlined) {
            hulls_.push_back({hullMesh(), model, m->GetColor(Material::kOutlineColor),
                              m->GetFloat(Material::kOutlineWidth)});
        }
    };
    for (const StaticBatcher::Item& item : batcher_.Items()) {
        const MeshRenderer& r = *item.renderer;
        if (!Seen(camera, r.gameObject())) continue;
        if (item.batch >= 0) {
            // The whole batch draws where its first member would have.
            const auto b = static_cast<std::size_t>(item.batch);
            // One visible member is enough to draw the whole batch; the members after it are
            // skipped.
            if (batch_taken_[b]) continue;
            batch_taken_[b] = true;
            const StaticBatcher::Batch& batch = batches[b];
            // Members of a batch that cannot be drawn are not drawn singly instead. The identity
            // matrix is right for the others because their vertices are already in world space.
            if (const GpuMesh* mesh = BatchMeshFor(batch)) {
                // The batch's own hull normals are uploaded with it.
                add(
                    mesh, [&] { return mesh->hasSmooth ? mesh : nullptr; }, glm::mat4(1.0f),
                    batch.look.get(), 0.0f);
                ++stats_.staticBatches;
            }
            continue;
        }
        const GpuMesh* mesh = MeshFor(item.mesh);
        if (!mesh) continue;
        // Column 3 of the model matrix is the object's origin. With an unrotated camera at z = 2,
        // an object at z = 7 has depth 5.
        const float depth = (view * item.model[3]).z;
        const auto& materials = r.sharedMaterials();
        // A renderer without materials still draws once, in the default one. With several, the
        // whole mesh is drawn once for each.
        const std::size_t n = std::max<std::size_t>(materials.size(), 1);
        for (std::size_t i = 0; i < n; ++i) {
            const Material* m =
                i < materials.size() && materials[i] ? materials[i].get() : &kDefault;
            add(
                mesh, [&] { return HullMeshFor(item.mesh); }, item.model, m, depth);
        }
    }
    // Outline components are left out here, as their hulls would put plain colours into a picture
    // of, say, depth or normals.
    if (camera.HasReplacementShader()) return;
    for (const Outline* o : EnabledOutlines(engine_)) {
        for (const Ref<MeshRenderer>& ref : o->Renderers()) {
            const MeshRenderer* r = ref.get();
            if (!r || !r->enabled() || !r->gameObject().ActiveInHierarchy() ||
                !Seen(camera, r->gameObject()))
                continue;
            const auto* filter = r->GetComponent<MeshFilter>();
            // Null for a missing filter as well as for an empty mesh, and neither gets a hull.
            const GpuMesh* mesh = filter ? HullMeshFor(filter->mesh) : nullptr;
            if (mesh)
                hulls_.push_back(
                    {mesh, r->transform().LocalToWorld(), o->outlineColor, o->outlineWidth});
        }
    }
}

// Draws opaque surfaces, then outlines, then blended surfaces, since the later groups depend on
// the depth written by the earlier ones.
void GlRenderer::DrawSurfaces(const Camera& camera, const glm::mat4& viewProj,
                              const RenderSettings& settings) {
    const glm::mat4 view = camera.ViewMatrix();
    CollectSurfaces(camera, view);
    // Farthest first, so that each blended surface mixes with what lies behind it: depth 9 is
    // drawn before depth 4. Equal depths keep the order they were collected in.
    std::stable_sort(blended_.begin(), blended_.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });
    const glm::vec3 eye = camera.transform().Position();
    const Light* sun = Light::Sun(engine_);
    // Without a sun the scene is lit from above at a slant, so it does not go dark.
    const glm::vec3 lightDir =
        sun ? sun->Direction() : glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f));
    const glm::vec4 lightColor = sun ? sun->color * sun->intensity : glm::vec4(0.9f);

    const Program& p = programs_.mesh;
    gl_.UseProgram(p.id());
    gl_.UniformMatrix4fv(p.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    gl_.Uniform3f(p.Uniform("uCameraPosition"), eye.x, eye.y, eye.z);
    gl_.Uniform3f(p.Uniform("uLightDirection"), lightDir.x, lightDir.y, lightDir.z);
    gl_.Uniform4f(p.Uniform("uLightColor"), lightColor.r, lightColor.g, lightColor.b, lightColor.a);
    const glm::vec4 amb = settings.ambientLight;
    gl_.Uniform4f(p.Uniform("uAmbient"), amb.r, amb.g, amb.b, amb.a);
    // Dropping the translation leaves the camera's rotation, which is what a direction such as a
    // normal needs.
    const glm::mat3 viewRotation(view);
    gl_.UniformMatrix3fv(p.Uniform("uViewRotation"), 1, GL_FALSE, glm::value_ptr(viewRotation));
    gl_.Uniform1f(p.Uniform("uFarClip"), camera.farClipPlane);
    SetFog(p, &settings);

    // Set in full because the sky, the sprites and the blur leave some of these states changed.
    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LESS);
    gl_.DepthMask(GL_TRUE);
    gl_.Enable(GL_CULL_FACE);
    gl_.CullFace(GL_BACK);
    gl_.Disable(GL_BLEND);
    for (const MeshDraw& d : opaque_) DrawSurface(d);

    if (!hulls_.empty()) {
        // The objects' depth is already there, so a hull shows only where it reaches past them.
        DrawHulls(eye, viewProj, settings);
        // DrawHulls switched programs, and the blended surfaces below need this one; its uniforms
        // kept their values.
        gl_.UseProgram(p.id());
    }

    if (!blended_.empty()) {
        gl_.Enable(GL_BLEND);
        // Alpha has factors of its own so that the target gathers coverage: 0.5 over 0.5 gives 0.5
        // + 0.5 * 0.5 = 0.75.
        gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Still tested against depth but not written, so one transparent surface does not hide
        // another.
        gl_.DepthMask(GL_FALSE);
        for (const MeshDraw& d : blended_) DrawSurface(d);
        gl_.DepthMask(GL_TRUE);
        gl_.Disable(GL_BLEND);
    }
    gl_.BindVertexArray(0);
}

// Expects the mesh program in use with the camera's uniforms already set; it adds what differs
// from surface to surface.
void GlRenderer::DrawSurface(const MeshDraw& d) {
    const SurfaceUniforms& u = surface_uniforms_;
    gl_.UniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(d.model));
    // Normals need the inverse transpose to stay at right angles to a stretched surface: a scale
    // of 2 along x multiplies a normal's x by 0.5.
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(d.model)));
    gl_.UniformMatrix3fv(u.normal, 1, GL_FALSE, glm::value_ptr(normal));
    const glm::vec4 c = d.material->color();
    gl_.Uniform4f(u.color, c.r, c.g, c.b, c.a);
    // Shader kinds not named here, the outlined one among them, take 0, as their outline is drawn
    // separately.
    gl_.Uniform1i(u.shading, d.shader == ShaderKind::Unlit     ? 1
                             : d.shader == ShaderKind::Normals ? 2
                             : d.shader == ShaderKind::Depth   ? 3
                                                               : 0);
    gl_.BindVertexArray(d.mesh->vao.id());
    // With the index buffer held by the vertex array, the null pointer means an offset of 0.
    gl_.DrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    ++stats_.meshes;
}

void GlRenderer::DrawHulls(const glm::vec3& eye, const glm::mat4& viewProj,
                           const RenderSettings& settings) {
    // Inside out: only the far faces of the pushed-out copy show, around the object.
    const Program& h = programs_.hull;
    gl_.UseProgram(h.id());
    gl_.UniformMatrix4fv(h.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    // Taken from OpenGL because the camera's viewport may be smaller than the target, and widths
    // follow its height.
    GLint viewport[4] = {0, 0, 1, 1};
    gl_.GetIntegerv(GL_VIEWPORT, viewport);
    gl_.Uniform2f(h.Uniform("uViewport"), static_cast<float>(viewport[2]),
                  static_cast<float>(viewport[3]));
    gl_.Uniform3f(h.Uniform("uCameraPosition"), eye.x, eye.y, eye.z);
    SetFog(h, &settings);
    const float scale = static_cast<float>(viewport[3]) / kReferenceHeight;
    // Changed for the hulls alone and set back to GL_BACK at the end, which the blended surfaces
    // rely on.
    gl_.CullFace(GL_FRONT);
    const GLint hModel = h.Uniform("uModel"), hColor = h.Uniform("uColor"),
                hWidth = h.Uniform("uWidth");
    for (const Hull& hull : hulls_) {
        // The mesh is null when a batch has an outlined look but came without hull normals.
        if (hull.width <= 0.0f || !hull.mesh) continue;
        gl_.UniformMatrix4fv(hModel, 1, GL_FALSE, glm::value_ptr(hull.model));
        gl_.Uniform4f(hColor, hull.color.r, hull.color.g, hull.color.b, hull.color.a);
        gl_.Uniform1f(hWidth, hull.width * scale);
        gl_.BindVertexArray(hull.mesh->vao.id());
        gl_.DrawElements(GL_TRIANGLES, hull.mesh->count, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        ++stats_.outlines;
    }
    gl_.CullFace(GL_BACK);
}

// Draws world sprites when given fog settings and the interface when given null; the same pointer
// decides whether depth is tested.
void GlRenderer::DrawSprites(const SpriteBatch& batch, const glm::mat4& matrix,
                             const glm::vec3& eye, const RenderSettings* fog) {
    if (batch.Empty()) return;
    // Glyphs and pictures added to the atlas while the batch was built must reach the driver
    // before the draws that sample them.
    UploadAtlas();
    const Program& p = programs_.sprite;
    gl_.UseProgram(p.id());
    gl_.UniformMatrix4fv(p.Uniform("uMatrix"), 1, GL_FALSE, glm::value_ptr(matrix));
    gl_.Uniform3f(p.Uniform("uCameraPosition"), eye.x, eye.y, eye.z);
    gl_.Uniform1i(p.Uniform("uTexture"), 0);
    SetFog(p, fog);
    gl_.BindVertexArray(sprite_vao_.id());
    // The vertex array does not bring this binding back, and BufferData fills whichever buffer is
    // bound; the index buffer does come back with it.
    gl_.BindBuffer(GL_ARRAY_BUFFER, sprite_vbo_.id());
    gl_.BufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(batch.Vertices().size() * sizeof(SpriteVertex)),
                   batch.Vertices().data(), GL_STREAM_DRAW);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(batch.Indices().size() * sizeof(std::uint32_t)),
                   batch.Indices().data(), GL_STREAM_DRAW);
    gl_.Enable(GL_BLEND);
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.Disable(GL_CULL_FACE);
    // Sprites overlap in the order they are listed, so they leave no depth to block one another.
    gl_.DepthMask(GL_FALSE);
    if (fog) {
        gl_.Enable(GL_DEPTH_TEST);
    } else {
        gl_.Disable(GL_DEPTH_TEST);
    }
    gl_.ActiveTexture(GL_TEXTURE0);
    for (const SpriteDraw& d : batch.Draws()) {
        if (d.indexCount == 0) continue;
        // Sprites use the atlas unless the draw names a texture of its own, which then must be a
        // render texture.
        GLuint texture = atlas_texture_.id();
        if (d.texture) {
            RenderTarget* t = TargetFor(d.texture);
            if (!t) continue;
            texture = t->color.id();
            BindTarget(screen_);  // making a target binds it; draw on the picture again
        }
        gl_.BindTexture(GL_TEXTURE_2D, texture);
        if (d.clip) {
            gl_.Enable(GL_SCISSOR_TEST);
            // The scissor takes whole pixels from the bottom left: an x of 10.4 becomes 10 and a
            // width of 20.2 becomes 21.
            gl_.Scissor(static_cast<GLint>(std::floor(d.clip->x)),
                        static_cast<GLint>(std::floor(d.clip->y)),
                        static_cast<GLsizei>(std::ceil(d.clip->width)),
                        static_cast<GLsizei>(std::ceil(d.clip->height)));
        } else {
            gl_.Disable(GL_SCISSOR_TEST);
        }
        // The start is passed in bytes, not indices: first index 6 is byte 24.
        gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.indexCount), GL_UNSIGNED_INT,
                         reinterpret_cast<const void*>(static_cast<std::size_t>(d.firstIndex) *
                                                       sizeof(std::uint32_t)));
        ++stats_.drawCalls;
        ++stats_.spriteDraws;
    }
    // The last draw's clip would otherwise cut off later clears and draws.
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.DepthMask(GL_TRUE);
    gl_.Disable(GL_BLEND);
    gl_.BindVertexArray(0);
}

// Blurs the camera's rectangle of the shared picture in place, through two half-size targets, as a
// picture cannot be sampled while it is being drawn into.
void GlRenderer::Blur(const Camera& camera, float radius) {
    const ScreenRect px = camera.PixelRect();
    // A rectangle of 300 x 200 is blurred at 150 x 100; the floor of 1 keeps the targets and the
    // divisions below valid.
    const int w = std::max(1, static_cast<int>(px.width) / 2),
              h = std::max(1, static_cast<int>(px.height) / 2);
    if (!blur_a_.Ensure(gl_, w, h, 0) || !blur_b_.Ensure(gl_, w, h, 0)) return;
    const auto x0 = static_cast<GLint>(px.x), y0 = static_cast<GLint>(px.y);
    const auto x1 = static_cast<GLint>(px.x + px.width), y1 = static_cast<GLint>(px.y + px.height);
    // Down to half size, blurred there (cheap and wide), and back up.
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, screen_.framebuffer.id());
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, blur_a_.framebuffer.id());
    gl_.BlitFramebuffer(x0, y0, x1, y1, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);

    const Program& p = programs_.filter;
    gl_.UseProgram(p.id());
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_CULL_FACE);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.BindVertexArray(empty_vao_.id());
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.Uniform1i(p.Uniform("uTexture"), 0);
    gl_.Uniform4f(p.Uniform("uSource"), 0, 0, 1, 1);
    // The distance between samples in half-size pixels. A radius of 32 in a rectangle 896 high
    // gives 32 * 0.5 / 8 = 2, and smaller results are raised to 1.
    const float spacing = std::max(1.0f, radius * (px.height / kReferenceHeight) / 8.0f);
    auto pass = [&](RenderTarget& from, RenderTarget& to, glm::vec2 step) {
        gl_.BindFramebuffer(GL_FRAMEBUFFER, to.framebuffer.id());
        gl_.Viewport(0, 0, to.width, to.height);
        gl_.BindTexture(GL_TEXTURE_2D, from.color.id());
        gl_.Uniform2f(p.Uniform("uStep"), step.x, step.y);
        gl_.DrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.drawCalls;
    };
    // Each round blurs across into one target and down into the other, ending in `blur_a_`, which
    // the final draw reads. Dividing by the size turns pixels into texture coordinates.
    for (int i = 0; i < 2; ++i) {
        pass(blur_a_, blur_b_, {spacing / static_cast<float>(w), 0.0f});
        pass(blur_b_, blur_a_, {0.0f, spacing / static_cast<float>(h)});
    }
    gl_.BindFramebuffer(GL_FRAMEBUFFER, screen_.framebuffer.id());
    // Stretches the result back over the camera's own rectangle, leaving the rest of the picture
    // alone. The zero step means this last draw does not spread its samples.
    gl_.Viewport(x0, y0, x1 - x0, y1 - y0);
    gl_.BindTexture(GL_TEXTURE_2D, blur_a_.color.id());
    gl_.Uniform2f(p.Uniform("uStep"), 0.0f, 0.0f);
    gl_.DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    gl_.BindVertexArray(0);
    gl_.Enable(GL_DEPTH_TEST);
}

}  // namespace eng::gl
