/*
 * Defines how racers, rings and their particle bursts are assembled, and builds the platforms,
 * ring groups and death volumes of a track. A prefab here is a name paired with a function that
 * fills in a root object; it lives in a function-local static, so other components can keep its
 * address for the rest of the program. The prefabs refer to one another that way: a racer points
 * at the dropped ring, which points at its burst. The Make functions instead create objects in the
 * engine at once. SetUpLayers supplies the collision rules that the racer and dropped ring layers
 * depend on.
 */
#include "content/prefabs.h"
#include "content/object_build.h"

#include <array>

#include "content/DespawnAfter.h"
#include "content/assets.h"
#include "content/racer_animator.h"
#include "content/racer_model.h"
#include "engine/anim/animator.h"
#include "engine/anim/spline_follower.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_generators.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/outline.h"
#include "engine/render/particle_system.h"
#include "game/GameTags.h"
#include "game/bots/BotScript.h"
#include "game/racers/AnimEventScript.h"
#include "game/racers/PlayerJoystickController.h"
#include "game/racers/PlayerMovement.h"
#include "game/racers/PlayerTrigger.h"
#include "game/racers/RacerId.h"
#include "game/rings/PlayerColor.h"
#include "game/rings/TorusLostScript.h"
#include "game/rings/TorusManager.h"
#include "game/rings/TorusRainbow.h"
#include "game/rings/TorusScript.h"
#include "game/rings/VertexPainter.h"
#include "game/track/PlatScript.h"

namespace content {
namespace {

// Adds a one-shot particle system. The steady rate is zero, so the particles come solely from the
// single burst at time 0, and with a lifetime of 0.5 seconds they are gone before the 1 second or
// more that the burst prefabs give DespawnAfter. Raise that delay too if the lifetime grows. The
// system is returned so that the caller can set its colours.
eng::ParticleSystem& Burst(eng::GameObject& o, int count, float speed, float size) {
    auto& ps = o.AddComponent<eng::ParticleSystem>();
    ps.main.loop = false;
    ps.main.duration = 0.6f;
    ps.main.startLifetime = {0.5f};
    ps.main.startSpeed = {speed};
    ps.main.startSize = {size};
    ps.main.gravityModifier = 0.5f;
    ps.emission.rateOverTime = 0.0f;
    ps.emission.bursts.push_back({0.0f, count});
    ps.shape.shape = eng::EmitterShape::Sphere;
    ps.shape.radius = 0.3f;
    return ps;
}

// The racer: the root with the racer's components and two capsules, the body (child 0)
// with its animator, colour, outline and runner model, and the slide trail (child 1).
void BuildRacer(eng::GameObject& root, racers::RacerId id) {
    Assets& assets = SharedAssets();
    // Decides three things below: which meshes the body wears, whether it asks for its own copy,
    // and whether the root gets the bot's or the player's steering components.
    const bool bot = id != racers::RacerId::Player;
    root.SetTag(std::string(racers::Info(id).tag));
    root.SetLayer(kRacerLayer);
    root.transform().SetLocalScale(glm::vec3(0.6f));

    // Added before the trail, which makes it child 0; keep this order.
    auto& body = root.AddChild("Body");
    body.SetLayer(kRacerLayer);
    auto& animator = body.AddComponent<eng::Animator>();
    animator.SetController(RacerAnimatorController());
    auto& colour = body.AddComponent<PlayerColor>();
    body.AddComponent<eng::Outline>().outlineWidth = 3.0f;
    auto& events = body.AddComponent<AnimEventScript>();
    DressRacerBody(body, colour,
                   {.body = bot ? assets.botBody : assets.playerBody,
                    .head = bot ? assets.botBody : assets.playerHead,
                    .hat = assets.hat,
                    .ownCopy = bot});

    auto& trail = root.AddChild("Trail");
    auto& ps = trail.AddComponent<eng::ParticleSystem>();
    ps.main.startLifetime = {0.6f};
    ps.main.startSpeed = {0.5f};
    ps.main.startSize = {0.35f};
    // The trail starts silent, and the movement component receives the system through ps. Once
    // emission is enabled, 30 particles a second living 0.6 seconds keep about 18 in the air.
    ps.emission.enabled = false;
    ps.emission.rateOverTime = 30.0f;

    auto& movement = root.AddComponent<PlayerMovement>();
    movement.ps = &ps;
    // The address stays valid because the prefab is a static inside its function.
    movement.torusLost = &DroppedRingPrefab();
    movement.easeman = eng::Ease::OutBack;
    // The link is made here and not beside the body's other parts because the movement component
    // did not exist yet.
    events.pm = &movement;
    root.AddComponent<PlayerJoystickController>();
    auto& rb = root.AddComponent<eng::Rigidbody>();
    rb.mass = 1.0f;
    rb.drag = 0.5f;
    // Only the upright axis stays free, so a racer can turn but physics cannot tip it over.
    rb.SetFreezeRotationAxes(true, false, true);
    auto& capsule = root.AddComponent<eng::CapsuleCollider>();
    // Half the height below the root: the capsule reaches from 0 down to -1.32, which puts the
    // root at its top. A change of height needs a matching change of centre, and of the agent's
    // baseOffset below.
    capsule.center = {0.0f, -0.66f, 0.0f};
    capsule.height = 1.32f;
    capsule.radius = 0.35f;
    // The same centre and height as the solid capsule but 0.15 wider in radius, so this trigger
    // overlaps things before the solid one touches them.
    auto& hit = root.AddComponent<eng::CapsuleCollider>();
    hit.center = {0.0f, -0.66f, 0.0f};
    hit.height = 1.32f;
    hit.radius = 0.5f;
    hit.isTrigger = true;
    movement.capsuleHit = &hit;
    auto& follower = root.AddComponent<eng::SplineFollower>();
    // Spline following is off until something starts it.
    follower.follow = false;
    // Both listeners capture the movement component by reference; it sits on the same root as the
    // follower. Reaching the end finishes the rail, while reaching the beginning starts it again
    // only when backSlide is set.
    follower.onEndReached.AddListener(movement, [&movement] { movement.EndRail(); });
    follower.onBeginningReached.AddListener(movement, [&movement] {
        if (movement.backSlide) movement.StartRail();
    });
    // Present on every racer but switched off at first.
    root.AddComponent<VertexPainter>().SetEnabled(false);
    if (bot) {
        root.AddComponent<BotScript>();
        auto& agent = root.AddComponent<eng::NavMeshAgent>();
        agent.baseOffset = 1.32f;  // the root sits at the top of the capsule
        agent.radius = 0.4f;
        agent.height = 1.3f;
        agent.acceleration = 40.0f;
        agent.angularSpeed = 720.0f;
        // The agent starts disabled, so a new bot is not steered by navigation until the agent is
        // enabled.
        agent.SetEnabled(false);
    } else {
        // Only the human player gets this trigger component and its gem burst.
        root.AddComponent<PlayerTrigger>().debrisGem = &GemBurstPrefab();
    }
}

}  // namespace

const eng::Prefab& PlayerRacerPrefab() {
    static const eng::Prefab prefab{std::string(tags::kPlayer), [](eng::GameObject& root) {
                                        BuildRacer(root, racers::RacerId::Player);
                                    }};
    return prefab;
}

// An index out of range is clamped, not rejected: -1 gives the first bot and 5 the third. The
// three entries differ in name and in the RacerId passed to BuildRacer, from which the tag is
// looked up.
const eng::Prefab& BotRacerPrefab(int botIndex) {
    static const eng::Prefab prefabs[3] = {
        {std::string(tags::kEnnemy),
         [](eng::GameObject& root) { BuildRacer(root, racers::RacerId::Ennemy); }},
        {std::string(tags::kEnnemy1),
         [](eng::GameObject& root) { BuildRacer(root, racers::RacerId::Ennemy1); }},
        {std::string(tags::kEnnemy2),
         [](eng::GameObject& root) { BuildRacer(root, racers::RacerId::Ennemy2); }},
    };
    return prefabs[botIndex < 0 ? 0 : botIndex > 2 ? 2 : botIndex];
}

// A new ring is neither visible nor touchable: its trigger and its renderers start disabled. The
// four coloured meshes lie in the same place, so showing a colour means enabling one of them, and
// more than one at a time would overlap.
const eng::Prefab& RingPrefab() {
    static const eng::Prefab prefab{
        "Ring", [](eng::GameObject& root) {
            Assets& assets = SharedAssets();
            auto& trigger = root.AddComponent<eng::BoxCollider>();
            trigger.isTrigger = true;
            // Half of the 1.5 height, so the trigger stands on the root's origin and reaches up to
            // 1.5. The meshes are raised by the same 0.75 to stay in its middle.
            trigger.center = {0.0f, 0.75f, 0.0f};
            trigger.size = {1.2f, 1.5f, 0.6f};
            trigger.SetEnabled(false);
            auto& outline = root.AddComponent<eng::Outline>();
            outline.outlineWidth = 3.0f;
            root.AddComponent<eng::MeshRenderer>().SetEnabled(false);
            // One mesh per colour slot, on that slot's shared ring material.
            const char* names[] = {"MeshPlayer", "MeshEnnemy", "MeshEnnemy1", "MeshEnnemy2"};
            std::array<eng::MeshRenderer*, 4> meshes{};
            // The index ties a child's name to its material slot, and the assignments to
            // TorusScript below rely on the same order: player first, then the three opponents.
            // Reorder them together.
            for (std::size_t i = 0; i < meshes.size(); ++i) {
                auto& mesh = root.AddChild(names[i]);
                mesh.transform().SetLocalPosition({0.0f, 0.75f, 0.0f});
                mesh.transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});  // standing up
                meshes[i] = &Dress(mesh, assets.ringMesh, assets.ringMaterials[i]);
                meshes[i]->SetEnabled(false);
            }
            auto& ring = root.AddComponent<TorusScript>();
            ring._meshPlayer.Reset(meshes[0]);
            ring._meshEnnemy.Reset(meshes[1]);
            ring._meshEnnemy1.Reset(meshes[2]);
            ring._meshEnnemy2.Reset(meshes[3]);
            ring.boxCollider = &trigger;
            ring.splashy = &RingBurstPrefab();
        }};
    return prefab;
}

// Unlike the plain ring, this one leaves its trigger and mesh enabled, so it needs no colour to be
// chosen first. The trigger spans 0 to 1.8 in height, with the enlarged mesh centred in it at 0.9.
const eng::Prefab& RainbowRingPrefab() {
    static const eng::Prefab prefab{"RainbowRing", [](eng::GameObject& root) {
                                        Assets& assets = SharedAssets();
                                        root.SetTag(std::string(tags::kCircleRainbow));
                                        auto& trigger = root.AddComponent<eng::BoxCollider>();
                                        trigger.isTrigger = true;
                                        trigger.center = {0.0f, 0.9f, 0.0f};
                                        trigger.size = {1.6f, 1.8f, 0.8f};
                                        auto& mesh = root.AddChild("RainbowMesh");
                                        mesh.transform().SetLocalPosition({0.0f, 0.9f, 0.0f});
                                        mesh.transform().SetLocalScale(glm::vec3(1.4f));
                                        Dress(mesh, assets.ringMesh, assets.rainbow);
                                        root.AddComponent<TorusRainbow>().splashRainbow =
                                            &RainbowBurstPrefab();
                                    }};
    return prefab;
}

const eng::Prefab& DroppedRingPrefab() {
    static const eng::Prefab prefab{"DroppedRing", [](eng::GameObject& root) {
                                        Assets& assets = SharedAssets();
                                        auto& mesh = root.AddChild("Mesh");
                                        mesh.transform().SetLocalScale(glm::vec3(0.6f));
                                        Dress(mesh, assets.ringMesh, assets.lostRing);
                                        // The pickup trigger meets racers; the solid part, on its
                                        // own layer, lands on floors and passes through racers.
                                        auto& trigger = root.AddComponent<eng::SphereCollider>();
                                        // The trigger stays on the root, off the dropped ring
                                        // layer; moved onto it, it would fall under the racer
                                        // exclusions made in SetUpLayers. Its 0.45 radius also
                                        // reaches well past the 0.2 of the solid part.
                                        trigger.isTrigger = true;
                                        trigger.radius = 0.45f;
                                        auto& solid = root.AddChild("Solid");
                                        solid.SetLayer(kLostRingLayer);
                                        solid.AddComponent<eng::SphereCollider>().radius = 0.2f;
                                        // The one rigidbody sits on the root, so that the mesh,
                                        // trigger and solid part travel together as its children.
                                        auto& rb = root.AddComponent<eng::Rigidbody>();
                                        rb.mass = 0.2f;
                                        auto& lost = root.AddComponent<TorusLostScript>();
                                        lost.splashy = &RingBurstPrefab();
                                    }};
    return prefab;
}

const eng::Prefab& RingBurstPrefab() {
    static const eng::Prefab prefab{"RingBurst", [](eng::GameObject& root) {
                                        Burst(root, 18, 4.0f, 0.25f);
                                        // The second, faster and finer burst goes on a child,
                                        // giving each object one particle system. The timer on the
                                        // root covers both.
                                        Burst(root.AddChild("Sparks"), 10, 6.0f, 0.12f);
                                        root.AddComponent<DespawnAfter>().seconds = 1.0f;
                                    }};
    return prefab;
}

const eng::Prefab& RainbowBurstPrefab() {
    static const eng::Prefab prefab{"RainbowBurst", [](eng::GameObject& root) {
                                        auto& ps = Burst(root, 40, 6.0f, 0.3f);
                                        // With this set, both start colours below count, pink and
                                        // light blue.
                                        ps.main.randomBetweenColors = true;
                                        ps.main.startColor = {1.0f, 0.3f, 0.8f, 1.0f};
                                        ps.main.startColor2 = {0.3f, 0.8f, 1.0f, 1.0f};
                                        root.AddComponent<DespawnAfter>().seconds = 1.2f;
                                    }};
    return prefab;
}

const eng::Prefab& GemBurstPrefab() {
    static const eng::Prefab prefab{"GemBurst", [](eng::GameObject& root) {
                                        auto& ps = Burst(root, 12, 4.0f, 0.2f);
                                        ps.main.startColor = {0.3f, 0.9f, 1.0f, 1.0f};
                                        root.AddComponent<DespawnAfter>().seconds = 1.0f;
                                    }};
    return prefab;
}

// Names the layers the game uses and switches off the pairs that must not collide. Pairs not
// mentioned here are left as they were, so dropped rings still meet floors and slides as the
// physics world has them.
void SetUpLayers(eng::Engine& engine) {
    auto& names = engine.layers();
    names.SetName(kRacerLayer, std::string(layers::kRacerName));
    names.SetName(kStopTweenLayer, std::string(layers::kStopTweenName));
    names.SetName(kHitBackLayer, std::string(layers::kHitBackName));
    names.SetName(kGoBackToPlatLayer, std::string(layers::kGoBackToPlatName));
    names.SetName(kSlideLayer, std::string(layers::kSlideName));
    names.SetName(kLostRingLayer, std::string(layers::kLostRingName));
    auto& world = eng::PhysicsWorld::Of(engine);
    // A knocked-back racer passes through the others until it gets up.
    world.SetLayerCollision(kHitBackLayer, kRacerLayer, false);
    world.SetLayerCollision(kHitBackLayer, kHitBackLayer, false);
    // A racer thrown back off a slide must not meet the slide again.
    world.SetLayerCollision(kGoBackToPlatLayer, kSlideLayer, false);
    // Dropped rings' solid parts land on floors, not on racers or each other.
    for (int l : {kRacerLayer, kHitBackLayer, kGoBackToPlatLayer, kLostRingLayer}) {
        // The list includes the layers a racer moves to when knocked or thrown back, since
        // otherwise a ring could hit it in those states, and the ring layer itself, which stops
        // rings piling on each other.
        world.SetLayerCollision(kLostRingLayer, l, false);
    }
}

// Here center is the middle of the top face, not of the volume. With center.y = 0 and size.y = 2,
// the collider and the visible box both fill -2 to 0, so a caller can place things on the platform
// at center's own height.
eng::GameObject& MakePlatform(eng::Engine& engine, const std::string& name, glm::vec3 center,
                              glm::vec3 size) {
    Assets& assets = SharedAssets();
    auto& plat = engine.CreateObject(name);
    plat.SetTag(std::string(tags::kSol));
    plat.transform().SetPosition(center);
    auto& box = plat.AddComponent<eng::BoxCollider>();
    box.center = {0.0f, -size.y / 2.0f, 0.0f};
    box.size = size;
    plat.AddComponent<PlatScript>();
    auto& spawn = plat.AddChild("Respawn");
    // One unit above the top face, over the platform's middle.
    spawn.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    auto& look = plat.AddChild("Look");
    look.transform().SetLocalPosition({0.0f, -size.y / 2.0f, 0.0f});
    Dress(look, eng::meshes::Box(size), assets.floor);
    return plat;
}

// Lays rings in rows of five, starting at center and growing towards positive z, then hands the
// group to the platform. The group is not a child of the platform. A platform without a PlatScript
// is left unlinked, and a second group for the same platform replaces the first in its torus
// field. A count of zero still creates and links an empty group.
eng::GameObject& MakeRingGroup(eng::Engine& engine, eng::GameObject& platform,
                               const std::string& name, glm::vec3 center, int count, int chooseone,
                               bool plat1) {
    auto& group = engine.CreateObject(name);
    group.transform().SetPosition(center);
    auto& manager = group.AddComponent<TorusManager>();
    manager.chooseone = chooseone;
    manager.plat1 = plat1;
    constexpr int kPerRow = 5;
    for (int i = 0; i < count; ++i) {
        // Columns run from -4 to 4 in steps of 2. Ring 6 falls in column 1 of row 1, giving x = -2
        // and z = 2.5. A short last row fills from the left and is not centred.
        const float x = (static_cast<float>(i % kPerRow) - 2.0f) * 2.0f;
        const float z = static_cast<float>(i / kPerRow) * 2.5f;
        // The position includes center although the group is passed as parent, and the quaternion,
        // written w first, means no rotation.
        engine.Instantiate(RingPrefab(), center + glm::vec3(x, 0.0f, z), glm::quat(1, 0, 0, 0),
                           &group.transform());
    }
    if (auto* plat = platform.GetComponent<PlatScript>()) plat->torus = &group.transform();
    return group;
}

// An unseen trigger box tagged as deadly. In contrast to MakePlatform, center is the true middle
// of the volume, so half of size.y lies above it.
eng::GameObject& MakeDeathVolume(eng::Engine& engine, glm::vec3 center, glm::vec3 size) {
    auto& dead = engine.CreateObject("DeathVolume");
    dead.SetTag(std::string(tags::kDead));
    dead.transform().SetPosition(center);
    auto& box = dead.AddComponent<eng::BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    return dead;
}

}  // namespace content
