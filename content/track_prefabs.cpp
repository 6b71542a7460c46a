/*
 * Builds the pieces of a track as trees of game objects: trigger boxes, visible blocks and the
 * game scripts that run them. A Build function fills an object it is given, and the Prefab
 * functions wrap such builders in statics, so the references they return stay valid. Larger pieces
 * nest smaller ones: a platform builds its ring group and its slide manager, which in turn builds
 * the slides. Builders usually make the children first and add the main script last, wiring it to
 * them by pointer. The bracketed numbers in the comments are child indices, so the order of
 * creation matters.
 */
#include "content/track_prefabs.h"
#include "content/object_build.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "content/DeleterSweep.h"
#include "content/DespawnAfter.h"
#include "content/PlayerEnters.h"
#include "content/assets.h"
#include "content/prefabs.h"
#include "content/ui_builder.h"
#include "engine/anim/animator.h"
#include "engine/anim/spline.h"
#include "engine/anim/spline_mesh_generator.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/text_format.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_generators.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_mesh.h"
#include "game/GameTags.h"
#include "game/economy/KeyAnim.h"
#include "game/economy/LootKeysManager.h"
#include "game/rings/TorusManager.h"
#include "game/track/ActivatePlat.h"
#include "game/track/BoostScript.h"
#include "game/track/CheckPoint.h"
#include "game/track/ConfettiTrigger.h"
#include "game/track/CyParts.h"
#include "game/track/Door.h"
#include "game/track/Elevator.h"
#include "game/track/ElevatorTrigger.h"
#include "game/track/FlashScript.h"
#include "game/track/FreeHead.h"
#include "game/track/Gate.h"
#include "game/track/GateRegular.h"
#include "game/track/GoDown.h"
#include "game/track/JumpAnim.h"
#include "game/track/Mult.h"
#include "game/track/PlatScript.h"
#include "game/track/SlidingManager.h"
#include "game/track/SlidingScript.h"
#include "game/track/StarLightUp.h"
#include "game/track/Toboggan.h"
#include "game/track/TrampoScript.h"

namespace content {
namespace {
// A racer falling straight down from a slide respawns only when both its x and its z differ
// from the respawn point's, so the point stays off the slides' lanes (x = 0, ±4, ...).
constexpr float kRespawnX = 1.3f;
}  // namespace

namespace {

const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// A box-shaped piece of scenery (no collider) centred at `at`.
eng::MeshRenderer& Block(eng::GameObject& parent, const std::string& name, glm::vec3 at,
                         glm::vec3 size, eng::SharedMaterial material) {
    auto& o = parent.AddChild(name);
    o.transform().SetLocalPosition(at);
    return Dress(o, eng::meshes::Box(size), std::move(material));
}

// A one-shot burst, off until switched on, when it plays. A burst left behind in the world
// (`removes`) takes itself away once played.
eng::ParticleSystem& Burst(eng::GameObject& o, int count, float speed, float size, glm::vec4 colour,
                           glm::vec4 colour2, bool removes) {
    // The particle system is configured before the object is switched off at the end; callers keep
    // a pointer to the object and leave the switching on to a script.
    auto& ps = o.AddComponent<eng::ParticleSystem>();
    ps.main.loop = false;
    ps.main.duration = 1.0f;
    ps.main.startLifetime = {0.6f, 1.0f};
    // Particles start at between 60 and 100 percent of the given speed, so a burst spreads instead
    // of leaving as one shell.
    ps.main.startSpeed = {speed * 0.6f, speed};
    ps.main.startSize = {size};
    ps.main.gravityModifier = 0.6f;
    ps.main.startColor = colour;
    ps.main.startColor2 = colour2;
    ps.main.randomBetweenColors = true;
    ps.emission.rateOverTime = 0.0f;
    // With a steady rate of zero, this single entry at time 0 emits all the particles at once.
    ps.emission.bursts.push_back({0.0f, count});
    ps.shape.shape = eng::EmitterShape::Hemisphere;
    ps.shape.radius = 0.4f;
    // The longest particle life is 1.0 second and all start at time 0, so 1.5 seconds lets the
    // last one fade before the object goes.
    if (removes) o.AddComponent<DespawnAfter>().seconds = 1.5f;
    o.SetActive(false);
    return ps;
}

// Returns a slide's default curve relative to the ramp point: it starts at the origin and ends at
// the layout's length and at the height of the next floor. Used when a layout brings no usable
// path of its own.
std::vector<glm::vec3> DefaultPath(const SlideLayout& layout, float startY) {
    // Shorter lengths are raised to 2, so a zero or negative length cannot fold the curve onto its
    // start.
    const float l = std::max(layout.length, 2.0f);
    // The start already contains the ride height, so it cancels out here: what remains is the next
    // floor plus 0.07 minus the height of the ramp.
    const float rel = layout.nextFloor + kSlideRideHeight + 0.07f - startY;  // end over start
    switch (layout.variant) {
        case SlideVariant::Up:
            // The third point stays at least 0.5 above the end, which gives a crest before the
            // arrival. With a length of 10 and an end 4 up, the heights run 0, 1.1, 4.5, 4; with
            // an end only 1 up, the crest is still at 2.5.
            return {{0, 0, 0},
                    {0, 0.11f * l, 0.35f * l},
                    {0, std::max(rel, 0.2f * l) + 0.5f, 0.75f * l},
                    {0, rel, l}};
        case SlideVariant::Sky:
            // Climbs 2 units within the first 0.4 and then eases over; the point at 0.7 of the
            // length lies 1.2 above the end, so the curve comes down onto the floor.
            return {{0, 0, 0},
                    {0, 2.0f, 0.4f},
                    {0, 3.0f, 2.5f},
                    {0, rel + 1.2f, 0.7f * l},
                    {0, rel, l}};
        case SlideVariant::Front: return {{0, 0, 0}, {0, 0.4f, 0.5f * l}, {0, rel, l}};
        case SlideVariant::Plain: break;
    }
    // The points stand at thirds of the length. For a length of 12 and an end 3 below the start,
    // the heights are 0, 0.8, -1.0 and -3: a small hop first, then the descent.
    return {{0, 0, 0}, {0, 0.8f, l / 3.0f}, {0, 0.8f + 0.6f * rel, 2.0f * l / 3.0f}, {0, rel, l}};
}

}  // namespace

eng::GameObject& MakeTrackElement(eng::Engine& engine, const std::string& name,
                                  const std::function<void(eng::GameObject&)>& build,
                                  const glm::vec3& position, eng::Transform* parent) {
    // The prefab is a local that lives just for this call, for pieces built once with their own
    // layout rather than from one of the shared prefabs.
    const eng::Prefab prefab{name, build, position};
    return engine.Instantiate(prefab, parent);
}

// ---------------------------------------------------------------------------------------------
// Ring groups

// The rings are the group's children, and their order is the group's: the group deals its
// racers' shares to its rings in child order.
TorusManager& BuildRingGroup(eng::GameObject& root, const RingGroupLayout& layout) {
    // A negative count is treated as zero: the group then has no rings but still gets its manager,
    // so callers can rely on the returned reference.
    const int count = std::max(layout.count, 0);
    if (count > 0) {
        // Width over depth, where `area.y` is the extent along z. A depth of zero falls back to a
        // square ratio instead of dividing by zero.
        const float ratio = layout.area.y > 0.0f ? layout.area.x / layout.area.y : 1.0f;
        // Chooses the columns so that the cells come out roughly square. Ten rings on an area of
        // 10 by 8 give sqrt(10 * 1.25) = 3.54, so 4 columns; the clamp keeps at least one column
        // and no more than there are rings.
        const int cols =
            std::clamp(static_cast<int>(std::lround(std::sqrt(count * ratio))), 1, count);
        // Rounds up, so a partly filled last row gets its own line: 10 rings in 4 columns need (10
        // + 3) / 4 = 3 rows.
        const int rows = (count + cols - 1) / cols;
        for (int i = 0; i < count; ++i) {
            const int c = i % cols;
            const int r = i / cols;
            // Rings sit in the middle of their cells, which keeps half a cell free at the border.
            // On a width of 10 with 4 columns the first ring stands at -5 + 10 * 0.5 / 4 = -3.75.
            // An incomplete last row fills from the low x side.
            const float x = -layout.area.x / 2.0f + layout.area.x * (static_cast<float>(c) + 0.5f) /
                                                        static_cast<float>(cols);
            const float z = -layout.area.y / 2.0f + layout.area.y * (static_cast<float>(r) + 0.5f) /
                                                        static_cast<float>(rows);
            auto& ring = root.engine().Instantiate(RingPrefab(), &root.transform());
            ring.transform().SetLocalPosition({x, 0.0f, z});
        }
    }
    // Added after the rings, so that they are already children when the manager is created.
    auto& manager = root.AddComponent<TorusManager>();
    manager.chooseone = layout.chooseone;
    manager.plat1 = layout.plat1;
    return manager;
}

// ---------------------------------------------------------------------------------------------
// Slides

SlideManagerLayout EvenSlides(int count, SlideVariant variant, float length, float nextFloor) {
    SlideManagerLayout layout;
    for (int i = 0; i < count; ++i) {
        SlideLayout s;
        // Centres the row on x = 0: three slides stand at -1, 0 and 1 times the spacing, four at
        // -1.5, -0.5, 0.5 and 1.5. A count of zero or less gives an empty layout.
        s.x = (static_cast<float>(i) - static_cast<float>(count - 1) / 2.0f) * kSlideSpacing;
        s.variant = variant;
        s.length = length;
        s.nextFloor = nextFloor;
        layout.slides.push_back(s);
    }
    return layout;
}

// Builds one slide around its entrance: bar, entrance trigger, ramp, path, landing points, door
// and optional parts. The root's origin lies on the platform's edge when it comes from a platform,
// so positions along z are measured from there.
SlidingScript& BuildSlide(eng::GameObject& root, const SlideLayout& layout) {
    const bool up = layout.variant == SlideVariant::Up;
    const bool sky = layout.variant == SlideVariant::Sky;
    const bool front = layout.variant == SlideVariant::Front;
    const auto placement =
        SlidingScript::RampFor(up, sky, front, layout.lastRamp).value_or(SlidingScript::kPlainRamp);
    // Every variant's ramp ends up at the same depth past the edge; its holder makes room.
    const float holderZ = kSlideRampZ - placement.position.z;
    // The height at which the ride begins: the ramp's own height plus the distance the racer is
    // kept above the slide. The path, both optional bars and the default curve are all placed from
    // it.
    const float startY = placement.position.y + kSlideRideHeight;

    auto frame = eng::MakeMaterial("SlideFrame", {0.98f, 0.55f, 0.2f, 1.0f});
    auto pad = eng::MakeMaterial("SlidePad", {0.35f, 0.45f, 0.9f, 1.0f});
    auto marker =
        eng::MakeMaterial("SlideMarker", {0.3f, 1.0f, 0.4f, 0.6f}, eng::ShaderKind::Unlit);

    // [0] The bar across the entrance: leaving it marks a racer as on its way.
    auto& bar = root.AddChild("Bar");
    bar.SetTag(std::string(tags::kStartBar));
    bar.transform().SetLocalPosition({0.0f, 0.0f, kSlideEntranceZ});
    // A trigger 3 high standing on the floor, as its centre is at half its height; the posts and
    // the top bar are scenery around it.
    Box(bar, {0.0f, 1.5f, 0.0f}, {2.8f, 3.0f, 0.6f}, true);
    Block(bar, "PostL", {-1.4f, 1.5f, 0.0f}, {0.15f, 3.0f, 0.15f}, frame);
    Block(bar, "PostR", {1.4f, 1.5f, 0.0f}, {0.15f, 3.0f, 0.15f}, frame);
    Block(bar, "Top", {0.0f, 3.0f, 0.0f}, {2.95f, 0.15f, 0.15f}, frame);

    // [1] The entrance, on the platform: racers and bots run into it.
    auto& holder = root.AddChild("EntranceHolder");
    holder.transform().SetLocalPosition({0.0f, 0.0f, kSlideEntranceZ});
    auto& entrance = holder.AddChild("Entrance");
    entrance.SetTag(std::string(tags::kJump));
    entrance.SetLayer(kSlideLayer);
    Box(entrance, {0.0f, 0.9f, 0.0f}, {2.2f, 1.8f, 1.0f}, true);

    // [2] The ramp: the jump ends inside it and the ride starts.
    auto& rampHolder = root.AddChild("RampHolder");
    rampHolder.transform().SetLocalPosition({0.0f, 0.0f, holderZ});
    auto& ramp = rampHolder.AddChild("Ramp");
    ramp.SetTag(std::string(tags::kRamp));
    ramp.SetLayer(kSlideLayer);
    // The holder's z and this local z add up to the common ramp position whatever the variant, so
    // the path below can use one fixed start.
    ramp.transform().SetLocalPosition(placement.position);
    ramp.transform().SetLocalEulerAngles({placement.tilt, 0.0f, 0.0f});
    Box(ramp, {0.0f, 0.5f, 0.0f}, {2.5f, 2.0f, 2.0f}, true);
    Block(ramp, "RampLook", {0.0f, 0.0f, 0.0f}, {2.2f, 0.12f, 2.0f}, frame);

    // [3] The path: the racer rides the spline, the mesh hangs below it as the body does.
    auto& path = root.AddChild("SplinePath");
    path.SetLayer(kSlideLayer);
    path.transform().SetLocalPosition({0.0f, startY, kSlideRampZ});
    // A path needs two points to have a direction, so a layout with none or one falls back to the
    // default curve.
    std::vector<glm::vec3> points =
        layout.path.size() >= 2 ? layout.path : DefaultPath(layout, startY);
    // Copied here because the next line moves the points into the spline; reading them afterwards
    // would find an empty vector.
    const glm::vec3 end = points.back();
    auto& spline = path.AddComponent<eng::Spline>(std::move(points));
    auto& generator = path.AddComponent<eng::SplineMeshGenerator>(eng::SplineStrip{2.0f, 0.15f});
    auto& meshObject = path.AddChild("SlideMesh");
    meshObject.SetLayer(kSlideLayer);
    // The spline marks where the racer goes, so the surface is lowered by the ride height. Without
    // this the racer would run inside the slide.
    meshObject.transform().SetLocalPosition({0.0f, -kSlideRideHeight, 0.0f});
    auto& meshRenderer =
        Dress(meshObject, generator.mesh(), eng::MakeMaterial("Slide", {1.0f, 1.0f, 1.0f, 1.0f}));

    // [4] [5] Landing points (markers hidden at creation).
    const glm::vec3 landing =
        layout.dest.value_or(glm::vec3(end.x, layout.nextFloor + 1.0f, kSlideRampZ + end.z + 2.5f));
    // Unless the layout names a point, racers land 2.5 past the end of the path and 1 above the
    // next floor. The path starts at the ramp, so the ramp's z is added to bring its end into the
    // root's coordinates. Both markers share the spot.
    auto& dest = root.AddChild("Dest");
    dest.transform().SetLocalPosition(landing);
    Dress(dest, eng::meshes::Cylinder(0.6f, 0.05f), marker);
    auto& destTobo = root.AddChild("DestTobo");
    destTobo.transform().SetLocalPosition(landing);
    Dress(destTobo, eng::meshes::Cylinder(0.6f, 0.05f), marker);

    // [6] The door that can be raised across the entrance; down, it sits inside the floor.
    auto& door = root.AddChild("BlockDoor");
    // The door is 1.2 high and centred at -0.65, so its top is at -0.05, just under the floor's
    // surface. Changing its height means changing this offset too.
    door.transform().SetLocalPosition({0.0f, -0.65f, kSlideEntranceZ + 0.7f});
    Box(door, {0.0f, 0.0f, 0.0f}, {2.4f, 1.2f, 0.2f}, false);
    Dress(door, eng::meshes::Box({2.4f, 1.2f, 0.2f}), frame);

    // [7] [8] Optional bars, hidden at creation.
    auto& barUp =
        Block(root, "BarUp", {0.0f, startY + 2.0f, kSlideRampZ}, {2.6f, 0.15f, 0.15f}, frame);
    auto& barFront = Block(root, "BarFront", {0.0f, startY + 1.5f, kSlideRampZ + 1.5f},
                           {2.6f, 0.15f, 0.15f}, frame);

    // [9] [10] [11] Holders for the variant pieces, shown by the flags.
    auto& trampoGo = root.AddChild("TrampoGo");
    auto& elevatorGo = root.AddChild("ElevatorGo");
    auto& toboGo = root.AddChild("ToboGo");
    // All three start switched off whatever the layout says; the flags copied into the script
    // below decide what is shown.
    for (eng::GameObject* o : {&trampoGo, &elevatorGo, &toboGo}) o->SetActive(false);
    // A trampoline slide's trampoline stands before its entrance, on the racers' way to it: it
    // throws them straight to the slide's landing point.
    if (layout.trampo) {
        auto& trampoline = trampoGo.AddChild("Trampoline");
        trampoline.transform().SetLocalPosition({0.0f, 0.0f, kSlideTrampolineZ});
        // No landing point is passed to the trampoline, so it makes no marker of its own; its
        // target is the slide's own landing point instead.
        BuildTrampoline(trampoline).destination = &dest.transform();
    }

    // [12] The slide's own pad at the entrance.
    auto& platRenderer =
        Block(root, "SlidePlat", {0.0f, 0.01f, kSlideEntranceZ}, {2.4f, 0.02f, 1.6f}, pad);

    auto& s = root.AddComponent<SlidingScript>();
    // From here on the script gets direct pointers to the parts made above. They are children of
    // the same root, so they belong to the same tree as the script that uses them.
    s.ramp = &ramp.transform();
    s.jumper = &entrance;
    s.spline = &spline;
    s.dest = &dest.transform();
    s.destobo = &destTobo.transform();
    s.blockDoor = &door.transform();
    s.barUp = &barUp.transform();
    s.barFront = &barFront.transform();
    s.trampoGo = &trampoGo;
    s.elevatorGo = &elevatorGo;
    s.toboGo = &toboGo;
    // The same three flags selected the ramp placement above; the script must get them unchanged,
    // or its idea of the ramp would differ from the one built.
    s.up = up;
    s.sky = sky;
    s.front = front;
    s.lastRamp = layout.lastRamp;
    s.trampo = layout.trampo;
    s.elevator = layout.elevator;
    s.tobo = layout.tobo;
    s.podium = layout.podium;
    s.plat = &platRenderer;
    s.mesh = &meshRenderer;
    return s;
}

SlidingManager& BuildSlideManager(eng::GameObject& root, const SlideManagerLayout& layout) {
    for (std::size_t i = 0; i < layout.slides.size(); ++i) {
        auto& slide = root.AddChild("Slide" + std::to_string(i));
        // Only x comes from the layout; a slide's height and depth are those of the manager, so
        // moving the manager moves the whole row.
        slide.transform().SetLocalPosition({layout.slides[i].x, 0.0f, 0.0f});
        BuildSlide(slide, layout.slides[i]);
    }
    // Added last: the manager takes its children as the slides.
    return root.AddComponent<SlidingManager>();
}

// Returns one of sixteen prebuilt prefabs, for one to four slides in each of the four variants.
// They use the default length and floor height of EvenSlides; other values need a layout passed to
// BuildSlideManager.
const eng::Prefab& SlideManagerPrefab(int count, SlideVariant variant) {
    static const auto prefabs = [] {
        std::array<std::array<eng::Prefab, 4>, 4> all;
        for (int n = 1; n <= 4; ++n) {
            for (int v = 0; v < 4; ++v) {
                const auto kind = static_cast<SlideVariant>(v);
                // The loop values are captured by value because the builder runs later, when a
                // prefab is instantiated, long after the loops have ended.
                all[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(v)] = {
                    "SlidingManager", [n, kind](eng::GameObject& root) {
                        BuildSlideManager(root, EvenSlides(n, kind));
                    }};
            }
        }
        return all;
    }();
    // The count is forced into 1 to 4 before it becomes an index: 0 gives one slide and 9 gives
    // four. The variant is used as it is and so must be one of the four enum values.
    const auto n = static_cast<std::size_t>(std::clamp(count, 1, 4) - 1);
    return prefabs[n][static_cast<std::size_t>(variant)];
}

// ---------------------------------------------------------------------------------------------
// Platforms

PlatScript& BuildPlatform(eng::GameObject& root, const PlatformLayout& layout) {
    // The root's origin is the middle of the walking surface, with the near edge at -size.z / 2
    // and the far edge at +size.z / 2. Everything below is placed from these.
    const glm::vec3 size = layout.size;
    root.SetTag(std::string(tags::kSol));
    // Solid, and lowered by half its thickness so that its top is at y = 0; children can then use
    // y as their height over the floor.
    Box(root, {0.0f, -size.y / 2.0f, 0.0f}, size, false);

    // [0] The respawn point: every floor's first child.
    auto& respawn = root.AddChild("Respawn");
    // By default 1.5 in from the near edge and 0.8 up. A layout that gives its own point should
    // keep an x that is off the slides' lanes, for the reason given at the constant.
    respawn.transform().SetLocalPosition(
        layout.respawn.value_or(glm::vec3(kRespawnX, 0.8f, -size.z / 2.0f + 1.5f)));

    // [1] The ring group.
    auto& rings = root.AddChild("RingGroup");
    rings.transform().SetLocalPosition(layout.ringsAt);
    BuildRingGroup(rings, layout.rings);

    // [2] The arrival trigger over the landing area.
    if (layout.activator) {
        // Being optional, this child shifts the index of whatever follows: the slide manager is
        // child 3 with it and child 2 without. The script therefore gets the slides by pointer.
        auto& activator = root.AddChild("Activator");
        activator.SetTag(std::string(tags::kActivatePlat2));
        // The trigger starts at the near edge and reaches inwards. On a floor 20 long with an
        // arrival depth of 6 its centre is at -10 + 3 = -7, covering z from -10 to -4.
        activator.transform().SetLocalPosition(
            {0.0f, 0.0f, -size.z / 2.0f + layout.arrivalDepth / 2.0f});
        Box(activator, {0.0f, layout.activatorHeight / 2.0f, 0.0f},
            {size.x, layout.activatorHeight, layout.arrivalDepth}, true);
        activator.AddComponent<ActivatePlat>().torus = &rings;
    }

    // Stays null when the layout has no exit, and is handed to the platform's script like that.
    SlidingManager* slides = nullptr;
    if (layout.exit) {
        auto& manager = root.AddChild("SlidingManager");
        // Placed on the far edge, which makes the edge the zero of all positions inside the
        // slides.
        manager.transform().SetLocalPosition({0.0f, 0.0f, size.z / 2.0f});
        slides = &BuildSlideManager(manager, *layout.exit);
    }

    // The look is a separate child while the collider is on the root; both use the same size and
    // the same offset and must be changed together.
    auto& floor = root.AddChild("Floor");
    floor.transform().SetLocalPosition({0.0f, -size.y / 2.0f, 0.0f});
    Dress(floor, eng::meshes::Box(size), SharedAssets().floor);

    auto& plat = root.AddComponent<PlatScript>();
    plat.torus = &rings.transform();
    plat.slidMan = slides;
    return plat;
}

PlatformLayout StartPlatformLayout() {
    PlatformLayout layout;
    layout.size = {14.0f, 1.0f, 20.0f};
    // The ring area below covers z from -3 to 5 (depth 8, centred at 1), so a respawn point at z =
    // -4 lies behind the rings and still well inside the near edge at -10.
    layout.respawn = glm::vec3(kRespawnX, 0.8f, -4.0f);
    // There is no arrival trigger here, so the ring manager is told through `plat1` that its floor
    // is the first one.
    layout.activator = false;
    layout.rings.plat1 = true;
    layout.rings.area = {10.0f, 8.0f};
    layout.ringsAt = {0.0f, 0.0f, 1.0f};
    return layout;
}

const eng::Prefab& PlatformPrefab() {
    static const eng::Prefab prefab{"Platform", [](eng::GameObject& root) {
                                        PlatformLayout layout;
                                        layout.exit = EvenSlides(3);
                                        BuildPlatform(root, layout);
                                    }};
    return prefab;
}

const eng::Prefab& StartPlatformPrefab() {
    static const eng::Prefab prefab{"StartPlatform", [](eng::GameObject& root) {
                                        PlatformLayout layout = StartPlatformLayout();
                                        // The layout itself has no exit, so that callers can add
                                        // their own; the ready-made prefab adds three even slides.
                                        layout.exit = EvenSlides(3);
                                        BuildPlatform(root, layout);
                                    }};
    return prefab;
}

// ---------------------------------------------------------------------------------------------
// Elevators

Elevator& BuildElevator(eng::GameObject& root) {
    auto frame = eng::MakeMaterial("ElevatorFrame", {0.85f, 0.85f, 0.9f, 1.0f});
    auto glass = eng::MakeMaterial("ElevatorDoor", {0.55f, 0.8f, 1.0f, 0.55f});
    root.SetTag(std::string(tags::kElevator));
    // The boarding plate: flush with the lower floor, 1 over it, up to the cabin. Touching it
    // queues a racer.
    Box(root, {0.0f, -0.1f, 0.5f}, {3.2f, 0.2f, 3.0f}, false);

    // [0] The cabin, lifted by tweens; a kinematic body, so that it carries its rider.
    auto& cabin = root.AddChild("Cabin");
    cabin.transform().SetLocalPosition({0.0f, 0.0f, 3.5f});
    Box(cabin, {0.0f, -0.1f, 0.0f}, {3.0f, 0.2f, 3.0f}, false);
    cabin.AddComponent<eng::Rigidbody>().SetKinematic(true);
    // Collects what takes the rider's colour: the cabin's floor and the four posts. The glass, the
    // roof and the boarding plate are left out.
    std::vector<eng::Ref<eng::MeshRenderer>> painted;
    painted.emplace_back(
        &Block(cabin, "FloorLook", {0.0f, -0.1f, 0.0f}, {3.0f, 0.2f, 3.0f}, frame));
    // The trigger reaches a little past the cabin's front, beyond the block on the upper edge,
    // so a rider walking out is clear of the block when it comes back.
    auto& trigger = cabin.AddChild("CabinTrigger");
    // The box covers z from -1.3 to 1.9 in the cabin, which is up to 5.4 from the root. The block
    // on the upper edge ends at 5.2, so the trigger still holds the rider until it is past.
    trigger.transform().SetLocalPosition({0.0f, 1.6f, 0.3f});
    Box(trigger, {0.0f, 0.0f, 0.0f}, {2.8f, 3.2f, 3.2f}, true);
    // The walls in the order the rider's cage reads them: the x limits, then back and front.
    auto& walls = cabin.AddChild("Walls");
    // Empty objects that only mark positions. They stand at 1.2, inside the side walls' inner
    // faces at 1.5, so a rider held between them keeps 0.3 of distance from the glass.
    const std::array<std::pair<const char*, glm::vec3>, 4> wallMarks{
        {{"WallMaxX", {1.2f, 0.0f, 0.0f}},
         {"WallMinX", {-1.2f, 0.0f, 0.0f}},
         {"WallBack", {0.0f, 0.0f, -1.2f}},
         {"WallFront", {0.0f, 0.0f, 1.2f}}}};
    for (const auto& [name, at] : wallMarks) walls.AddChild(name).transform().SetLocalPosition(at);
    // The two side walls are solid, 3 high and stand on the cabin's floor; front and back are
    // closed by the doors instead.
    for (float side : {-1.6f, 1.6f}) {
        auto& wall = cabin.AddChild(side < 0.0f ? "SideMinX" : "SideMaxX");
        wall.transform().SetLocalPosition({side, 1.5f, 0.0f});
        Box(wall, {0.0f, 0.0f, 0.0f}, {0.2f, 3.0f, 3.0f}, false);
        Dress(wall, eng::meshes::Box({0.2f, 3.0f, 3.0f}), glass);
    }
    Block(cabin, "Roof", {0.0f, 3.1f, 0.0f}, {3.4f, 0.15f, 3.2f}, frame);
    auto& stop = cabin.AddChild("Stop");
    stop.transform().SetLocalPosition({0.0f, 0.8f, 0.5f});
    // Makes a solid glass door as a child of the cabin, so it travels with it. The centre at 1.25
    // puts the foot of the 2.5 high door on the floor.
    auto door = [&](const char* name, float z) -> eng::Transform& {
        auto& d = cabin.AddChild(name);
        d.transform().SetLocalPosition({0.0f, 1.25f, z});
        Box(d, {0.0f, 0.0f, 0.0f}, {1.4f, 2.5f, 0.1f}, false);
        Dress(d, eng::meshes::Box({1.4f, 2.5f, 0.1f}), glass);
        return d.transform();
    };
    eng::Transform& doorFront = door("DoorFront", -1.5f);
    eng::Transform& doorBack = door("DoorBack", 1.5f);
    // Created here, but its link to the elevator is set at the very end, because the Elevator
    // component does not exist yet.
    auto& trig = trigger.AddComponent<ElevatorTrigger>();

    // [1] The shaft's posts, painted in the rider's colour.
    auto& cage = root.AddChild("Cage");
    for (float x : {-1.75f, 1.75f}) {
        for (float z : {2.0f, 5.0f}) {
            // The posts are 11 high and centred at 5.5, so they stand on the ground. Their z
            // values, 2 and 5, are the front and back edges of the cabin's floor.
            painted.emplace_back(&Block(cage, "Post", {x, 5.5f, z}, {0.2f, 11.0f, 0.2f}, frame));
        }
    }

    // [2] The barrier on the upper edge over the shaft; it stops tweens that hit it.
    auto& block = root.AddChild("Block");
    block.SetLayer(kStopTweenLayer);
    // At 1.25 above the rise, the 2.5 high barrier stands exactly on the upper floor.
    block.transform().SetLocalPosition({0.0f, kElevatorRise + 1.25f, 5.1f});
    Box(block, {0.0f, 0.0f, 0.0f}, {3.2f, 2.5f, 0.2f}, false);
    Dress(block, eng::meshes::Box({3.2f, 2.5f, 0.2f}), glass);

    // [3] The top landing marker, hidden at creation.
    auto& destination = root.AddChild("Destination");
    destination.transform().SetLocalPosition({0.0f, kElevatorRise + 0.8f, kElevatorExitZ + 2.0f});

    Block(root, "PlateLook", {0.0f, -0.1f, 0.5f}, {3.2f, 0.2f, 3.0f}, frame);

    auto& e = root.AddComponent<Elevator>();
    e.doorFront = &doorFront;
    e.doorBack = &doorBack;
    e.elevate = &cabin.transform();
    e.stop = &stop.transform();
    // The script reads the limits from the children of `walls` by position, so that list must keep
    // its order.
    e.constrain = &walls.transform();
    e.block = &block;
    e.destination = &destination;
    e.colorize = std::move(painted);
    // Closes the loop between the two scripts: the trigger inside the cabin now knows which
    // elevator to report to.
    trig.elevator = &e;
    return e;
}

const eng::Prefab& ElevatorPrefab() {
    static const eng::Prefab prefab{"Elevator", [](eng::GameObject& root) { BuildElevator(root); }};
    return prefab;
}

// ---------------------------------------------------------------------------------------------
// Doors, gates, the multiplier display and the reward blocks

Door& BuildSwingDoor(eng::GameObject& root, float width, float height) {
    auto leaf = eng::MakeMaterial("DoorLeaf", {1.0f, 0.85f, 0.3f, 1.0f});
    root.SetTag(std::string(tags::kDoor));
    // The player's trigger stands in front of the leaves, so they open before it gets there.
    // The leaves have no colliders: bots, who leave them shut, run through them.
    Box(root, {0.0f, height / 2.0f, -1.0f}, {width, height, 2.0f}, true);
    // Both leaves swing to (0, 90, 0): the left one starts turned round, so both open away.
    auto hinge = [&](const char* name, float x, float yaw) -> eng::MeshRenderer& {
        // The hinge is an empty pivot at the outer edge and the leaf hangs from it a quarter of
        // the width away. For a width of 4 the hinges are at -2 and 2 and the leaf centres at -1
        // and 1: the left hinge's half turn mirrors the same offset. Leaves are 1.95 wide, which
        // leaves a slit of 0.05 between them.
        auto& h = root.AddChild(name);
        h.transform().SetLocalPosition({x, 0.0f, 0.0f});
        h.transform().SetLocalEulerAngles({0.0f, yaw, 0.0f});
        return Block(h, "Leaf", {-width / 4.0f, height / 2.0f, 0.0f},
                     {width / 2.0f - 0.05f, height, 0.15f}, leaf);
    };
    eng::MeshRenderer& left = hinge("HingeL", -width / 2.0f, 180.0f);
    eng::MeshRenderer& right = hinge("HingeR", width / 2.0f, 0.0f);
    auto& d = root.AddComponent<Door>();
    // The script is given the hinges, not the leaves: turning a leaf would spin it round its own
    // middle instead of swinging it open.
    d.doorL = left.transform().Parent();
    d.doorR = right.transform().Parent();
    d.paintL = &left;
    d.paintR = &right;
    return d;
}

const eng::Prefab& SwingDoorPrefab() {
    static const eng::Prefab prefab{"SwingDoor",
                                    [](eng::GameObject& root) { BuildSwingDoor(root); }};
    return prefab;
}

Door& BuildFinishDoor(eng::GameObject& root, float width, float height) {
    Door& d = BuildSwingDoor(root, width, height);
    auto& display = root.AddChild("MultGate");
    // Hangs the display 1.2 over the door's top, so it follows whatever height is asked for.
    display.transform().SetLocalPosition({0.0f, height + 1.2f, 0.0f});
    BuildMultiplierDisplay(display);
    return d;
}

const eng::Prefab& FinishDoorPrefab() {
    static const eng::Prefab prefab{"FinishDoor",
                                    [](eng::GameObject& root) { BuildFinishDoor(root); }};
    return prefab;
}

Gate& BuildMultiplierDisplay(eng::GameObject& root) {
    // Shows the label for a factor of 1 from the start; the same static function formats it, so
    // the first text looks like later ones made with it.
    auto& text = Label(root, Gate::Label(1.0f), 20.0f, {1.0f, 0.85f, 0.2f, 1.0f});
    auto& g = root.AddComponent<Gate>();
    g.mult = &text;
    return g;
}

const eng::Prefab& MultiplierDisplayPrefab() {
    static const eng::Prefab prefab{"MultGate",
                                    [](eng::GameObject& root) { BuildMultiplierDisplay(root); }};
    return prefab;
}

// Maps a sign to the number the gate script reads as `randomize`. The values are a contract with
// GateRegular and cannot be renumbered here alone; 0 leaves the sign open.
int RandomizeFor(GateSign sign) {
    switch (sign) {
        case GateSign::Subtract: return 1;
        case GateSign::Add: return 5;
        case GateSign::Multiply: return 11;
        case GateSign::Random: break;
    }
    return 0;
}

GateRegular& BuildNumberGate(eng::GameObject& root, int randomize, bool hide) {
    auto frame = eng::MakeMaterial("GateFrame", {0.25f, 0.75f, 1.0f, 1.0f});
    auto panel = eng::MakeMaterial("GatePanel", {0.35f, 0.7f, 1.0f, 0.45f});
    Box(root, {0.0f, 1.5f, 0.0f}, {3.5f, 3.0f, 0.5f}, true);
    auto& frameObject = root.AddChild("Frame");
    // Only the two posts and the top bar are handed over for recolouring; the see-through panel
    // keeps its own colour.
    std::vector<eng::Ref<eng::MeshRenderer>> painted;
    painted.emplace_back(
        &Block(frameObject, "PostL", {-1.75f, 1.5f, 0.0f}, {0.2f, 3.0f, 0.2f}, frame));
    painted.emplace_back(
        &Block(frameObject, "PostR", {1.75f, 1.5f, 0.0f}, {0.2f, 3.0f, 0.2f}, frame));
    painted.emplace_back(&Block(frameObject, "Top", {0.0f, 3.0f, 0.0f}, {3.7f, 0.2f, 0.2f}, frame));
    auto& panelObject = root.AddChild("Panel");
    panelObject.transform().SetLocalPosition({0.0f, 1.5f, 0.0f});
    Dress(panelObject, eng::meshes::Quad({3.3f, 2.8f}), panel);
    auto& labelObject = root.AddChild("Label");
    // The label is 0.05 in front of the panel on the side the racers come from, so the two
    // surfaces do not fight for the same depth.
    labelObject.transform().SetLocalPosition({0.0f, 1.6f, -0.05f});
    // Created empty, since the number is not known while building; the script gets the label
    // through `number` and can fill it.
    auto& text = Label(labelObject, "", 14.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    auto& burst = root.AddChild("Burst");
    burst.transform().SetLocalPosition({0.0f, 1.5f, 0.0f});
    // Marked to remove itself because it may be left behind in the world when the gate is gone,
    // and nothing would clean it up.
    Burst(burst, 30, 6.0f, 0.2f, {0.4f, 0.8f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, true);

    auto& g = root.AddComponent<GateRegular>();
    g.randomize = randomize;
    g.hide = hide;
    g.number = &text;
    g.redFont = "Default";  // the game has one font; the red frame marks a subtract gate
    g.changeColorOb = std::move(painted);
    g.ps = &burst;
    return g;
}

const eng::Prefab& NumberGatePrefab(GateSign sign) {
    // Indexed directly by the enum's value, so the entries must stay in the order of GateSign:
    // Random, Subtract, Add, Multiply. All share one name, so the name does not tell them apart.
    static const std::array<eng::Prefab, 4> prefabs{{
        {"GateRegular",
         [](eng::GameObject& root) { BuildNumberGate(root, RandomizeFor(GateSign::Random)); }},
        {"GateRegular",
         [](eng::GameObject& root) { BuildNumberGate(root, RandomizeFor(GateSign::Subtract)); }},
        {"GateRegular",
         [](eng::GameObject& root) { BuildNumberGate(root, RandomizeFor(GateSign::Add)); }},
        {"GateRegular",
         [](eng::GameObject& root) { BuildNumberGate(root, RandomizeFor(GateSign::Multiply)); }},
    }};
    return prefabs[static_cast<std::size_t>(sign)];
}

// The gate a pad can put up. It passes 0, the same value as a Random gate, so its sign is open
// too.
const eng::Prefab& PadGatePrefab() {
    static const eng::Prefab prefab{"PadGate",
                                    [](eng::GameObject& root) { BuildNumberGate(root, 0); }};
    return prefab;
}

// The blocks are the bar's children in their order along the bar: the finish labels and colours
// them by position and puts the chest on the last one.
void BuildMultiplierBlocks(eng::GameObject& root, int count) {
    static constexpr std::array<glm::vec4, 6> kRainbow{{{1.0f, 0.3f, 0.3f, 1.0f},
                                                        {1.0f, 0.6f, 0.2f, 1.0f},
                                                        {1.0f, 0.9f, 0.25f, 1.0f},
                                                        {0.35f, 0.85f, 0.35f, 1.0f},
                                                        {0.3f, 0.6f, 1.0f, 1.0f},
                                                        {0.65f, 0.4f, 1.0f, 1.0f}}};
    for (int i = 0; i < count; ++i) {
        // The six colours repeat after the last: block 6 is red again. The material is made per
        // block, so both halves of a block share it but two blocks do not.
        auto colour = eng::MakeMaterial("Block" + std::to_string(i),
                                        kRainbow[static_cast<std::size_t>(i) % kRainbow.size()]);
        auto& block = root.AddChild("Block_" + std::to_string(i));
        // Blocks are 3 apart and 2.8 deep, which leaves a gap of 0.2 between neighbours.
        block.transform().SetLocalPosition({0.0f, 0.0f, 3.0f * static_cast<float>(i)});
        auto& body = block.AddChild("Body");
        auto& rendA = Block(body, "RendA", {-1.5f, 0.25f, 0.0f}, {3.0f, 0.5f, 2.8f}, colour);
        auto& rendB = Block(body, "RendB", {1.5f, 0.25f, 0.0f}, {3.0f, 0.5f, 2.8f}, colour);
        // The factor grows by 0.2 per block: 1 for the first, 1.2 for the second, 2 for the sixth.
        // Counting in whole tenths and dividing once keeps rounding errors from adding up along
        // the bar.
        const std::string text =
            "x" + eng::FormatShortestFloat(static_cast<float>(10 + 2 * i) / 10.0f);
        for (float x : {-1.5f, 1.5f}) {
            auto& label = body.AddChild(x < 0.0f ? "LabelA" : "LabelB");
            // The slabs' top is at 0.5; the extra 0.02 lifts the text clear of the surface so that
            // it does not flicker.
            label.transform().SetLocalPosition({x, 0.52f, 0.0f});
            label.transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});  // lying on the block
            Label(label, text, 12.0f, {1.0f, 1.0f, 1.0f, 1.0f});
        }
        auto& trigger = body.AddChild("MultTrigger");
        trigger.SetTag(std::string(tags::kMult));
        trigger.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
        // One trigger spans both halves, x from -3 to 3, and reaches 2 up from the block's base.
        Box(trigger, {0.0f, 0.0f, 0.0f}, {6.0f, 2.0f, 2.8f}, true);
        auto& confL = body.AddChild("ConfettiL");
        confL.transform().SetLocalPosition({-3.0f, 0.5f, 0.0f});
        // Not marked to remove itself: the burst stays part of its block, and the script below
        // keeps a pointer to it.
        Burst(confL, 40, 7.0f, 0.15f, {1.0f, 0.3f, 0.6f, 1.0f}, {0.3f, 0.9f, 1.0f, 1.0f}, false);
        auto& confR = body.AddChild("ConfettiR");
        confR.transform().SetLocalPosition({3.0f, 0.5f, 0.0f});
        Burst(confR, 40, 7.0f, 0.15f, {1.0f, 0.9f, 0.2f, 1.0f}, {0.5f, 1.0f, 0.4f, 1.0f}, false);
        auto& m = trigger.AddComponent<Mult>();
        m.left = &rendA;
        m.right = &rendB;
        m.confL = &confL;
        m.confR = &confR;
    }
}

const eng::Prefab& MultiplierBlocksPrefab() {
    static const eng::Prefab prefab{"MultGroup",
                                    [](eng::GameObject& root) { BuildMultiplierBlocks(root); }};
    return prefab;
}

// ---------------------------------------------------------------------------------------------
// Speed and freeze pads

int PowerFor(PadKind kind) {
    switch (kind) {
        case PadKind::Freeze: return BoostScript::kFreeze;
        case PadKind::None: return BoostScript::kNone;
        case PadKind::Speed: return BoostScript::kSpeed;
        case PadKind::Random: break;
    }
    return BoostScript::kRandom;
}

BoostScript& BuildPad(eng::GameObject& root, int power) {
    // Speed pads glow warm, freeze pads icy; a pad whose kind is drawn later stays neutral.
    const glm::vec4 tint = power == BoostScript::kSpeed    ? glm::vec4(1.0f, 0.78f, 0.15f, 1.0f)
                           : power == BoostScript::kFreeze ? glm::vec4(0.45f, 0.85f, 1.0f, 1.0f)
                                                           : glm::vec4(0.8f, 0.8f, 0.85f, 1.0f);
    auto top = eng::MakeMaterial("PadTop", tint);
    auto rim = eng::MakeMaterial("PadRim", {0.2f, 0.22f, 0.3f, 1.0f});
    auto board = eng::MakeMaterial("PadSign", {0.1f, 0.12f, 0.2f, 0.7f});
    // The trigger covers the whole pad including its rim, so stepping on the edge counts as
    // stepping on the pad.
    const float half = kPadSize / 2.0f;
    Box(root, {0.0f, kPadTriggerHeight / 2.0f, 0.0f}, {kPadSize, kPadTriggerHeight, kPadSize},
        true);

    // [0] The top: its face 0.3 over the floor when raised, all but a sliver sunk in the floor.
    auto& button = root.AddChild("Button");
    // The cap is 0.4 narrower than the pad, which leaves exactly the 0.2 wide rim on each side.
    Block(button, "Cap", {0.0f, 0.15f, 0.0f}, {kPadSize - 0.4f, 0.3f, kPadSize - 0.4f}, top);
    // [1] The rim round it.
    auto& border = root.AddChild("Border");
    Block(border, "RimN", {0.0f, 0.06f, half - 0.1f}, {kPadSize, 0.12f, 0.2f}, rim);
    Block(border, "RimS", {0.0f, 0.06f, -half + 0.1f}, {kPadSize, 0.12f, 0.2f}, rim);
    // These two are shortened by 0.4, because the north and south pieces already fill the corners;
    // full-length ones would overlap there.
    Block(border, "RimE", {half - 0.1f, 0.06f, 0.0f}, {0.2f, 0.12f, kPadSize - 0.4f}, rim);
    Block(border, "RimW", {-half + 0.1f, 0.06f, 0.0f}, {0.2f, 0.12f, kPadSize - 0.4f}, rim);
    // [2] The sign, floating over the pad and facing the camera behind the racers.
    auto& panel = root.AddChild("Panel");
    panel.transform().SetLocalPosition({0.0f, 2.2f, 0.0f});
    // A quad has no collider, so the sign does not get in anyone's way.
    Dress(panel, eng::meshes::Quad({3.2f, 0.9f}), board);
    auto& sign = panel.AddChild("Sign");
    sign.transform().SetLocalPosition({0.0f, 0.0f, -0.05f});
    // Empty for now; the script gets the text through `tmpro`. It shares the tint of the top, so
    // sign and pad read as one.
    auto& text = Label(sign, "", 9.0f, tint);

    auto& pad = root.AddComponent<BoostScript>();
    pad.power = power;
    pad.button = &button.transform();
    pad.border = &border.transform();
    pad.panel = &panel.transform();
    pad.tmpro = &text;
    // Keeping the address is fine because the prefab is a function static and outlives the pads.
    pad.gateRegularos = &PadGatePrefab();
    return pad;
}

const eng::Prefab& PadPrefab(PadKind kind) {
    // The order must match PadKind, as the kind is the index: Random, Freeze, None, Speed.
    static const std::array<eng::Prefab, 4> prefabs{{
        {"Pad", [](eng::GameObject& root) { BuildPad(root, PowerFor(PadKind::Random)); }},
        {"Pad", [](eng::GameObject& root) { BuildPad(root, PowerFor(PadKind::Freeze)); }},
        {"Pad", [](eng::GameObject& root) { BuildPad(root, PowerFor(PadKind::None)); }},
        {"Pad", [](eng::GameObject& root) { BuildPad(root, PowerFor(PadKind::Speed)); }},
    }};
    return prefabs[static_cast<std::size_t>(kind)];
}

// ---------------------------------------------------------------------------------------------
// Toboggans

void BuildToboggan(eng::GameObject& root, float length, float drop) {
    auto body = eng::MakeMaterial("TobogganBody", {0.95f, 0.95f, 1.0f, 1.0f});
    auto rim = eng::MakeMaterial("TobogganRim", {0.3f, 0.5f, 1.0f, 1.0f});
    // Half way along, only 45 percent of the drop is used up, so the second half is steeper. With
    // a length of 10 and a drop of 4 the points are at heights 0, -1.8 and -4.
    const std::vector<glm::vec3> points{
        {0.0f, 0.0f, 0.0f}, {0.0f, -drop * 0.45f, length * 0.5f}, {0.0f, -drop, length}};

    // [0] The body; its first child fades to the rider's colour.
    auto& bodyPart = root.AddChild("BodyPart");
    auto& paintedA = bodyPart.AddChild("PaintedA");
    paintedA.transform().SetLocalPosition({0.0f, -0.1f, 0.0f});
    auto& bodyLook =
        Dress(paintedA, eng::meshes::Strip(eng::meshes::CatmullRom(points), 2.4f), body);

    // [1] The toboggan itself: ridden from its entry trigger along its spline.
    auto& tobo = root.AddChild("Toboggan");
    tobo.SetTag(std::string(tags::kToboggan));
    tobo.SetLayer(kSlideLayer);
    auto& toboggan = tobo.AddComponent<Toboggan>();
    // The script is given its looks here and for the rim further down, as the rim is built after
    // it.
    toboggan.body.Reset(&bodyLook);
    tobo.AddComponent<eng::Spline>(points);
    // The entry trigger covers z from -0.3 to 0.9, so a rider is caught at the very start of the
    // run.
    Box(tobo, {0.0f, 0.9f, 0.3f}, {2.4f, 1.8f, 1.2f}, true);
    auto& landing = tobo.AddChild("TobogganDest");
    // The landing point lies 2.5 past the end and 1 above it. With a length of 10 and a drop of 4
    // that is (0, -3, 12.5).
    landing.transform().SetLocalPosition({0.0f, -drop + 1.0f, length + 2.5f});
    toboggan.landing.Reset(&landing.transform());

    // [last] The rim; its second material fades to the rider's colour.
    auto& paintedB = root.AddChild("PaintedB");
    paintedB.transform().SetLocalPosition({0.0f, -0.05f, 0.0f});
    // Wider than the body, 2.8 against 2.4, so 0.2 shows on either side of it.
    paintedB.AddComponent<eng::MeshFilter>(
        eng::meshes::Strip(eng::meshes::CatmullRom(points), 2.8f));
    auto& rimLook = paintedB.AddComponent<eng::MeshRenderer>();
    // Two materials on one mesh, so the renderer is set up by hand here rather than with Dress.
    // The order counts, since the second is the one that changes colour.
    rimLook.SetSharedMaterials({rim, eng::MakeMaterial("TobogganTrail", {1, 1, 1, 0.6f})});
    toboggan.rim.Reset(&rimLook);
}

const eng::Prefab& TobogganPrefab() {
    static const eng::Prefab prefab{"TobogganPiece",
                                    [](eng::GameObject& root) { BuildToboggan(root); }};
    return prefab;
}

// ---------------------------------------------------------------------------------------------
// Pickups

void BuildTrackGem(eng::GameObject& root) {
    const eng::SharedMaterial gem = eng::MakeMaterial("TrackGem", {0.25f, 0.85f, 1.0f, 1.0f});
    root.SetTag(std::string(tags::kGem));
    Box(root, glm::vec3(0.0f), {1.2f, 1.4f, 1.2f}, true);
    // A cut stone, six facets round: a low crown over a deep pointed base.
    auto& mesh = root.AddChild("GemMesh");
    // The trigger and the tag are on the root, so this scale enlarges the stone without touching
    // the size of the pickup area.
    mesh.transform().SetLocalScale(glm::vec3(1.4f));
    mesh.AddComponent<KeyAnim>();
    auto& crown = mesh.AddChild("Crown");
    crown.transform().SetLocalPosition({0.0f, 0.12f, 0.0f});
    // Six sides give the flat facets; crown and base share radius and side count, so their
    // outlines meet.
    Dress(crown, eng::meshes::Cone(0.5f, 0.35f, 6), gem);
    auto& base = mesh.AddChild("Base");
    base.transform().SetLocalPosition({0.0f, 0.12f, 0.0f});
    base.transform().SetLocalEulerAngles({180.0f, 0.0f, 0.0f});
    Dress(base, eng::meshes::Cone(0.5f, 0.7f, 6), gem);
}

const eng::Prefab& TrackGemPrefab() {
    static const eng::Prefab prefab{"TrackGem", [](eng::GameObject& root) { BuildTrackGem(root); }};
    return prefab;
}

// Builds the key with its look as the first child. The key places rely on that position to hide
// the look, so no other child may be put before it.
void BuildCourseKey(eng::GameObject& root) {
    const eng::SharedMaterial gold = eng::MakeMaterial("CourseKey", {1.0f, 0.78f, 0.15f, 1.0f});
    root.SetTag(std::string(tags::kKey));
    Box(root, glm::vec3(0.0f), {1.4f, 1.8f, 1.4f}, true);
    root.AddComponent<KeyAnim>();
    // [0] The key: its bow, shaft and bit, upright.
    auto& mesh = root.AddChild("KeyMesh");
    mesh.transform().SetLocalScale(glm::vec3(1.6f));
    auto& bow = mesh.AddChild("Bow");
    bow.transform().SetLocalPosition({0.0f, 0.45f, 0.0f});
    // A torus lies flat by default, as the trampoline's rim does; the quarter turn stands the bow
    // upright in line with the shaft.
    bow.transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    Dress(bow, eng::meshes::Torus(0.28f, 0.09f, 20, 8), gold);
    // The shaft runs from -0.6 to 0.3 and so ends inside the lower part of the bow, whose ring
    // passes at 0.45 - 0.28 = 0.17.
    Block(mesh, "Shaft", {0.0f, -0.15f, 0.0f}, {0.14f, 0.9f, 0.14f}, gold);
    Block(mesh, "Bit", {0.14f, -0.5f, 0.0f}, {0.26f, 0.14f, 0.12f}, gold);
    Block(mesh, "Bit2", {0.12f, -0.3f, 0.0f}, {0.2f, 0.12f, 0.12f}, gold);
}

void BuildKeyPlace(eng::GameObject& place, int order) {
    // The place's marker is the manager's one candidate; the key waits hidden beside it and
    // shows only for a player who can still use it, else it leaves with its place.
    auto& spot = place.AddChild("Spot");
    auto& marker = Dress(spot, eng::meshes::Box({0.6f, 0.05f, 0.6f}),
                         eng::MakeMaterial("KeySpot", {1.0f, 0.78f, 0.15f, 1.0f}));
    auto& key = place.AddChild("CourseKey");
    BuildCourseKey(key);
    // Only the look is switched off; the key's root, with its trigger and scripts, stays on. Child
    // 0 is the mesh made by BuildCourseKey.
    if (eng::GameObject* shown = key.Child(0)) shown->SetActive(false);
    auto& manager = place.AddComponent<LootKeysManager>();
    manager.order = order;
    // A list with one entry: the manager could choose among several, but each place offers just
    // its own spot.
    manager.spawnPosition = {eng::Ref<eng::MeshRenderer>(&marker)};
    manager.key = &key;
}

const eng::Prefab& CourseKeyPrefab() {
    static const eng::Prefab prefab{"CourseKey",
                                    [](eng::GameObject& root) { BuildCourseKey(root); }};
    return prefab;
}

// ---------------------------------------------------------------------------------------------
// Small track triggers

namespace {

// The racers' hats by hat index, as their hat holders wear them: cones on even indices,
// cylinders on odd ones, a little taller every step of four.
eng::SharedMesh HatMesh(int i) {
    // The height runs from 0.2 to 0.29 and starts over every four hats. Hat 2 is a cone of 0.26 +
    // 0.2 = 0.46, hat 3 a cylinder of 0.29.
    const float h = 0.2f + 0.03f * static_cast<float>(i % 4);
    return i % 2 == 0 ? eng::meshes::Cone(0.25f, h + 0.2f) : eng::meshes::Cylinder(0.22f, h);
}

// A five-pointed star `depth` thick, in the xy plane facing -z (towards the camera behind the
// racers), its points `outer` from the centre.
eng::SharedMesh StarMesh(float outer, float inner, float depth) {
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->name = "Star";
    std::array<glm::vec2, 10> rim{};
    for (std::size_t k = 0; k < rim.size(); ++k) {
        // Starts at the top and goes counter-clockwise in steps of 36 degrees; even steps are the
        // five points, odd ones the notches between. The winding and the side normals below rely
        // on this direction.
        const float a = glm::radians(90.0f + 36.0f * static_cast<float>(k));
        const float r = k % 2 == 0 ? outer : inner;
        rim[k] = {r * std::cos(a), r * std::sin(a)};
    }
    // Appends one vertex and returns its index. The texture coordinates map -outer..outer to 0..1,
    // so the star fills the middle of a texture. Vertices are not shared between faces, because
    // each face needs its own normal.
    auto add = [&](glm::vec3 p, glm::vec3 n) {
        mesh->positions.push_back(p);
        mesh->normals.push_back(n);
        mesh->uvs.emplace_back(0.5f + p.x / (2.0f * outer), 0.5f + p.y / (2.0f * outer));
        return static_cast<std::uint32_t>(mesh->positions.size() - 1);
    };
    const float half = depth / 2.0f;
    // The two faces: a fan round the centre.
    for (const float z : {-half, half}) {
        const glm::vec3 n(0.0f, 0.0f, z < 0.0f ? -1.0f : 1.0f);
        const std::uint32_t centre = add({0.0f, 0.0f, z}, n);
        const std::uint32_t first = add({rim[0], z}, n);
        for (std::size_t k = 1; k <= rim.size(); ++k) {
            // The last round of the loop adds no vertex but returns to the first one, which closes
            // the fan.
            const std::uint32_t next = k < rim.size() ? add({rim[k], z}, n) : first;
            // Normally the previous rim vertex is the one added just before. In the closing round
            // nothing was added, so it is the last vertex in the mesh, rim point 9.
            const std::uint32_t prev =
                next == first ? static_cast<std::uint32_t>(mesh->positions.size() - 1) : next - 1;
            // Counter-clockwise seen from the face's own side.
            if (z < 0.0f) {
                mesh->indices.insert(mesh->indices.end(), {centre, next, prev});
            } else {
                mesh->indices.insert(mesh->indices.end(), {centre, prev, next});
            }
        }
    }
    // The sides, one flat quad per edge of the outline.
    for (std::size_t k = 0; k < rim.size(); ++k) {
        // The modulo joins point 9 back to point 0, so the ten edges form a closed band.
        const glm::vec2 a = rim[k], b = rim[(k + 1) % rim.size()];
        const glm::vec2 edge = b - a;
        // For an outline that runs counter-clockwise, turning the edge clockwise by 90 degrees
        // points outwards: an edge going up on the right side gives (1, 0).
        const glm::vec3 n = glm::normalize(glm::vec3(edge.y, -edge.x, 0.0f));
        const std::uint32_t i0 = add({a, -half}, n), i1 = add({b, -half}, n);
        const std::uint32_t i2 = add({b, half}, n), i3 = add({a, half}, n);
        mesh->indices.insert(mesh->indices.end(), {i0, i2, i1, i0, i3, i2});
    }
    return mesh;
}

// An effect that keeps sparkling for as long as it is on.
eng::ParticleSystem& Sparkle(eng::GameObject& o, glm::vec4 colour, float radius) {
    auto& ps = o.AddComponent<eng::ParticleSystem>();
    ps.main.loop = true;
    ps.main.duration = 1.0f;
    ps.main.startLifetime = {0.5f, 0.9f};
    ps.main.startSpeed = {0.4f, 1.2f};
    ps.main.startSize = {0.12f};
    // Negative gravity lets the sparks drift upwards.
    ps.main.gravityModifier = -0.1f;
    ps.main.startColor = colour;
    ps.main.startColor2 = {1.0f, 1.0f, 1.0f, 1.0f};
    ps.main.randomBetweenColors = true;
    // Ten sparks a second that live 0.5 to 0.9 seconds keep about seven in the air at a time.
    ps.emission.rateOverTime = 10.0f;
    ps.shape.shape = eng::EmitterShape::Sphere;
    ps.shape.radius = radius;
    return ps;
}

eng::AnimatorController SpringController() {
    using eng::AnimatorParameterType;
    using eng::ClipProperty;
    eng::AnimatorController c;
    c.parameters = {{"jump", AnimatorParameterType::Trigger}};
    eng::AnimationClip rest{.length = 1.0f, .loop = true};
    // Squeezed, thrown up past its length, back at rest.
    eng::AnimationClip jump{.length = 0.6f, .loop = false};
    // Channels find their targets by child name, so "Coil" and "Top" must stay the names used in
    // BuildSpring. The two curves share their times so the plate rides the coil: the coil's upper
    // end, about 0.75 at rest, goes to 0.38 and then 1.09, while the plate goes from 0.8 to 0.42
    // and 1.15. The first and last keys equal the resting pose, so nothing jumps at either end.
    jump.channels = {{"Coil",
                      ClipProperty::LocalScaleY,
                      {{0.0f, 1.0f}, {0.12f, 0.45f}, {0.3f, 1.5f}, {0.6f, 1.0f}}},
                     {"Top",
                      ClipProperty::LocalPositionY,
                      {{0.0f, 0.8f}, {0.12f, 0.42f}, {0.3f, 1.15f}, {0.6f, 0.8f}}}};
    c.states = {{"idle", rest}, {"jump", jump}};
    // The trigger starts the jump from any state; the way back to idle has no condition and is
    // taken when the jump clip has run its length.
    c.transitions = {
        {std::string(eng::AnimatorController::kAnyState),
         "jump",
         {{"jump", eng::AnimatorConditionMode::If}},
         false,
         1.0f,
         true},
        {"jump", "idle", {}, true, 1.0f},
    };
    c.defaultState = "idle";
    return c;
}

// Where racers land from a trampoline's throw: this marker, its disc hidden at creation.
eng::GameObject& LandingMarker(eng::GameObject& parent, glm::vec3 at) {
    auto& dest = parent.AddChild("Destination");
    dest.transform().SetLocalPosition(at);
    Dress(dest, eng::meshes::Cylinder(0.6f, 0.05f),
          eng::MakeMaterial("TrampolineLanding", {0.3f, 1.0f, 0.4f, 0.6f}, eng::ShaderKind::Unlit));
    return dest;
}

// The player's trigger of an element, a box `size` standing on the root's floor.
PlayerEnters& PlayerTrigger(eng::GameObject& o, glm::vec3 size) {
    // Raised by half its height, so the box stands on the floor instead of being half sunk in it.
    Box(o, {0.0f, size.y / 2.0f, 0.0f}, size, true);
    return o.AddComponent<PlayerEnters>();
}

}  // namespace

// Builds a trampoline whose target is optional. Without a landing point the script's destination
// is left for the caller to set, as BuildSlide does.
TrampoScript& BuildTrampoline(eng::GameObject& root, std::optional<glm::vec3> landing) {
    auto mat = eng::MakeMaterial("TrampolineMat", {0.16f, 0.18f, 0.26f, 1.0f});
    auto rim = eng::MakeMaterial("TrampolineRim", {0.95f, 0.95f, 1.0f, 1.0f});
    auto legs = eng::MakeMaterial("TrampolineLegs", {0.35f, 0.36f, 0.42f, 1.0f});
    root.SetTag(std::string(tags::kTrampo));
    Box(root, {0.0f, kTrampolineTriggerHeight / 2.0f, 0.0f},
        {kTrampolineSize, kTrampolineTriggerHeight, kTrampolineSize}, true);
    const float radius = kTrampolineSize / 2.0f;

    // [0] The part that bounces: the mat inside its rim, 0.45 over the floor.
    auto& bounce = root.AddChild("Bounce");
    bounce.transform().SetLocalPosition({0.0f, 0.45f, 0.0f});
    auto& matObject = bounce.AddChild("Mat");
    // The mat ends 0.15 inside the trampoline's edge and the rim's ring runs at 0.12 inside it, so
    // the rim covers the seam.
    eng::MeshRenderer& matLook =
        Dress(matObject, eng::meshes::Cylinder(radius - 0.15f, 0.06f, 32), mat);
    auto& rimObject = bounce.AddChild("Rim");
    eng::MeshRenderer& rimLook =
        Dress(rimObject, eng::meshes::Torus(radius - 0.12f, 0.13f, 32, 10), rim);

    // [1] The legs.
    auto& legsObject = root.AddChild("Legs");
    for (int k = 0; k < 4; ++k) {
        // The legs stand at 45, 135, 225 and 315 degrees. They are children of the root, not of
        // the bouncing part, so they stay put while the mat moves.
        const float a = glm::radians(45.0f + 90.0f * static_cast<float>(k));
        auto& leg = legsObject.AddChild("Leg" + std::to_string(k));
        leg.transform().SetLocalPosition(
            {(radius - 0.3f) * std::cos(a), 0.2f, (radius - 0.3f) * std::sin(a)});
        Dress(leg, eng::meshes::Cylinder(0.07f, 0.4f, 8), legs);
    }

    auto& t = root.AddComponent<TrampoScript>();
    // The moving part and the two renderers are passed separately: one is moved, the others are
    // looks to be recoloured or animated by the script.
    t.trampo = &bounce.transform();
    t.border = &rimLook;
    t.bounce = &matLook;
    // [2] Its own landing point.
    if (landing) t.destination = &LandingMarker(root, *landing).transform();
    return t;
}

JumpAnim& BuildSpring(eng::GameObject& root) {
    auto metal = eng::MakeMaterial("SpringCoil", {0.78f, 0.8f, 0.86f, 1.0f});
    auto top = eng::MakeMaterial("SpringTop", {1.0f, 0.35f, 0.35f, 1.0f});
    Box(root, {0.0f, 0.75f, 0.0f}, {1.6f, 1.5f, 1.6f}, true);
    Block(root, "Base", {0.0f, 0.04f, 0.0f}, {1.3f, 0.08f, 1.3f}, metal);

    // [0] The coil, squeezed from its foot; [1] the plate on it.
    auto& coil = root.AddChild("Coil");
    // The coil's origin is at its foot, so scaling its y squeezes it down towards the base instead
    // of towards its middle.
    coil.transform().SetLocalPosition({0.0f, 0.08f, 0.0f});
    for (int k = 0; k < 4; ++k) {
        auto& turn = coil.AddChild("Turn" + std::to_string(k));
        // The turns sit at 0.1, 0.27, 0.44 and 0.61 over the foot; the animation's heights for the
        // plate are tuned to this stack.
        turn.transform().SetLocalPosition({0.0f, 0.1f + 0.17f * static_cast<float>(k), 0.0f});
        Dress(turn, eng::meshes::Torus(0.4f, 0.06f, 20, 8), metal);
    }
    auto& plate = root.AddChild("Top");
    // The same 0.8 opens and closes the plate's curve in the jump clip; the two must agree.
    plate.transform().SetLocalPosition({0.0f, 0.8f, 0.0f});
    Dress(plate, eng::meshes::Cylinder(0.55f, 0.12f, 24), top);

    // [2] The sparkle of a spring nobody has used yet.
    auto& sparkle = root.AddChild("Sparkle");
    sparkle.transform().SetLocalPosition({0.0f, 1.1f, 0.0f});
    Sparkle(sparkle, {1.0f, 0.85f, 0.3f, 1.0f}, 0.5f);

    root.AddComponent<eng::Animator>(SpringController());
    auto& spring = root.AddComponent<JumpAnim>();
    spring.particle = &sparkle;
    return spring;
}

const eng::Prefab& SpringPrefab() {
    static const eng::Prefab prefab{"Spring", [](eng::GameObject& root) { BuildSpring(root); }};
    return prefab;
}

void BuildFallingPieces(eng::GameObject& root, const FallingPiecesLayout& layout) {
    auto stone = eng::MakeMaterial("FallingPiece", {0.86f, 0.62f, 0.42f, 1.0f});
    // A negative count is treated as an empty row; the sweeping volume is still built and then
    // just runs from z = -1 to 1.
    const int count = std::max(layout.count, 0);
    // Pieces are 0.1 shorter than their spacing, which leaves a visible joint between them.
    const glm::vec3 size{0.9f, 0.5f, kFallingPieceSpacing - 0.1f};

    // [0] The pieces, each its own kinematic body so that the "Deleter" reaches it.
    auto& pieces = root.AddChild("Pieces");
    for (int k = 0; k < count; ++k) {
        auto& piece = pieces.AddChild("Piece" + std::to_string(k));
        // Half a thickness down puts the top level with the floor, and the half step along z makes
        // the row start exactly at the root.
        piece.transform().SetLocalPosition(
            {0.0f, -size.y / 2.0f, kFallingPieceSpacing * (static_cast<float>(k) + 0.5f)});
        piece.AddComponent<eng::Rigidbody>().SetKinematic(true);
        Box(piece, glm::vec3(0.0f), size, true);
        Dress(piece, eng::meshes::Box(size), stone);
        piece.AddComponent<GoDown>().xrotate = layout.xrotate;
    }

    // [1] The volume that sets them falling, from before the row's start to past its end.
    const float end = kFallingPieceSpacing * static_cast<float>(count);
    auto& deleter = root.AddChild("Deleter");
    deleter.SetTag(std::string(tags::kDeleter));
    // The volume is 0.6 deep and starts at z = -1, so it ends at -0.7 and does not touch the first
    // piece before it moves.
    deleter.transform().SetLocalPosition({0.0f, -size.y / 2.0f, -1.0f});
    Box(deleter, glm::vec3(0.0f), {1.4f, 1.2f, 0.6f}, true);
    auto& sweep = deleter.AddComponent<DeleterSweep>();
    sweep.delay = layout.delay;
    sweep.seconds = layout.seconds;
    // The target lies 1 past the row's end, so the volume leaves the last piece completely. The
    // time is for the whole way: more pieces in the same seconds means a faster sweep.
    sweep.to = {0.0f, -size.y / 2.0f, end + 1.0f};
}

CheckPoint& BuildCheckpoint(eng::GameObject& root, float width) {
    auto post = eng::MakeMaterial("CheckpointPost", {0.96f, 0.96f, 1.0f, 1.0f});
    auto cloth = eng::MakeMaterial("CheckpointFlag", {0.3f, 0.85f, 0.4f, 1.0f});
    const float height = 4.6f;
    Box(root, {0.0f, 2.0f, 0.0f}, {width, 4.0f, 1.0f}, true);
    // [0] [1] The posts: scenery only, so nobody bumps into them.
    Block(root, "PostL", {-width / 2.0f, height / 2.0f, 0.0f}, {0.25f, height, 0.25f}, post);
    Block(root, "PostR", {width / 2.0f, height / 2.0f, 0.0f}, {0.25f, height, 0.25f}, post);
    // [2] [3] The flags, hinged at the posts' tops, their cloth reaching inwards when up.
    auto flag = [&](const char* name, float x) -> eng::Transform& {
        auto& hinge = root.AddChild(name);
        // The pivot is at the post's top, so the flag swings round that point. Both cloths are
        // built towards +x and the hinges are not turned here; the script holds both hinges and
        // poses them.
        hinge.transform().SetLocalPosition({x, height, 0.0f});
        Block(hinge, "Cloth", {0.8f, 0.5f, 0.0f}, {1.5f, 0.9f, 0.06f}, cloth);
        return hinge.transform();
    };
    eng::Transform& left = flag("FlagL", -width / 2.0f);
    eng::Transform& right = flag("FlagR", width / 2.0f);
    auto& c = root.AddComponent<CheckPoint>();
    c.flagL = &left;
    c.flagR = &right;
    return c;
}

ConfettiTrigger& BuildConfetti(eng::GameObject& root, float width) {
    auto cannon = eng::MakeMaterial("ConfettiCannon", {0.55f, 0.4f, 1.0f, 1.0f});
    // The trigger spans the full width and 4 up, so a jumping player does not pass over it easily.
    Box(root, {0.0f, 2.0f, 0.0f}, {width, 4.0f, 1.0f}, true);
    // [0] [1] One burst over each side.
    auto& left = root.AddChild("ConfettiL");
    left.transform().SetLocalPosition({-width / 2.0f, 0.9f, 0.0f});
    // Starts at 0.9, the height of the cannon's tip, as the cannon is 0.9 high and stands on the
    // floor.
    Burst(left, 90, 10.0f, 0.24f, {1.0f, 0.3f, 0.6f, 1.0f}, {0.3f, 0.9f, 1.0f, 1.0f}, false);
    auto& right = root.AddChild("ConfettiR");
    right.transform().SetLocalPosition({width / 2.0f, 0.9f, 0.0f});
    Burst(right, 90, 10.0f, 0.24f, {1.0f, 0.9f, 0.2f, 1.0f}, {0.5f, 1.0f, 0.4f, 1.0f}, false);
    // [2] [3] The cannons they come out of.
    for (const float x : {-width / 2.0f, width / 2.0f}) {
        auto& c = root.AddChild(x < 0.0f ? "CannonL" : "CannonR");
        c.transform().SetLocalPosition({x, 0.45f, 0.0f});
        Dress(c, eng::meshes::Cone(0.35f, 0.9f, 16), cannon);
    }
    auto& t = root.AddComponent<ConfettiTrigger>();
    t.confettiL = &left;
    t.confettiR = &right;
    return t;
}

void BuildStarRow(eng::GameObject& root, float width) {
    auto gold = eng::MakeMaterial("Star", {1.0f, 0.84f, 0.2f, 1.0f}, eng::ShaderKind::Unlit);
    // One mesh serves all three stars; they differ only in position and number.
    auto shape = StarMesh(0.75f, 0.32f, 0.2f);
    // [0] The row, hidden until the player arrives.
    auto& row = root.AddChild("Row");
    row.transform().SetLocalPosition({0.0f, kStarHeight, 0.0f});
    std::array<StarLightUp*, 3> stars{};
    for (int i = 1; i <= 3; ++i) {
        auto& star = row.AddChild("Star" + std::to_string(i));
        // Puts the stars at -1, 0 and 1 times the spacing, with the second in the middle.
        star.transform().SetLocalPosition({kStarSpacing * static_cast<float>(i - 2), 0.0f, 0.0f});
        // The star pops to a scale of 0.02: its shape is drawn fifty times that.
        auto& look = star.AddChild("Shape");
        // The scale on this child cancels the star's own popped scale, so the mesh ends up at its
        // modelled size: 50 * 0.02 = 1.
        look.transform().SetLocalScale(glm::vec3(1.0f / StarLightUp::kPoppedScale));
        Dress(look, shape, gold);
        stars[static_cast<std::size_t>(i - 1)] = &star.AddComponent<StarLightUp>();
        // Numbered from 1, unlike the array's index.
        stars[static_cast<std::size_t>(i - 1)]->wichStars = i;
    }
    // Beside the stars rather than in them: a star's scale would shrink its sparkle to nothing.
    for (int i = 1; i <= 3; ++i) {
        StarLightUp& star = *stars[static_cast<std::size_t>(i - 1)];
        auto& sparkle = row.AddChild("Sparkle" + std::to_string(i));
        // Copied from the star, so the sparkle stays centred on it if the spacing changes.
        sparkle.transform().SetLocalPosition(star.transform().LocalPosition());
        Burst(sparkle, 24, 3.0f, 0.12f, {1.0f, 0.9f, 0.4f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, false);
        star.ps = &sparkle;
    }
    row.SetActive(false);
    // The trigger is on the root because the row is switched off and could not notice the player
    // itself.
    auto& trigger = PlayerTrigger(root, {width, 4.0f, 2.0f});
    // The listener keeps a Ref and tests it, so entering after the row has been destroyed does
    // nothing instead of using a dead pointer.
    trigger.onEnter.AddListener(row, [rowRef = eng::Ref<eng::GameObject>(row)] {
        if (rowRef) rowRef->SetActive(true);
    });
}

FlashScript& BuildSpinningPickup(eng::GameObject& root) {
    auto glow = eng::MakeMaterial("SpinningPickup", {1.0f, 0.35f, 0.85f, 1.0f});
    auto& trigger = root.AddComponent<PlayerEnters>();
    Box(root, glm::vec3(0.0f), {1.3f, 1.5f, 1.3f}, true);
    // [0] A crystal: two pyramids, point to point.
    auto& crystal = root.AddChild("Crystal");
    auto& upper = crystal.AddChild("Upper");
    upper.transform().SetLocalPosition({0.0f, 0.25f, 0.0f});
    Dress(upper, eng::meshes::Cone(0.45f, 0.5f, 4), glow);
    auto& lower = crystal.AddChild("Lower");
    lower.transform().SetLocalPosition({0.0f, -0.25f, 0.0f});
    lower.transform().SetLocalEulerAngles({180.0f, 0.0f, 0.0f});
    Dress(lower, eng::meshes::Cone(0.45f, 0.5f, 4), glow);
    auto& f = root.AddComponent<FlashScript>();
    f.splash = &PickupSplashPrefab();
    // Entering calls the script directly; the Ref covers the case that the pickup is gone by then.
    trigger.onEnter.AddListener(f, [pickup = eng::Ref<FlashScript>(f)] {
        if (pickup) pickup->Flashed();
    });
    return f;
}

const eng::Prefab& PickupSplashPrefab() {
    // The burst is put on the root itself, so the build leaves that root switched off, and it
    // removes itself after playing.
    static const eng::Prefab prefab{"PickupSplash", [](eng::GameObject& root) {
                                        Burst(root, 36, 6.0f, 0.18f, {1.0f, 0.35f, 0.85f, 1.0f},
                                              {1.0f, 1.0f, 1.0f, 1.0f}, true);
                                    }};
    return prefab;
}

std::vector<std::string> HatPictures() {
    std::vector<std::string> names;
    // The number in the name is the hat's index, the same one that selects the mesh in HatMesh and
    // the child under the stand's hats.
    for (int i = 0; i < 12; ++i) names.push_back("ShopHat" + std::to_string(i));
    return names;
}

FreeHead& BuildFreeHatStand(eng::GameObject& root) {
    Assets& assets = SharedAssets();
    auto stone = eng::MakeMaterial("HatPedestal", {0.95f, 0.95f, 1.0f, 1.0f});
    auto wrap = eng::MakeMaterial("GiftWrap", {0.95f, 0.3f, 0.4f, 1.0f});
    auto ribbon = eng::MakeMaterial("GiftRibbon", {1.0f, 0.85f, 0.25f, 1.0f});
    auto& trigger = PlayerTrigger(root, {2.4f, 3.0f, 2.4f});

    // [0] The pedestal.
    auto& pedestal = root.AddChild("Pedestal");
    pedestal.transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
    Dress(pedestal, eng::meshes::Cylinder(0.8f, 1.0f, 24), stone);
    // [1] The gift box on it.
    auto& box = root.AddChild("GiftBox");
    // The pedestal's top is at 1.0 and the box is 1.1 high, so a centre of 1.55 makes it stand on
    // the pedestal.
    box.transform().SetLocalPosition({0.0f, 1.55f, 0.0f});
    Dress(box, eng::meshes::Box(glm::vec3(1.1f)), wrap);
    // The ribbons are 1.14 long on a box of 1.1 and so stand out by 0.02 on each side.
    Block(box, "RibbonX", glm::vec3(0.0f), {1.14f, 1.14f, 0.22f}, ribbon);
    Block(box, "RibbonZ", glm::vec3(0.0f), {0.22f, 1.14f, 1.14f}, ribbon);

    // [2] The preview: the hat on the pedestal, and a banner with its picture.
    auto& preview = root.AddChild("Preview");
    auto& hats = preview.AddChild("Hats");
    hats.transform().SetLocalPosition({0.0f, 1.4f, 0.0f});
    hats.transform().SetLocalScale(glm::vec3(3.0f));
    hats.AddComponent<KeyAnim>();
    for (int i = 0; i < 12; ++i) {
        auto& hat = hats.AddChild("Hat" + std::to_string(i));
        Dress(hat, HatMesh(i), assets.hat);
        // All twelve hats are built but hidden; the script gets their common parent and can show
        // the one it picks. Their order must match the picture list.
        hat.SetActive(false);
    }
    auto& banner = preview.AddChild("Banner");
    banner.SetLayer(5);
    banner.AddComponent<eng::ui::Canvas>().sortingOrder = 4;
    banner.AddComponent<eng::ui::RectTransform>();
    banner.AddComponent<HideAfter>().seconds = 3.0f;
    auto& plate = Rounded(banner, "Plate", At({0.5f, 1.0f}, {0.0f, -420.0f}, {440.0f, 360.0f}),
                          {0.08f, 0.1f, 0.22f, 0.78f});
    // The darker copy lies behind the picture, shifted by (6, -10) and 10 larger, and works as its
    // drop shadow. It is made first so that it is drawn underneath.
    auto& back = Icon(plate.gameObject(), "PictureBack",
                      At({0.5f, 0.5f}, {6.0f, 10.0f}, {230, 230}), "", {0.0f, 0.0f, 0.0f, 0.45f});
    auto& picture =
        Icon(plate.gameObject(), "Picture", At({0.5f, 0.5f}, {0.0f, 20.0f}, {220, 220}), "");
    FittedLabel(plate.gameObject(), "Title", At({0.5f, 0.0f}, {0.0f, 52.0f}, {400, 70}),
                "FREE HAT!", 52.0f, {1.0f, 0.85f, 0.25f, 1.0f});

    auto& f = preview.AddComponent<FreeHead>();
    f.headImg = &picture;
    f.headImgBack = &back;
    f.headList = HatPictures();
    f.headSkins = &hats.transform();
    f.shop = &box;
    // Switched off until the player arrives, so the hat, the banner and its three-second timer do
    // not start early.
    preview.SetActive(false);
    trigger.onEnter.AddListener(preview, [previewRef = eng::Ref<eng::GameObject>(preview),
                                          bannerRef = eng::Ref<eng::GameObject>(banner)] {
        // Only a canvas at the top of the scene is drawn on the screen: the banner leaves the
        // course for the time it shows.
        if (bannerRef) bannerRef->transform().SetParent(nullptr, false);
        if (previewRef) previewRef->SetActive(true);
    });
    return f;
}

CyParts& BuildBar(eng::GameObject& root, float length) {
    // The builder's bar spans -1..1 of its own z, so its z scale is half the length; its pieces
    // stack along the y of [0] Parts, turned onto that z.
    auto& bar = root.AddChild("Bar");
    // Only z is scaled, so the bar's thickness is unaffected: a length of 10 gives a scale of 5
    // and a bar from -5 to 5.
    bar.transform().SetLocalScale({1.0f, 1.0f, length / 2.0f});
    auto& parts = bar.AddChild("Parts");
    // The quarter turn about x lays the stack's y onto the bar's z, so the builder can go on
    // counting along y.
    parts.transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    auto& builder = bar.AddComponent<CyParts>();
    builder.dadParts = &parts.transform();
    builder.cyPartsOb = &BarPiecePrefab();
    return builder;
}

const eng::Prefab& BarPiecePrefab() {
    static const eng::Prefab prefab{
        "BarPiece", [](eng::GameObject& root) {
            // Two units tall, as the builder's pieces are laid out;
            // a little short of it, so the cuts show.
            Dress(root, eng::meshes::Box({0.3f, 1.86f, 0.3f}),
                  eng::MakeMaterial("BarPiece", {1.0f, 0.72f, 0.25f, 1.0f}));
        }};
    return prefab;
}

// ---------------------------------------------------------------------------------------------
// Death volumes

void BuildDeathVolume(eng::GameObject& root, glm::vec3 size) {
    root.SetTag(std::string(tags::kDead));
    // The box hangs below the root, so the root's height is the level at which falling racers are
    // caught.
    Box(root, {0.0f, -size.y / 2.0f, 0.0f}, size, true);
}

// Adds a text to an object with the dark outline shared by all track labels. An empty text is
// allowed for labels that a script fills later, and wrapping is off so that a label stays on one
// line whatever its length.
eng::TextMesh& Label(eng::GameObject& o, const std::string& text, float fontSize, glm::vec4 colour,
                     float outlineWidth) {
    auto& t = o.AddComponent<eng::TextMesh>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = colour;
    t.outlineColor = {0.1f, 0.1f, 0.2f, 1.0f};
    t.outlineWidth = outlineWidth;
    t.wordWrapping = false;
    return t;
}

}  // namespace content
