/*
 * Gives access to the engine's one RenderRegistry and to its lists. Components join through Of,
 * which creates the registry, and leave through Find, which does not, so switching something off
 * never makes a new one.
 */
#include "engine/render/render_registry.h"

#include "engine/core/engine.h"

namespace eng {
namespace {

// `list` is a pointer to a member, which lets one function serve all six lists. The empty vector
// is static because the result is a reference and must outlive the call; reading never adds a
// registry.
template <class T>
const std::vector<T*>& ListOf(const Engine& engine, EnabledRegistry<T> RenderRegistry::*list) {
    static const std::vector<T*> kNone;
    const RenderRegistry* r = RenderRegistry::Find(engine);
    return r ? (r->*list).Items() : kNone;
}

}  // namespace

RenderRegistry& RenderRegistry::Of(Engine& engine) {
    if (auto* r = engine.GetSystem<RenderRegistry>()) return *r;
    return engine.AddSystem<RenderRegistry>();
}

const RenderRegistry* RenderRegistry::Find(const Engine& engine) {
    return engine.GetSystem<RenderRegistry>();
}

RenderRegistry* RenderRegistry::Find(Engine& engine) { return engine.GetSystem<RenderRegistry>(); }

const std::vector<Camera*>& EnabledCameras(const Engine& engine) {
    return ListOf(engine, &RenderRegistry::cameras);
}
const std::vector<Light*>& EnabledLights(const Engine& engine) {
    return ListOf(engine, &RenderRegistry::lights);
}
const std::vector<MeshRenderer*>& EnabledRenderers(const Engine& engine) {
    return ListOf(engine, &RenderRegistry::renderers);
}
const std::vector<Outline*>& EnabledOutlines(const Engine& engine) {
    return ListOf(engine, &RenderRegistry::outlines);
}
const std::vector<TextMesh*>& EnabledTexts(const Engine& engine) {
    return ListOf(engine, &RenderRegistry::texts);
}
const std::vector<ParticleSystem*>& EnabledParticles(const Engine& engine) {
    return ListOf(engine, &RenderRegistry::particles);
}

}  // namespace eng
