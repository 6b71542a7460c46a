/*
 * Sets up the look of the game scene from code and builds the joystick's canvas. AddEnvironment
 * writes fog, ambient light and sky into the engine's render settings, then creates a sun and a
 * sea and aims the camera tagged as main, so that camera object has to exist before the call. Fog,
 * sky and camera background share one horizon colour, which lets distant geometry fade into the
 * sky without a visible edge. AddJoystick is independent of this and returns the component it has
 * wired to its images.
 */
#include "content/visuals.h"

#include <string>

#include "content/ui_builder.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_generators.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/joystick.h"
#include "game/GameTags.h"

namespace content {
namespace {

constexpr glm::vec4 kHorizon{0.78f, 0.90f, 1.0f, 1.0f};
constexpr glm::vec4 kRim{0.10f, 0.07f, 0.16f, 1.0f};

}  // namespace

eng::ReplacementShader NormalsShader() { return {"Normals", eng::ShaderKind::Normals, "Opaque"}; }

eng::ReplacementShader DepthShader() { return {"Depth", eng::ShaderKind::Depth, "Opaque"}; }

void AddEnvironment(eng::Engine& engine) {
    auto& settings = eng::RenderWorld::Of(engine).settings;
    settings.fog = true;
    settings.fogColor = kHorizon;
    settings.fogMode = eng::FogMode::Linear;
    settings.fogStartDistance = 65.0f;
    // Linear fog starts at 65 and is complete here, so a surface at 107.5 is half horizon colour.
    settings.fogEndDistance = 150.0f;
    settings.ambientLight = {0.40f, 0.42f, 0.52f, 1.0f};
    settings.skybox = eng::MakeSkyMaterial("Sky", {0.30f, 0.58f, 0.95f, 1.0f}, kHorizon, kHorizon);

    auto& sun = engine.CreateObject("Directional Light");
    sun.transform().SetEulerAngles({50.0f, -30.0f, 0.0f});
    sun.AddComponent<eng::Light>().intensity = 0.75f;

    if (eng::GameObject* cameraObject = engine.FindWithTag(tags::kMainCamera)) {
        // A camera that is already there keeps its own lens settings; the aim below is applied
        // either way.
        if (!cameraObject->GetComponent<eng::Camera>()) {
            auto& camera = cameraObject->AddComponent<eng::Camera>();
            camera.fieldOfView = 60.0f;
            // Well past the fog's end at 150, so geometry has turned fully to the horizon colour
            // before it is clipped.
            camera.farClipPlane = 400.0f;
            camera.backgroundColor = kHorizon;
        }
        // Down at the start line from behind and above, where the follow camera sits.
        cameraObject->transform().LookAt({0.0f, 0.0f, 8.0f});
    }

    // The sea, far below the platforms (a racer falling off never reaches it).
    auto& sea = engine.CreateObject("Sea");
    sea.transform().SetPosition({0.0f, -16.0f, 80.0f});
    sea.AddComponent<eng::MeshFilter>(eng::meshes::Plane({800.0f, 800.0f}));
    sea.AddComponent<eng::MeshRenderer>(eng::MakeMaterial("Sea", {0.30f, 0.72f, 0.86f, 1.0f}));
}

eng::ui::Joystick& AddJoystick(eng::Engine& engine) {
    // No raycaster: the joystick never hides the elements under it from fingers.
    auto& canvas = engine.CreateObject("JoystickCanvas");
    canvas.SetLayer(5);
    canvas.AddComponent<eng::ui::Canvas>().sortingOrder = 100;
    canvas.AddComponent<eng::ui::RectTransform>();
    auto& area = MakePanel(canvas, "Joystick", Stretch());
    auto& joystick = area.AddComponent<eng::ui::Joystick>();
    auto& base =
        MakeImage(area, "Base", {{0, 0}, {0, 0}, {0, 0}, {260, 260}}, {1.0f, 1.0f, 1.0f, 0.30f});
    base.sprite = "Circle";
    base.raycastTarget = false;
    // Rim and handle are children of the base, so both follow when the base is moved.
    auto& rim = MakeImage(base.gameObject(), "Rim", Stretch(), {1.0f, 1.0f, 1.0f, 0.75f});
    rim.sprite = "Ring";
    rim.raycastTarget = false;
    auto& handle =
        MakeImage(base.gameObject(), "Handle", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 120}},
                  {1.0f, 1.0f, 1.0f, 0.92f});
    handle.sprite = "Circle";
    handle.raycastTarget = false;
    joystick.radius = 110.0f;
    joystick.background = base.gameObject().GetComponent<eng::ui::RectTransform>();
    joystick.handle = handle.gameObject().GetComponent<eng::ui::RectTransform>();
    return joystick;
}

}  // namespace content
