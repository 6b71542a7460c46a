/*
 * Wires the race camera to the player and gives racers their name banners. Both functions look up
 * or receive finished racers and store raw pointers to their transforms, so racers must exist
 * first, with their tag, children and components in place. Without a player the camera still gets
 * a pose, measured from the world origin.
 */
#include "content/camera_rig.h"

#include "engine/core/engine.h"
#include "engine/render/blur.h"
#include "engine/render/camera.h"
#include "engine/render/text_mesh.h"
#include "game/camera/CamFollow.h"
#include "game/camera/FaceCam.h"
#include "game/racers/PlayerMovement.h"

namespace content {
namespace {

constexpr glm::vec4 kBannerRim{0.10f, 0.07f, 0.16f, 1.0f};
constexpr float kBannerFontSizeMax = 4.5f;  // until the level starts, when the banner takes 3.5

template <class T>
T& GetOrAdd(eng::GameObject& o) {
    // Reusing what is there lets a camera that already has a lens or blur keep that component, so
    // no second one is added.
    if (T* t = o.GetComponent<T>()) return *t;
    return o.AddComponent<T>();
}

eng::TextMesh& BannerText(eng::GameObject& o, const std::string& text) {
    auto& mesh = o.AddComponent<eng::TextMesh>();
    mesh.text = text;
    mesh.rectSize = {4.0f, 0.8f};
    mesh.enableAutoSizing = true;
    mesh.fontSizeMin = 1.0f;
    mesh.fontSizeMax = kBannerFontSizeMax;
    mesh.color = glm::vec4(1.0f);
    mesh.outlineColor = kBannerRim;
    mesh.outlineWidth = 0.6f;
    return mesh;
}

}  // namespace

void SetUpMainCamera(eng::Engine& engine, eng::GameObject& camera) {
    eng::GameObject* player = engine.FindWithTag("Player");
    eng::GameObject* body = player ? player->Child(0) : nullptr;

    auto& lens = GetOrAdd<eng::Camera>(camera);
    // The zoom's aim for a racer at its base size: the race starts without a drift of the lens.
    lens.fieldOfView =
        CamFollow::FieldOfViewGoal(player ? player->transform().LocalScale().x : 0.6f);
    GetOrAdd<eng::Blur>(camera).SetEnabled(false);

    CamFollow* follow = camera.GetComponent<CamFollow>();
    // Only a newly added follow camera is switched off; an existing one keeps its enabled state,
    // though its targets and offset are set again below.
    if (!follow) {
        follow = &camera.AddComponent<CamFollow>();
        follow->SetEnabled(false);
    }
    follow->target = body ? &body->transform() : nullptr;
    follow->target2 = player ? &player->transform() : nullptr;
    follow->offsetPosition = kFollowOffset;
    // World axes, no yaw-follow: steering is in world axes, so the view must not turn.
    follow->offsetPositionSpace = CamFollow::Space::World;
    follow->lookAt = false;

    // With the body at the origin the camera stands at (0, 10.5, -18).
    const glm::vec3 aim = body ? body->transform().Position() : glm::vec3(0.0f);
    camera.transform().SetPosition(aim + kFollowOffset);
    camera.transform().SetEulerAngles({kCameraPitch, 0.0f, 0.0f});
}

eng::GameObject& MakeNameBanner(eng::Engine& engine, eng::GameObject& racer,
                                const std::string& name) {
    // The banner is no child of the racer; its FaceCam holds the racer's transform and the offset.
    auto& banner = engine.CreateObject("Banner_" + name);
    banner.transform().SetPosition(racer.transform().Position() + kBannerOffset);
    BannerText(banner, name);
    auto& face = banner.AddComponent<FaceCam>();
    face.player = &racer.transform();
    face.offset = kBannerOffset;
    // The tag decides here, once, whether the banner gets its second label.
    if (racer.CompareTag("Player")) {
        auto& fullObject = banner.AddChild("Full");
        fullObject.transform().SetLocalPosition({0.0f, 0.55f, 0.0f});
        auto& full = BannerText(fullObject, kFullLabel);
        // Overrides the larger limit that BannerText has just set.
        full.fontSizeMax = 4.0f;
        fullObject.SetActive(false);
        face.full = &full;
    }
    if (auto* movement = racer.GetComponent<PlayerMovement>()) movement->fc = &face;
    return banner;
}

}  // namespace content
