/*
 * Rebuilds the batch of blended world objects for one camera. Enabled texts and particle systems
 * on layers the camera sees are gathered with their view depth, sorted from far to near, and
 * emitted in that order, since blending needs what lies behind to be drawn first. Sorting is per
 * object: the particles of one system keep their own order, and two overlapping systems do not
 * interleave.
 */
#include "engine/render/world_sprites.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_registry.h"
#include "engine/render/text_mesh.h"
#include "engine/render/text_quads.h"

namespace eng {
namespace {

struct Item {
    float depth;
    const TextMesh* text = nullptr;
    const ParticleSystem* particles = nullptr;
};

bool Seen(const Camera& camera, const GameObject& o) {
    // Layer 5 tests bit 5 of the mask; masking with 31 keeps the shift within 0 to 31.
    return (camera.cullingMask >> (static_cast<unsigned>(o.layer()) & 31u)) & 1u;
}

}  // namespace

void BuildWorldSprites(Engine& engine, const Camera& camera, GlyphAtlas& atlas, FontLibrary& fonts,
                       SpriteBatch& out) {
    out.Clear();
    const glm::mat4 view = camera.ViewMatrix();
    // Depth grows along the view direction and is measured at the object's position, not at its
    // nearest corner.
    auto depthOf = [&](const glm::vec3& p) { return (view * glm::vec4(p, 1.0f)).z; };
    std::vector<Item> items;
    for (const TextMesh* t : EnabledTexts(engine)) {
        if (!t->text.empty() && Seen(camera, t->gameObject())) {
            items.push_back({depthOf(t->transform().Position()), t, nullptr});
        }
    }
    for (const ParticleSystem* ps : EnabledParticles(engine)) {
        if (ps->ParticleCount() > 0 && Seen(camera, ps->gameObject())) {
            items.push_back({depthOf(ps->transform().Position()), nullptr, ps});
        }
    }
    // At equal depth the gathering order stands, so texts are drawn before particles and the order
    // does not flicker between frames.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.depth > b.depth; });

    const glm::vec3 right = camera.transform().Right();
    const glm::vec3 up = camera.transform().Up();
    for (const Item& item : items) {
        if (item.text) {
            const TextMesh& t = *item.text;
            const Font* font = fonts.Get(t.font);
            if (!font) continue;
            const TextLayout layout = t.Layout(*font);
            const glm::mat4 m = t.transform().LocalToWorld();
            const float k = TextMesh::kUnitsPerPoint;
            // Layout points are scaled to local units on the object's z = 0 plane before its
            // matrix applies, so its rotation and scale shape the text.
            EmitText(
                out, atlas, *font, layout,
                [&](glm::vec2 p) { return glm::vec3(m * glm::vec4(p.x * k, p.y * k, 0.0f, 1.0f)); },
                {1.0f, t.outlineColor, t.outlineWidth});
            continue;
        }
        const ParticleSystem& ps = *item.particles;
        const AtlasEntry* sprite = atlas.Sprite(ps.sprite);
        // Without a usable sprite the particles become plain squares in their own colour.
        const AtlasEntry& e = sprite && !sprite->empty ? *sprite : atlas.White();
        out.Use(nullptr, std::nullopt);
        const glm::vec2 uvs[4] = {{e.uvMin.x, e.uvMax.y},
                                  {e.uvMax.x, e.uvMax.y},
                                  {e.uvMax.x, e.uvMin.y},
                                  {e.uvMin.x, e.uvMin.y}};
        // Sizes of locally simulated particles follow the object's scale, read from x alone
        // because a billboard has a single size.
        const float scale =
            ps.main.simulationSpace == ParticleSpace::Local ? ps.transform().LossyScale().x : 1.0f;
        for (const Particle& p : ps.Particles()) {
            const glm::vec4 color = ps.ColorOf(p);
            if (color.a <= 0.0f) continue;
            const glm::vec3 c = ps.WorldPosition(p);
            const float half = ps.SizeOf(p) * scale * 0.5f;
            const float a = glm::radians(p.rotation);
            // The camera's axes are turned within its own plane: at 90 degrees rx points up and ry
            // points left, so the square spins but keeps facing the camera.
            const glm::vec3 rx = (right * std::cos(a) + up * std::sin(a)) * half;
            const glm::vec3 ry = (up * std::cos(a) - right * std::sin(a)) * half;
            const glm::vec3 corners[4] = {c - rx - ry, c + rx - ry, c + rx + ry, c - rx + ry};
            out.Quad(corners, uvs, color);
        }
    }
}

}  // namespace eng
