/*
 * Builds a racer's visible model out of child objects under its body, and can swap that model for
 * another look while the racer exists. Both builders end by pointing the colour component at the
 * new torso, head and hat holder, so later colour and hat changes land on whichever look is worn.
 * Swapping runs in a strict order: read the worn materials and hat through those pointers, remove
 * the old parts, build the new ones, then restore the hat and rebuild the outline.
 */
#include "content/racer_model.h"
#include "content/object_build.h"

#include <string>
#include <string_view>

#include "content/assets.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_generators.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/outline.h"
#include "game/racers/RunnerPose.h"
#include "game/rings/PlayerColor.h"

namespace content {
namespace {

constexpr int kHats = 12;
constexpr float kHeadAboveNeck = 0.18f;
constexpr float kHatAboveHead = 0.30f;  // the hats' base, a little under the top of the head
// The parts a body's model puts straight under it, in either look.
const char* const kTopParts[] = {"Rig", "BodyMesh", "HeadMesh", "HatHolder"};

// Looks at direct children only and returns the first match, or null. A runner's BodyMesh, deep
// under Rig, is therefore not found from the body.
eng::GameObject* ChildNamed(const eng::GameObject& parent, std::string_view name) {
    for (eng::Transform* child : parent.transform().Children()) {
        if (child->gameObject().name() == name) return &child->gameObject();
    }
    return nullptr;
}

eng::GameObject& Pivot(eng::GameObject& parent, const char* name, glm::vec3 at) {
    auto& o = parent.AddChild(name);
    o.transform().SetLocalPosition(at);
    return o;
}

// A limb segment hanging from its pivot: the mesh's top at the pivot.
eng::MeshRenderer& Segment(eng::GameObject& pivot, const std::string& name, eng::SharedMesh mesh,
                           const eng::SharedMaterial& material) {
    return Dress(Pivot(pivot, name.c_str(), {0.0f, -0.15f, 0.0f}), std::move(mesh), material);
}

void AddHats(eng::GameObject& holder, const eng::SharedMaterial& material) {
    for (int i = 0; i < kHats; ++i) {
        auto& hat = holder.AddChild("Hat" + std::to_string(i));
        const float h = 0.2f + 0.03f * static_cast<float>(i % 4);
        Dress(hat,
              i % 2 == 0 ? eng::meshes::Cone(0.25f, h + 0.2f) : eng::meshes::Cylinder(0.22f, h),
              material);
        hat.SetActive(false);
    }
}

// Every part made straight under the body must be listed in kTopParts, or Redress leaves it
// behind. The same holds for the runner's Rig.
void DressCapsules(eng::GameObject& body, PlayerColor& colour, const RacerSkin& skin) {
    Assets& assets = SharedAssets();
    auto& torso = Pivot(body, "BodyMesh", {0.0f, 0.68f, 0.0f});
    colour.rend = &Dress(torso, assets.bodyMesh, skin.body);
    // Called for its effect, the result being unused: the torso switches to its own copy of the
    // material.
    if (skin.ownCopy) colour.rend->material();
    auto& head = Pivot(body, "HeadMesh", {0.0f, 1.45f, 0.0f});
    colour.headRend = &Dress(head, assets.headMesh, skin.head);
    auto& hats = Pivot(body, "HatHolder", {0.0f, 1.75f, 0.0f});
    AddHats(hats, skin.hat);
    colour.hat = &hats.transform();
}

void DressRunner(eng::GameObject& body, PlayerColor& colour, const RacerSkin& skin) {
    using P = RunnerPose;
    Assets& assets = SharedAssets();
    auto& pose = body.AddComponent<RunnerPose>();
    auto& rig = Pivot(body, "Rig", glm::vec3(0.0f));
    pose.rig = &rig.transform();
    // Records the pivot in the slot RunnerPose reads for that joint, and hands it back for
    // children to hang from.
    auto joint = [&pose](P::Joint j, eng::GameObject& o) {
        pose.joints[static_cast<std::size_t>(j)] = &o.transform();
        return &o;
    };

    auto& spine = *joint(P::Spine, Pivot(rig, "Spine", {0.0f, P::kHipHeight, 0.0f}));
    auto& torso = Pivot(spine, "BodyMesh", {0.0f, 0.37f, 0.0f});
    colour.rend = &Dress(torso, assets.torsoMesh, skin.body);
    // One material for the torso and the limbs: the player's shared one, or a bot's own copy.
    if (skin.ownCopy) colour.rend->material();
    // Read after the copy is made; taken earlier, it would give a bot's limbs the shared material,
    // and colour writes to the torso would miss them.
    const eng::SharedMaterial limbs = colour.rend->sharedMaterial();

    // The spine already stands at hip height, so heights under it are measured from there. The
    // hips hang from the rig instead and use the full height, so bending the spine carries the
    // head and arms but not the legs.
    auto& neck =
        *joint(P::Neck, Pivot(spine, "Neck", {0.0f, P::kNeckHeight - P::kHipHeight, 0.0f}));
    auto& head = Pivot(neck, "HeadMesh", {0.0f, kHeadAboveNeck, 0.0f});
    colour.headRend = &Dress(head, assets.headMesh, skin.head);
    auto& hats = Pivot(neck, "HatHolder", {0.0f, kHeadAboveNeck + kHatAboveHead, 0.0f});
    AddHats(hats, skin.hat);
    colour.hat = &hats.transform();

    struct Side {
        const char* suffix;
        float sign;
        P::Joint shoulder, elbow, hip, knee;
    };
    const Side sides[] = {{"L", -1.0f, P::ShoulderL, P::ElbowL, P::HipL, P::KneeL},
                          {"R", 1.0f, P::ShoulderR, P::ElbowR, P::HipR, P::KneeR}};
    for (const Side& side : sides) {
        const std::string s = side.suffix;
        auto& shoulder = *joint(side.shoulder, Pivot(spine, ("Shoulder" + s).c_str(),
                                                     {side.sign * P::kShoulderWidth,
                                                      P::kShoulderHeight - P::kHipHeight, 0.0f}));
        Segment(shoulder, "UpperArm" + s, assets.upperArmMesh, limbs);
        // Hung from the shoulder pivot, not from the upper arm's mesh, so turning the shoulder
        // swings the whole arm. The knee follows the hip in the same way.
        auto& elbow = *joint(
            side.elbow, Pivot(shoulder, ("Elbow" + s).c_str(), {0.0f, -P::kLimbSegment, 0.0f}));
        Segment(elbow, "LowerArm" + s, assets.lowerArmMesh, limbs);

        auto& hip = *joint(side.hip, Pivot(rig, ("Hip" + s).c_str(),
                                           {side.sign * P::kHipWidth, P::kHipHeight, 0.0f}));
        Segment(hip, "UpperLeg" + s, assets.upperLegMesh, limbs);
        auto& knee =
            *joint(side.knee, Pivot(hip, ("Knee" + s).c_str(), {0.0f, -P::kLimbSegment, 0.0f}));
        Segment(knee, "LowerLeg" + s, assets.lowerLegMesh, limbs);
    }
}

}  // namespace

// Only adds parts, so a body that already has a model must lose it first, as Redress does.
void DressRacerBody(eng::GameObject& body, PlayerColor& colour, const RacerSkin& skin,
                    RacerLook look) {
    if (look == RacerLook::Runner) {
        DressRunner(body, colour, skin);
    } else {
        DressCapsules(body, colour, skin);
    }
}

void Redress(eng::GameObject& body, RacerLook look) {
    auto* colour = body.GetComponent<PlayerColor>();
    if (!colour) return;
    // What it wears now: the materials as they are (a bot's own copies included) and the hat.
    RacerSkin skin;
    // Without a torso renderer the shared bot material stands in, and without a head renderer the
    // head takes the body's material.
    skin.body = colour->rend ? colour->rend->sharedMaterial() : SharedAssets().botBody;
    skin.head = colour->headRend ? colour->headRend->sharedMaterial() : skin.body;
    skin.hat = SharedAssets().hat;
    // A bot's colour lives in its own copy: the new torso copies it, and the limbs wear that.
    skin.ownCopy = colour->rend && colour->rend->HasOwnCopy();
    // Stays -1 when no hat is on; if several are, the last one counts.
    int hatShown = -1;
    if (colour->hat) {
        for (int i = 0; i < colour->hat->ChildCount(); ++i) {
            if (colour->hat->Child(i)->gameObject().ActiveSelf()) hatShown = i;
        }
    }
    eng::Engine& engine = body.engine();
    if (auto* pose = body.GetComponent<RunnerPose>()) {
        // Disabled at once because the component itself lingers until the end of the frame, beside
        // the new pose a runner look adds.
        pose->SetEnabled(false);
        engine.Destroy(*pose);
    }
    // Removal has to be immediate: the loop searches again until no child has the name, so a
    // deferred removal would find the same child forever. It also has to precede the rebuild,
    // which reuses these names.
    for (const char* part : kTopParts) {
        while (eng::GameObject* old = ChildNamed(body, part)) engine.DestroyImmediate(*old);
    }
    DressRacerBody(body, *colour, skin, look);
    // The colour component now points at the new holder, whose hats all start off.
    if (hatShown >= 0 && colour->hat && hatShown < colour->hat->ChildCount())
        colour->hat->Child(hatShown)->gameObject().SetActive(true);
    if (auto* outline = body.GetComponent<eng::Outline>()) outline->Rebuild();
}

}  // namespace content
