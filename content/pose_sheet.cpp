/*
 * Lays out nine still racers in a three by three grid, so that their poses can be compared in one
 * view. RegisterPoseSheet hands BuildPoseSheet to the engine as the scene's builder. That builder
 * sets up the camera and environment, then walks kSheet, giving each entry a stand, a dressed body
 * frozen by RunnerPose::Hold, and a label. The bodies get the same animator controller and
 * dressing call as the racing prefabs, but no movement, collider or rigidbody, so nothing here
 * drives them.
 */
#include "content/pose_sheet.h"

#include <iterator>
#include <string>

#include "content/assets.h"
#include "content/racer_animator.h"
#include "content/racer_model.h"
#include "content/visuals.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_generators.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/outline.h"
#include "engine/render/text_mesh.h"
#include "game/GameTags.h"
#include "game/racers/RunnerPose.h"
#include "game/rings/PlayerColor.h"

namespace content {
namespace {

struct Shown {
    RunnerPose::Pose pose;
    float phase;  // a telling moment of the clip
};

// Three rows of three, read from the top left.
constexpr Shown kSheet[] = {
    {RunnerPose::Pose::Idle, 0.25f},    {RunnerPose::Pose::Run, 0.22f},
    {RunnerPose::Pose::Slide, 0.25f},   {RunnerPose::Pose::Somersault, 0.42f},
    {RunnerPose::Pose::Surf, 0.5f},     {RunnerPose::Pose::Fall, 0.5f},
    {RunnerPose::Pose::Lying, 0.3f},    {RunnerPose::Pose::Dance, 0.2f},
    {RunnerPose::Pose::Victory, 0.45f},
};
// Distances between neighbouring stands: across for columns, up for rows.
constexpr float kColumn = 2.6f;
constexpr float kRow = 4.2f;

}  // namespace

void RegisterPoseSheet(eng::Engine& engine) {
    engine.RegisterScene(kPoseSheetScene, "PoseSheet", &BuildPoseSheet);
}

void BuildPoseSheet(eng::Engine& engine) {
    Assets& assets = SharedAssets();
    auto& eye = engine.CreateObject("Main Camera");
    eye.SetTag(std::string(tags::kMainCamera));
    auto& camera = eye.AddComponent<eng::Camera>();
    camera.fieldOfView = 40.0f;
    camera.farClipPlane = 200.0f;
    AddEnvironment(engine);
    eye.transform().SetPosition({0.0f, 5.6f, -13.0f});
    eye.transform().LookAt({0.0f, 3.6f, 0.0f});

    auto floor = eng::MakeMaterial("PoseFloor", {0.93f, 0.93f, 0.97f, 1.0f});
    // The index fills the grid from the top left: entry 5 gives column 2, row 1, so x = 2.6 and y
    // = 4.2. The bottom row stands at y = 0.
    for (int i = 0; i < static_cast<int>(std::size(kSheet)); ++i) {
        const int column = i % 3, row = i / 3;
        const glm::vec3 at{static_cast<float>(column - 1) * kColumn,
                           static_cast<float>(2 - row) * kRow, 0.0f};
        auto& stand = engine.CreateObject("Stand" + std::to_string(i));
        // Lowered by half the stand's 0.2 height, so its top face is level with the runner's root.
        stand.transform().SetPosition(at - glm::vec3(0.0f, 0.1f, 0.0f));
        stand.AddComponent<eng::MeshFilter>(eng::meshes::Box({2.3f, 0.2f, 2.0f}));
        stand.AddComponent<eng::MeshRenderer>(floor);

        const std::string state(RunnerPose::NameOf(kSheet[i].pose));
        auto& root = engine.CreateObject("Runner_" + state);
        root.transform().SetPosition(at);
        root.transform().SetEulerAngles({0.0f, 125.0f, 0.0f});  // side-on, a little towards us
        auto& body = root.AddChild("Body");
        body.AddComponent<eng::Animator>().SetController(RacerAnimatorController());
        auto& colour = body.AddComponent<PlayerColor>();
        body.AddComponent<eng::Outline>().outlineWidth = 3.0f;
        DressRacerBody(
            body, colour,
            {.body = assets.botBody, .head = assets.botBody, .hat = assets.hat, .ownCopy = true});
        // Nine runners share seven colour indices, so the last two repeat 0 and 1.
        colour.ChangeColorBot(i % 7);
        // Must follow DressRacerBody: this code adds no RunnerPose itself and relies on the body
        // having one by now.
        body.GetComponent<RunnerPose>()->Hold(kSheet[i].pose, kSheet[i].phase);

        auto& label = engine.CreateObject("Label_" + state);
        // The camera looks from negative z, so -1 brings the label forward to the stand's front
        // edge, and -0.55 drops it below the stand.
        label.transform().SetPosition(at + glm::vec3(0.0f, -0.55f, -1.0f));
        auto& text = label.AddComponent<eng::TextMesh>();
        text.text = state;
        text.fontSize = 5.0f;
        text.wordWrapping = false;
        text.color = {0.15f, 0.15f, 0.3f, 1.0f};
    }
}

}  // namespace content
