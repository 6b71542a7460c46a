#include "content/finish_prefab.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "content/ChestTrigger.h"
#include "content/object_build.h"
#include "content/track_prefabs.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_generators.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_mesh.h"
#include "game/GameTags.h"
#include "game/economy/ChestGem.h"
#include "game/outcome/EndGame.h"
#include "game/track/Door.h"
#include "game/track/Gate.h"

namespace content {
namespace {

// The podium's shape: where each step stands across the course, how tall it is, and how many
// painted pieces it is made of (13 in all: five for the winner's step, four for the others).
struct StepShape {
    float x;
    float height;
    int pieces;
};
constexpr std::array<StepShape, 3> kSteps{{{0.0f, 1.6f, 5}, {-2.3f, 1.1f, 4}, {2.3f, 0.7f, 4}}};
constexpr float kStepWidth = 2.2f;
constexpr float kStepDepth = 2.2f;
constexpr float kSpotHeight = 1.39f;  // a racer's spot above its step's top
constexpr float kNameHeight = 1.4f;   // a name above its spot, over the racer's head

const glm::vec4 kStepColour{0.92f, 0.94f, 1.0f, 1.0f};

constexpr std::array<glm::vec4, 8> kRainbow{{{1.0f, 0.3f, 0.3f, 1.0f},
                                             {1.0f, 0.6f, 0.2f, 1.0f},
                                             {1.0f, 0.9f, 0.25f, 1.0f},
                                             {0.35f, 0.85f, 0.35f, 1.0f},
                                             {0.3f, 0.6f, 1.0f, 1.0f},
                                             {0.65f, 0.4f, 1.0f, 1.0f},
                                             {1.0f, 0.45f, 0.8f, 1.0f},
                                             {0.3f, 0.9f, 0.9f, 1.0f}}};

eng::MeshRenderer& Piece(eng::GameObject& parent, const std::string& name, glm::vec3 at,
                         glm::vec3 size, const glm::vec4& colour) {
    auto& o = Child(parent, name, at);
    o.AddComponent<eng::MeshFilter>(eng::meshes::Box(size));
    return o.AddComponent<eng::MeshRenderer>(eng::MakeMaterial(name, colour));
}

// Confetti that plays when shown: hidden until the player wins.
void Confetti(eng::GameObject& o, glm::vec4 colour, glm::vec4 colour2) {
    auto& ps = o.AddComponent<eng::ParticleSystem>();
    ps.main.loop = false;
    ps.main.duration = 1.5f;
    ps.main.startLifetime = {1.2f, 2.0f};
    ps.main.startSpeed = {6.0f, 10.0f};
    ps.main.startSize = {0.18f};
    ps.main.gravityModifier = 0.5f;
    ps.main.startColor = colour;
    ps.main.startColor2 = colour2;
    ps.main.randomBetweenColors = true;
    ps.emission.rateOverTime = 0.0f;
    ps.emission.bursts.push_back({0.0f, 80});
    ps.emission.bursts.push_back({0.5f, 60});
    ps.shape.shape = eng::EmitterShape::Hemisphere;
    ps.shape.radius = 0.5f;
    o.SetActive(false);
}

// One podium step of `shape.pieces` painted boxes, appended to `meshes`.
void BuildStep(eng::GameObject& pod, int place, const StepShape& shape,
               std::vector<eng::Ref<eng::MeshRenderer>>& meshes) {
    auto& step = Child(pod, "Step" + std::to_string(place), {shape.x, 0.0f, 0.0f});
    Box(step, {0.0f, shape.height / 2.0f, 0.0f}, {kStepWidth, shape.height, kStepDepth}, false);
    const float h = shape.height;
    const float band = 0.18f;
    // The body, its top slab, and a band across the front (towards the camera, -z).
    meshes.emplace_back(&Piece(step, "Body", {0.0f, (h - band) / 2.0f, 0.0f},
                               {kStepWidth - 0.1f, h - band, kStepDepth - 0.1f}, kStepColour));
    meshes.emplace_back(&Piece(step, "Top", {0.0f, h - band / 2.0f, 0.0f},
                               {kStepWidth, band, kStepDepth}, kStepColour));
    meshes.emplace_back(&Piece(step, "Front", {0.0f, h * 0.5f, -kStepDepth / 2.0f},
                               {kStepWidth * 0.6f, h * 0.45f, 0.06f}, kStepColour));
    if (shape.pieces == 5) {
        meshes.emplace_back(&Piece(step, "EdgeL",
                                   {-kStepWidth / 2.0f, h / 2.0f, -kStepDepth / 2.0f},
                                   {0.12f, h, 0.12f}, kStepColour));
        meshes.emplace_back(&Piece(step, "EdgeR", {kStepWidth / 2.0f, h / 2.0f, -kStepDepth / 2.0f},
                                   {0.12f, h, 0.12f}, kStepColour));
    } else {
        meshes.emplace_back(&Piece(step, "Base", {0.0f, 0.06f, 0.0f},
                                   {kStepWidth + 0.1f, 0.12f, kStepDepth + 0.1f}, kStepColour));
    }
    auto& number = Child(step, "Number", {0.0f, h * 0.5f, -kStepDepth / 2.0f - 0.05f});
    Label(number, std::to_string(place), 14.0f, {1.0f, 1.0f, 1.0f, 1.0f}, 0.25f);
}

}  // namespace

void BuildFinish(eng::GameObject& root, const CourseFinish& f) {
    auto& finish = Child(root, "Finish", f.at);
    auto& trigger = Child(finish, "FinishTrigger", {0.0f, 0.0f, f.trigger.z / 2.0f});
    trigger.SetTag(std::string(tags::kFinish));
    Box(trigger, {0.0f, f.trigger.y / 2.0f, 0.0f}, f.trigger, true);
    auto& floor = Child(finish, "FinishFloor", {0.0f, 0.0f, f.floor.z / 2.0f});
    floor.SetTag(std::string(tags::kSol2));
    Box(floor, {0.0f, -f.floor.y / 2.0f, 0.0f}, f.floor, false);
    // The landing floor under the podium, drawn (the racers stand on it at the end).
    Piece(floor, "FloorMesh", {0.0f, -f.floor.y / 2.0f, 0.0f}, f.floor, {0.93f, 0.94f, 1.0f, 1.0f});

    auto& end = finish.AddComponent<EndGame>();

    // The podium past the landing, facing the camera (-z): first place in the middle.
    const float podZ = std::min(f.trigger.z + 2.0f, f.floor.z - 2.0f);
    auto& pod = Child(finish, "pod", {0.0f, 0.0f, podZ});
    end.pod = &pod;
    std::array<eng::Ref<eng::Transform>*, 3> spots{&end.rank1, &end.rank2, &end.rank3};
    std::array<eng::Ref<eng::TextMesh>*, 3> names{&end.rank1Name, &end.rank2Name, &end.rank3Name};
    for (std::size_t k = 0; k < kSteps.size(); ++k) {
        const StepShape& s = kSteps[k];
        const int place = static_cast<int>(k) + 1;
        BuildStep(pod, place, s, end.podMesh);
        auto& spot =
            Child(pod, "rank" + std::to_string(place), {s.x, s.height + kSpotHeight, 0.0f});
        spot.transform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
        *spots[k] = &spot.transform();
        auto& name = Child(pod, "rank" + std::to_string(place) + "Name",
                           {s.x, s.height + kSpotHeight + kNameHeight, 0.0f});
        *names[k] = &Label(name, "", 9.0f, {1.0f, 1.0f, 1.0f, 1.0f}, 0.25f);
    }
    // Confetti on both sides of the podium.
    auto& ps1 = Child(finish, "ps1", {-4.5f, 0.5f, podZ});
    Confetti(ps1, {1.0f, 0.3f, 0.6f, 1.0f}, {0.3f, 0.9f, 1.0f, 1.0f});
    auto& ps2 = Child(finish, "ps2", {4.5f, 0.5f, podZ});
    Confetti(ps2, {1.0f, 0.9f, 0.2f, 1.0f}, {0.5f, 1.0f, 0.4f, 1.0f});
    end.ps1 = &ps1;
    end.ps2 = &ps2;

    auto& doorObject = Child(finish, "door", {0.0f, 0.0f, f.doorZ});
    end.door = &BuildFinishDoor(doorObject, std::max(f.trigger.x, 4.0f) + 2.0f, 6.0f);
    end.multGate = doorObject.GetComponentInChildren<Gate>(true);

    // The end bar past the floor: blocks laid out and labelled by the finish, one colour each,
    // the chest on the last block, and a platform that rises behind it when the player wins.
    // The podium layout hides it once the level confirms the layout.
    const int blocks = std::max(f.blocks, 1);
    auto& plat = Child(finish, "plat", {0.0f, 0.0f, f.floor.z + 2.0f});
    end.plat = &plat;
    auto& group = Child(plat, "multGroup", {0.0f, 0.0f, 0.0f});
    BuildMultiplierBlocks(group, blocks);
    end.multGroup = &group.transform();
    for (int i = 0; i < blocks; ++i) {
        end.rainbow.push_back(
            eng::MakeMaterial("Rainbow" + std::to_string(i),
                              kRainbow[static_cast<std::size_t>(i) % kRainbow.size()]));
    }
    eng::GameObject* lastBlock = group.Child(blocks - 1);
    eng::GameObject* body = lastBlock ? lastBlock->Child(0) : nullptr;
    if (body) {
        auto& chest = Child(*body, "ChestGem", {0.0f, 0.5f, 0.0f});
        Box(chest, {0.0f, 0.6f, 0.0f}, {2.0f, 1.2f, 1.6f}, true);
        Piece(chest, "ChestBase", {0.0f, 0.35f, 0.0f}, {1.4f, 0.7f, 1.0f},
              {0.75f, 0.45f, 0.15f, 1.0f});
        auto& lid = Child(chest, "TopChest", {0.0f, 0.7f, 0.5f});
        Piece(lid, "Lid", {0.0f, 0.15f, -0.5f}, {1.45f, 0.3f, 1.05f}, {0.95f, 0.75f, 0.2f, 1.0f});
        auto& sparkle = Child(chest, "Particle", {0.0f, 1.0f, 0.0f});
        Confetti(sparkle, {1.0f, 0.95f, 0.4f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
        auto& vfx = Child(chest, "Vfx", {0.0f, 0.8f, 0.0f});
        Confetti(vfx, {0.4f, 1.0f, 0.9f, 1.0f}, {1.0f, 0.6f, 0.9f, 1.0f});
        auto& gem = chest.AddComponent<ChestGem>();
        gem.topChest = &lid;
        gem.particle = &sparkle;
        gem.vfx = &vfx;
        end.chestGem = &gem;
        chest.AddComponent<ChestTrigger>().end = &end;
    }
    auto& rise = Child(plat, "riseUp", {0.0f, 0.0f, 3.0f * static_cast<float>(blocks) + 2.0f});
    Box(rise, {0.0f, -0.25f, 0.0f}, {8.0f, 0.5f, 4.0f}, false);
    Piece(rise, "RiseMesh", {0.0f, -0.25f, 0.0f}, {8.0f, 0.5f, 4.0f}, {0.95f, 0.95f, 1.0f, 1.0f});
    end.riseUp = &rise.transform();
}

}  // namespace content
