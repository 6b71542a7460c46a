// The worlds a level can be played in: a scenery set far around the course for each, the two
// skies, and the progress panel on the home screen that shows the way to a later world.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "content/game_ui.h"
#include "content/ui_builder.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_generators.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/GameManager.h"
#include "game/outcome/EndManager.h"
#include "game/screen/WaterBob.h"

namespace content {
namespace {

// Scenery keeps well clear of the course (which runs along +z around x = 0) and within the fog.
constexpr float kNearSide = 24.0f;
constexpr float kFarSide = 75.0f;
constexpr float kFromZ = -40.0f;
// Rows of landmarks start while z is below this; the jitter in BuildWorld can still push a
// landmark up to 8 further.
constexpr float kToZ = 210.0f;
// The same height as the sea plane that AddEnvironment places; change both together, or landmarks
// hang above the water or sink into it.
constexpr float kSeaLevel = -16.0f;

// Picks the case in Landmark that builds the shapes. That switch has no default, so a theme
// without a case would give landmarks with no pieces.
enum class Theme {
    Islands,
    Rocks,
    Clouds,
    Pillars,
    Pagodas,
    IceSpikes,
    Rings,
    Mesas,
    Mushrooms,
    Crystals,
    Dunes,
    Buoys
};

// One row of kWorlds. The label also names the world's two materials, and the main colour tints
// its picture on the progress panel as well as the scenery.
struct WorldLook {
    const char* label;
    Theme theme;
    glm::vec4 main;
    glm::vec4 accent;
    const char* sprite;  // the world's picture on the progress panel
};

// Worlds 1, 4, 7 and 10 play under the warm sky, so their colours are the warm ones.
const std::array<WorldLook, 12> kWorlds{{
    {"Islands", Theme::Islands, {0.35f, 0.80f, 0.40f, 1.0f}, {0.95f, 0.88f, 0.60f, 1.0f}, "Circle"},
    {"Desert rocks",
     Theme::Rocks,
     {0.85f, 0.50f, 0.30f, 1.0f},
     {0.70f, 0.35f, 0.25f, 1.0f},
     "Triangle"},
    {"Clouds", Theme::Clouds, {1.0f, 1.0f, 1.0f, 1.0f}, {0.85f, 0.92f, 1.0f, 1.0f}, "Heart"},
    {"Pillars", Theme::Pillars, {0.92f, 0.92f, 0.96f, 1.0f}, {0.55f, 0.70f, 0.95f, 1.0f}, "Square"},
    {"Pagodas", Theme::Pagodas, {0.85f, 0.20f, 0.20f, 1.0f}, {0.25f, 0.18f, 0.20f, 1.0f}, "Crown"},
    {"Ice spikes", Theme::IceSpikes, {0.75f, 0.92f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, "Star"},
    {"Floating rings",
     Theme::Rings,
     {1.0f, 0.45f, 0.80f, 1.0f},
     {0.45f, 0.55f, 1.0f, 1.0f},
     "Ring"},
    {"Canyon", Theme::Mesas, {0.80f, 0.40f, 0.28f, 1.0f}, {0.95f, 0.65f, 0.40f, 1.0f}, "Arrow"},
    {"Mushrooms",
     Theme::Mushrooms,
     {0.95f, 0.30f, 0.35f, 1.0f},
     {0.98f, 0.95f, 0.88f, 1.0f},
     "Coin"},
    {"Crystals", Theme::Crystals, {0.65f, 0.45f, 1.0f, 1.0f}, {0.40f, 0.90f, 0.95f, 1.0f}, "Gem"},
    {"Dunes", Theme::Dunes, {0.98f, 0.78f, 0.45f, 1.0f}, {0.90f, 0.55f, 0.35f, 1.0f}, "Bolt"},
    {"Buoys", Theme::Buoys, {1.0f, 0.55f, 0.15f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, "Key"},
}};

// A fixed sequence in [0, 1), so every world looks the same on every run.
struct Scatter {
    unsigned state;
    float Next() {
        // A linear congruential step; unsigned overflow is well defined and simply wraps, which
        // the sequence relies on.
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat soonest in such a generator, and keeps the next 16.
        // The largest result is 65535 / 65536, just under 1; 0x8000 gives 0.5.
        return static_cast<float>((state >> 8) & 0xFFFFu) / 65536.0f;
    }
    // Uses up one number of the sequence per call, so adding, removing or reordering calls moves
    // everything placed afterwards. Between(-8, 8) with a draw of 0.25 gives -4.
    float Between(float a, float b) { return a + (b - a) * Next(); }
};

// Adds one mesh as a child of a landmark. Position and angles are local, so the landmark's own
// place and turn carry the piece along, and the material is shared rather than made per piece.
void Piece(eng::GameObject& parent, const std::string& name, eng::SharedMesh mesh,
           const eng::SharedMaterial& material, glm::vec3 at, glm::vec3 euler = {0, 0, 0},
           glm::vec3 scale = {1, 1, 1}) {
    auto& o = parent.AddChild(name);
    o.transform().SetLocalPosition(at);
    o.transform().SetLocalEulerAngles(euler);
    o.transform().SetLocalScale(scale);
    o.AddComponent<eng::MeshFilter>(std::move(mesh));
    o.AddComponent<eng::MeshRenderer>(material);
}

// One landmark of the world's theme at `at` (its foot at sea level or floating above it).
void Landmark(eng::GameObject& world, int n, const WorldLook& look, const eng::SharedMaterial& main,
              const eng::SharedMaterial& accent, glm::vec3 at, Scatter& r) {
    auto& o = world.AddChild("Landmark" + std::to_string(n));
    o.transform().SetLocalPosition(at);
    o.transform().SetLocalEulerAngles({0.0f, r.Between(0.0f, 360.0f), 0.0f});
    // One size factor for the whole landmark. Turn and size are drawn before the switch, so each
    // theme uses the same two numbers here. Dimensions below without s keep their size on small
    // and large landmarks alike.
    const float s = r.Between(0.8f, 1.6f);
    switch (look.theme) {
        case Theme::Islands:
            // Upright pieces are centred at half their height so that their foot is at local 0: 3
            // high, placed at 1.5. The same rule gives most of the heights below.
            Piece(o, "Island", eng::meshes::Cylinder(9.0f * s, 3.0f, 16), main, {0, 1.5f, 0});
            Piece(o, "Beach", eng::meshes::Cylinder(10.5f * s, 1.0f, 16), accent, {0, 0.5f, 0});
            Piece(o, "Hill", eng::meshes::Sphere(6.0f * s, 12, 8), main, {0, 3.0f, 0}, {},
                  {1, 0.5f, 1});
            break;
        case Theme::Rocks:
            Piece(o, "Rock", eng::meshes::Cone(7.0f * s, 22.0f * s, 7), main, {0, 11.0f * s, 0});
            Piece(o, "Foot", eng::meshes::Cone(9.0f * s, 8.0f, 7), accent, {4.0f, 4.0f, 2.0f});
            break;
        case Theme::Clouds:
            // Puffs sit at -6s, 0 and 6s, the middle one 2 higher and in the main colour. With the
            // landmark's origin between -16 and -6, the outer centres end up between 6 and 16 in
            // world height.
            for (int k = 0; k < 3; ++k) {
                Piece(o, "Puff" + std::to_string(k), eng::meshes::Sphere(5.0f * s, 12, 8),
                      k == 1 ? main : accent,
                      {(k - 1) * 6.0f * s, 22.0f + (k == 1 ? 2.0f : 0.0f), 0}, {}, {1, 0.6f, 1});
            }
            break;
        case Theme::Pillars:
            Piece(o, "Column", eng::meshes::Cylinder(2.5f, 40.0f * s, 12), main, {0, 20.0f * s, 0});
            // The column ends at 40s and the cap is 1.5 thick, so its underside is at 40s - 0.05:
            // a slight overlap that leaves no gap.
            Piece(o, "Cap", eng::meshes::Box({7.0f, 1.5f, 7.0f}), accent, {0, 40.0f * s + 0.7f, 0});
            break;
        case Theme::Pagodas:
            for (int k = 0; k < 4; ++k) {
                // Roof widths shrink by 2s per storey: 10s, 8s, 6s, 4s. The walls take 70% of
                // that, so each roof overhangs them. Storeys are 6 apart whatever s is.
                const float w = (10.0f - 2.0f * static_cast<float>(k)) * s;
                Piece(o, "Floor" + std::to_string(k), eng::meshes::Box({w * 0.7f, 4.0f, w * 0.7f}),
                      main, {0, 2.0f + 6.0f * static_cast<float>(k), 0});
                Piece(o, "Roof" + std::to_string(k), eng::meshes::Box({w, 1.0f, w}), accent,
                      {0, 4.5f + 6.0f * static_cast<float>(k), 0});
            }
            break;
        case Theme::IceSpikes:
            Piece(o, "Spike", eng::meshes::Cone(4.0f * s, 30.0f * s, 6), main, {0, 15.0f * s, 0});
            Piece(o, "Spike2", eng::meshes::Cone(2.5f * s, 18.0f * s, 6), accent,
                  {5.0f, 9.0f * s, 1.0f});
            break;
        case Theme::Rings:
            Piece(o, "Ring", eng::meshes::Torus(8.0f * s, 1.2f, 24, 8), main, {0, 20.0f, 0},
                  {90, 0, 0});
            // Shares the first ring's centre at half its main size and is turned a further 40
            // degrees, so the two look nested.
            Piece(o, "Ring2", eng::meshes::Torus(4.0f * s, 0.8f, 20, 8), accent, {0, 20.0f, 0},
                  {90, 40, 0});
            break;
        case Theme::Mesas:
            Piece(o, "Mesa", eng::meshes::Box({16.0f * s, 18.0f * s, 12.0f * s}), main,
                  {0, 9.0f * s, 0});
            // Slightly wider and deeper than the mesa, standing out 0.25s on each side; flush
            // faces would flicker against each other.
            Piece(o, "Band", eng::meshes::Box({16.5f * s, 2.0f, 12.5f * s}), accent,
                  {0, 12.0f * s, 0});
            break;
        case Theme::Mushrooms:
            Piece(o, "Stem", eng::meshes::Cylinder(1.8f * s, 16.0f * s, 10), accent,
                  {0, 8.0f * s, 0});
            // Centred on the top of the stem, so the flattened cap covers the stem's end.
            Piece(o, "Cap", eng::meshes::Sphere(7.0f * s, 14, 8), main, {0, 16.0f * s, 0}, {},
                  {1, 0.45f, 1});
            break;
        case Theme::Crystals:
            // Centred at 10s although it is 24s tall, so 2s of it lies below the sea before
            // tilting and the slanted foot stays hidden. The second shard sinks by s in the same
            // way.
            Piece(o, "Shard", eng::meshes::Box({3.0f, 24.0f * s, 3.0f}), main, {0, 10.0f * s, 0},
                  {12, 0, 8});
            Piece(o, "Shard2", eng::meshes::Box({2.0f, 14.0f * s, 2.0f}), accent,
                  {4.0f, 6.0f * s, 0}, {-15, 0, -10});
            break;
        case Theme::Dunes:
            // Centred at sea level, so only the upper half of the flattened sphere rises out of
            // the water.
            Piece(o, "Dune", eng::meshes::Sphere(14.0f * s, 14, 8), main, {0, 0.0f, 0}, {},
                  {1.6f, 0.35f, 1});
            Piece(o, "Dune2", eng::meshes::Sphere(8.0f * s, 12, 8), accent, {10.0f, 0.0f, 6.0f}, {},
                  {1.4f, 0.4f, 1});
            break;
        case Theme::Buoys:
            Piece(o, "Tower", eng::meshes::Cylinder(2.0f, 20.0f * s, 12), accent,
                  {0, 10.0f * s, 0});
            // Bands at 3s, 9s and 15s on a tower 20s tall. Their 2.1 against the tower's 2.0 keeps
            // them just outside its surface.
            for (int k = 0; k < 3; ++k) {
                Piece(o, "Stripe" + std::to_string(k), eng::meshes::Cylinder(2.1f, 2.5f, 12), main,
                      {0, (3.0f + 6.0f * static_cast<float>(k)) * s, 0});
            }
            Piece(o, "Light", eng::meshes::Sphere(2.4f, 10, 6), main, {0, 20.0f * s + 1.5f, 0});
            o.AddComponent<WaterBob>();  // the buoys float on the sea
            break;
    }
}

// Builds one world's scenery under a single root object, so that switching the root on or off
// shows or hides all of it.
eng::GameObject& BuildWorld(eng::Engine& engine, int index, const WorldLook& look) {
    auto& world = engine.CreateObject("World" + std::to_string(index));
    auto main = eng::MakeMaterial(std::string(look.label) + "Main", look.main);
    auto accent = eng::MakeMaterial(std::string(look.label) + "Accent", look.accent);
    // Each world seeds its own sequence from its index (0 gives 17, 1 gives 7936), so changing how
    // one world is built leaves the others as they were.
    Scatter r{static_cast<unsigned>(index) * 7919u + 17u};
    const bool floating = look.theme == Theme::Clouds || look.theme == Theme::Rings;
    int n = 0;
    // Steps of 26 to 40 over a range of 250 give 7 to 10 rows, so 14 to 20 landmarks with one on
    // each side per row.
    for (float z = kFromZ; z < kToZ; z += r.Between(26.0f, 40.0f)) {
        for (float side : {-1.0f, 1.0f}) {
            // The side's sign mirrors the range: x falls between 24 and 75 to the right or -75 and
            // -24 to the left, never over the course.
            const float x = side * r.Between(kNearSide, kFarSide);
            // Only floating themes draw a height. For the others the number is not drawn at all,
            // so making a theme floating also changes the rest of its layout.
            const float y = kSeaLevel + (floating ? r.Between(0.0f, 10.0f) : 0.0f);
            Landmark(world, n++, look, main, accent, {x, y, z + r.Between(-8.0f, 8.0f)}, r);
        }
    }
    // Built hidden, since all the worlds occupy the same space around the course.
    world.SetActive(false);
    return world;
}

// A step of the progress panel: [0] ring, [1] disc, [2] check mark, [3] the still-open dot.
eng::GameObject& BuildStep(eng::GameObject& parent, const std::string& name, float x) {
    auto& step = MakePanel(parent, name, {{0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {70, 70}});
    const glm::vec4 dim{1.0f, 1.0f, 1.0f, 0.35f};
    // The images must be created in the index order given above; another child added before one of
    // them would shift those that follow.
    auto& ring = MakeImage(step, "Ring", Stretch(), dim);
    ring.sprite = "Circle";
    auto& disc = MakeImage(step, "Disc", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {52, 52}}, dim);
    disc.sprite = "Circle";
    auto& check = MakeImage(step, "Check", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40}});
    check.sprite = "Check";
    // A new step starts as open: check mark hidden, dot showing.
    check.gameObject().SetActive(false);
    auto& dot = MakeImage(step, "Open", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {18, 18}},
                          {0.16f, 0.2f, 0.32f, 0.8f});
    dot.sprite = "Circle";
    for (auto* g : step.GetComponentsInChildren<eng::ui::Image>(true)) g->raycastTarget = false;
    return step;
}

}  // namespace

// Needs the EndManager to be on the hub already; without one it returns before building anything,
// the progress panel included.
void BuildWorlds(GameSceneUi& ui) {
    auto* manager = ui.hub.GetComponent<EndManager>();
    if (!manager) return;
    // Both lists are refilled together in kWorlds order, so the same index means the same world in
    // each. Entries left from before would break that match.
    manager->background.clear();
    manager->backImg.clear();
    for (std::size_t i = 0; i < kWorlds.size(); ++i) {
        auto& world = BuildWorld(ui.engine, static_cast<int>(i), kWorlds[i]);
        manager->background.emplace_back(&world);
        manager->backImg.push_back({kWorlds[i].sprite, eng::Color32::FromFloat(kWorlds[i].main)});
    }
    // The skies' horizons meet the fog of their worlds, so far scenery fades into the sky.
    manager->skyboxNormal =
        eng::MakeSkyMaterial("SkyNormal", {0.25f, 0.55f, 0.95f, 1.0f},
                             {134 / 255.0f, 1.0f, 1.0f, 1.0f}, {134 / 255.0f, 1.0f, 1.0f, 1.0f});
    manager->skyboxAsia = eng::MakeSkyMaterial("SkyAsia", {0.55f, 0.30f, 0.60f, 1.0f},
                                               {1.0f, 147 / 255.0f, 93 / 255.0f, 1.0f},
                                               {1.0f, 147 / 255.0f, 93 / 255.0f, 1.0f});
    manager->full = "Check";
    manager->validate = {110, 220, 90, 255};
    manager->frame = {255, 255, 255, 255};
    manager->fond = {40, 52, 90, 255};

    // The progress panel, on the home screen under the level banner: this world, three steps
    // along a bar, and the world the steps lead to.
    auto* hub = ui.hub.GetComponent<GameManager>();
    // Prefers the menu the GameManager refers to, then an object found by name; with neither, the
    // panel goes straight onto the menu canvas.
    eng::GameObject* menu = hub && hub->menuUi ? hub->menuUi.get() : ui.engine.Find("MenuUI");
    eng::GameObject& parent = menu ? *menu : ui.menuCanvas;
    auto& panel =
        MakePanel(parent, "ProgressPanel", {{0.5f, 0.825f}, {0.5f, 0.825f}, {0, 0}, {720, 130}});
    auto& back = MakeImage(panel, "Back", Stretch(), {0.08f, 0.12f, 0.25f, 0.45f});
    back.sprite = "RoundedRect";
    back.type = eng::ui::ImageType::Sliced;
    // Runs from -190 to 190 around the panel's centre, so the steps at -120, 0 and 120 lie at
    // about 18%, 50% and 82% of its length.
    auto& track = MakeImage(panel, "Bar", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {380, 16}},
                            {1.0f, 1.0f, 1.0f, 0.25f});
    auto& fillus = MakeImage(track.gameObject(), "Fill", Stretch(), {0.43f, 0.86f, 0.35f, 1.0f});
    fillus.type = eng::ui::ImageType::Filled;
    fillus.fillMethod = eng::ui::FillMethod::Horizontal;
    fillus.fillAmount = 0.0f;
    auto& frame1 = MakeImage(panel, "Map1Frame", {{0, 0.5f}, {0, 0.5f}, {75, 0}, {112, 112}});
    frame1.sprite = "Circle";
    auto& map1 =
        MakeImage(frame1.gameObject(), "Map1", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80}});
    // Mirrors the first frame at the right edge, but at 35% opacity, as this world is still to be
    // reached.
    auto& frame2 = MakeImage(panel, "Map2Frame", {{1, 0.5f}, {1, 0.5f}, {-75, 0}, {112, 112}},
                             {1.0f, 1.0f, 1.0f, 0.35f});
    frame2.sprite = "Circle";
    auto& map2 =
        MakeImage(frame2.gameObject(), "Map2", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80}});
    // Covers only the images made so far; the steps added below switch off their own in BuildStep.
    for (auto* g : panel.GetComponentsInChildren<eng::ui::Image>(true)) g->raycastTarget = false;
    manager->fillus = &fillus;
    manager->map1 = &map1;
    manager->map2 = &map2;
    // The manager gets whole step objects rather than single images, as the parts of a step are
    // told apart by child index.
    manager->fill1 = &BuildStep(panel, "Step1", -120.0f);
    manager->fill2 = &BuildStep(panel, "Step2", 0.0f);
    manager->fill3 = &BuildStep(panel, "Step3", 120.0f);
}

}  // namespace content
