#pragma once
// What the renderer draws, listed by the components themselves: cameras, lights, mesh
// renderers, outlines, world texts and particle systems join their list when they are switched
// on (enabled, on an active object) and leave it when they are switched off or destroyed, so a
// frame reads these lists instead of scanning every object. Canvases keep their own list in the
// interface (ui::Canvas::Enabled).
//
// Each list keeps the order its members first came on (see EnabledRegistry).
#include <cstdint>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/ui/enabled_registry.h"

namespace eng {

class Engine;
class Camera;
class Light;
class MeshRenderer;
class Outline;
class ParticleSystem;
class TextMesh;

class RenderRegistry : public EngineSystem {
public:
    static RenderRegistry& Of(Engine& engine);  // added on first use
    // Null until something has registered.
    static const RenderRegistry* Find(const Engine& engine);
    static RenderRegistry* Find(Engine& engine);

    EnabledRegistry<Camera> cameras;
    EnabledRegistry<Light> lights;
    EnabledRegistry<MeshRenderer> renderers;
    EnabledRegistry<Outline> outlines;
    EnabledRegistry<TextMesh> texts;
    EnabledRegistry<ParticleSystem> particles;
};

// The lists of `engine`'s registry, empty when it has none.
const std::vector<Camera*>& EnabledCameras(const Engine& engine);
const std::vector<Light*>& EnabledLights(const Engine& engine);
const std::vector<MeshRenderer*>& EnabledRenderers(const Engine& engine);
const std::vector<Outline*>& EnabledOutlines(const Engine& engine);
const std::vector<TextMesh*>& EnabledTexts(const Engine& engine);
const std::vector<ParticleSystem*>& EnabledParticles(const Engine& engine);

}  // namespace eng
