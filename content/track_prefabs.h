#pragma once
// The course's track elements: platforms (with their respawn point, ring group and arrival
// trigger), slide managers and their slides in every variant, elevators, swing doors and the
// finish door, number gates, the multiplier display and the reward blocks, speed and freeze
// pads, toboggans, and the small triggers (trampolines, springs, falling pieces, checkpoints,
// confetti, stars, spinning pickups, the free-hat stand, bars).
//
// Each element has a layout with worked default sizes, a Build function that fills a fresh
// object with the element, and templates for the defaults. Build an element inside a
// template's build (a course template, or MakeTrackElement below): the components then set
// themselves up once the whole tree exists, with the layout's values in place.
//
// Local frames: a platform's top face is at its object's y, centred on it, and racers arrive
// at its -z edge and leave at its +z edge. A slide manager and its slides sit on the leaving
// edge at floor height, +z over the gap. An elevator sits on the lower platform's leaving
// edge at floor height; its upper platform starts kElevatorExitZ ahead, kElevatorRise higher.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/prefab.h"

namespace eng {
class Engine;
class TextMesh;
class GameObject;
class Transform;
}  // namespace eng
class BoostScript;
class CheckPoint;
class ConfettiTrigger;
class CyParts;
class Door;
class Elevator;
class FlashScript;
class FreeHead;
class Gate;
class GateRegular;
class JumpAnim;
class PlatScript;
class SlidingManager;
class SlidingScript;
class TorusManager;
class TrampoScript;

namespace content {

// A world text on `o`, one line, with the dark outline every track label wears.
eng::TextMesh& Label(eng::GameObject& o, const std::string& text, float fontSize, glm::vec4 colour,
                     float outlineWidth = 0.2f);

// An element built by `build` on a new object placed at `position` (world, or local to
// `parent`), its components set up once it is complete.
eng::GameObject& MakeTrackElement(eng::Engine& engine, const std::string& name,
                                  const std::function<void(eng::GameObject&)>& build,
                                  const glm::vec3& position = glm::vec3(0.0f),
                                  eng::Transform* parent = nullptr);

// ---------------------------------------------------------------------------------------------
// Ring groups

struct RingGroupLayout {
    int count = 16;               // 0 leaves an empty group for rings placed by hand
    int chooseone = 4;            // racer numbers 0 .. chooseone - 1 share the rings
    bool plat1 = false;           // the start platform's group: dealt when the race starts
    glm::vec2 area{10.0f, 5.0f};  // x by z span of the rows, centred on the group
};

// A ring group (TorusManager) with `count` rings in rows over `area`.
TorusManager& BuildRingGroup(eng::GameObject& root, const RingGroupLayout& layout = {});

// ---------------------------------------------------------------------------------------------
// Slides

enum class SlideVariant { Plain, Up, Sky, Front };

struct SlideLayout {
    float x = 0.0f;  // across the manager
    SlideVariant variant = SlideVariant::Plain;
    bool lastRamp = false, trampo = false, elevator = false, tobo = false, podium = false;
    float length = 10.0f;    // depth of the default path (a sky path climbs first: it is longer)
    float nextFloor = 0.0f;  // height of the landing platform's top over this one
    // Spline points in the path's own frame, the first at its origin; empty: a default path of
    // `length` for the variant, ending 1.27 above the next floor.
    std::vector<glm::vec3> path;
    // Landing point, local to the slide; empty: 2.5 beyond the path's end, 1 above the floor.
    std::optional<glm::vec3> dest;
};

struct SlideManagerLayout {
    std::vector<SlideLayout> slides;
};

// `count` slides of one variant, 4 apart, centred on the manager.
SlideManagerLayout EvenSlides(int count, SlideVariant variant = SlideVariant::Plain,
                              float length = 10.0f, float nextFloor = 0.0f);

// Where things sit in a slide's frame (origin on the leaving edge at floor height).
inline constexpr float kSlideEntranceZ = -1.5f;  // the entrance, on the platform
inline constexpr float kSlideRampZ = 1.0f;       // the ramp, over the gap
inline constexpr float kSlideRideHeight = 1.2f;  // the spline over the slide's surface
inline constexpr float kSlideSpacing = 4.0f;

// A slide, child order: [0] Bar ("StartBar"), [1] EntranceHolder / [0] Entrance ("Jump"),
// [2] RampHolder / [0] Ramp ("Ramp"), [3] SplinePath (spline, mesh generator; its child
// SlideMesh draws the mesh), [4] Dest, [5] DestTobo, [6] BlockDoor, [7] BarUp, [8] BarFront,
// [9] TrampoGo (with `trampo`, a trampoline at kSlideTrampolineZ, before the entrance, throwing to
// Dest), [10] ElevatorGo, [11] ToboGo (holders shown by the flags), [12] SlidePlat.
SlidingScript& BuildSlide(eng::GameObject& root, const SlideLayout& layout = {});
// A slide manager: its children are the slides, nothing else.
SlidingManager& BuildSlideManager(eng::GameObject& root,
                                  const SlideManagerLayout& layout = EvenSlides(3));
// Templates of EvenSlides(count, variant) for count 1 to 4.
const eng::Prefab& SlideManagerPrefab(int count = 3, SlideVariant variant = SlideVariant::Plain);

// ---------------------------------------------------------------------------------------------
// Platforms

struct PlatformLayout {
    glm::vec3 size{14.0f, 1.0f, 16.0f};
    std::optional<glm::vec3>
        respawn;                // local; default 0.8 over the floor, 1.5 in from the arrival edge
    bool activator = true;      // every platform but the start one
    float arrivalDepth = 7.0f;  // the activator's depth from the arrival edge
    float activatorHeight = 3.0f;
    RingGroupLayout rings;
    glm::vec3 ringsAt{0.0f, 0.0f, 1.0f};     // the ring group's place, local
    std::optional<SlideManagerLayout> exit;  // slides on the leaving edge
};

// A platform ("Sol", PlatScript, solid floor), child order: [0] Respawn, [1] RingGroup,
// [2] Activator ("ActivatePlat2", ActivatePlat; only with `activator`), then SlidingManager
// (with `exit`), then Floor (its look). PlatScript.torus and slidMan are wired; lastSlidMan
// and lastPlat belong to the course and are left to it.
PlatScript& BuildPlatform(eng::GameObject& root, const PlatformLayout& layout = {});
// The start platform: no activator, its rings dealt when the race starts.
PlatformLayout StartPlatformLayout();
const eng::Prefab& PlatformPrefab();       // PlatformLayout{} with three plain slides
const eng::Prefab& StartPlatformPrefab();  // StartPlatformLayout() with three plain slides

// ---------------------------------------------------------------------------------------------
// Elevators

inline constexpr float kElevatorRise = 8.0f;
inline constexpr float kElevatorExitZ = 5.2f;  // where the upper platform starts

// An elevator: the root is the boarding plate (tag "Elevator", solid, overlapping the lower
// platform by 1), child order: [0] Cabin (kinematic; its floor box, walls, doors, stop point
// and the trigger that moves with it), [1] Cage (the shaft's posts, painted), [2] Block (on
// the upper edge), [3] Destination (hidden).
Elevator& BuildElevator(eng::GameObject& root);
const eng::Prefab& ElevatorPrefab();

// ---------------------------------------------------------------------------------------------
// Doors, gates, the multiplier display and the reward blocks

// Swing doors `width` wide: the player's trigger ("Door") in front of two leaves.
Door& BuildSwingDoor(eng::GameObject& root, float width = 4.0f, float height = 3.0f);
const eng::Prefab& SwingDoorPrefab();
// The finish door across the last slides' path, with the multiplier display above it.
Door& BuildFinishDoor(eng::GameObject& root, float width = 14.0f, float height = 6.0f);
const eng::Prefab& FinishDoorPrefab();

// The multiplier display: "x1.0" in world text.
Gate& BuildMultiplierDisplay(eng::GameObject& root);
const eng::Prefab& MultiplierDisplayPrefab();

enum class GateSign { Random, Subtract, Add, Multiply };
// The `randomize` value of each sign: 0, 1, 5 and 11.
int RandomizeFor(GateSign sign);
// A number gate, pivot at its base: trigger across a 3.5 wide lane, [0] Frame (posts and top
// bar, painted red on a subtract gate), [1] Panel, [2] Label (its number), [3] Burst (off).
GateRegular& BuildNumberGate(eng::GameObject& root, int randomize = 0, bool hide = false);
const eng::Prefab& NumberGatePrefab(GateSign sign = GateSign::Random);
// The gate a freeze pad spawns above itself (a random one).
const eng::Prefab& PadGatePrefab();

// `count` reward blocks 3 apart along z, block i labelled "x" + (1 + 0.2 i). Block i:
// [0] Body / [0] RendA, [1] RendB, [2] LabelA, [3] LabelB, [4] MultTrigger ("Mult", Mult),
// [5] ConfettiL, [6] ConfettiR (off).
void BuildMultiplierBlocks(eng::GameObject& root, int count = 6);
const eng::Prefab& MultiplierBlocksPrefab();

// ---------------------------------------------------------------------------------------------
// Speed and freeze pads

enum class PadKind { Random, Freeze, None, Speed };
// The `power` of each kind: 0, 1, 2 and 3.
int PowerFor(PadKind kind);
// The pad's footprint, square, and its trigger's height over the floor.
inline constexpr float kPadSize = 2.4f;
inline constexpr float kPadTriggerHeight = 2.0f;
// A pad, pivot on the floor, its own box trigger over the footprint: [0] Button (the top,
// resting at the pad's height and sinking into the floor), [1] Border (the rim), [2] Panel (the
// sign over the pad) / [0] Sign (its text). It spawns PadGatePrefab() when a freeze ends.
BoostScript& BuildPad(eng::GameObject& root, int power = 0);
const eng::Prefab& PadPrefab(PadKind kind = PadKind::Random);

// ---------------------------------------------------------------------------------------------
// Toboggans

// A toboggan piece P: [0] BodyPart / [0] PaintedA, [1] Toboggan ("toboggan", Toboggan,
// spline from its entry trigger down `length` and `drop`) / [0] TobogganDest, [2] PaintedB
// (two materials, the second painted by the rider).
void BuildToboggan(eng::GameObject& root, float length = 12.0f, float drop = 3.0f);
const eng::Prefab& TobogganPrefab();

// ---------------------------------------------------------------------------------------------
// Pickups

// A gem on the course, its centre at the root: a trigger tagged "Gem" (the player takes it for
// 3 race gems) and [0] GemMesh, which bobs and turns.
void BuildTrackGem(eng::GameObject& root);
const eng::Prefab& TrackGemPrefab();
// A key on the course, its centre at the root: a trigger tagged "Key" that bobs and turns
// (KeyAnim), and [0] KeyMesh, shrunk away when the player picks the key up.
void BuildCourseKey(eng::GameObject& root);
// A key of the course at the place's position, offered by its lootbox key manager: the
// level's first key (order 0) to a player holding at most two, the second (order 1) to one
// holding fewer than two.
void BuildKeyPlace(eng::GameObject& place, int order);
const eng::Prefab& CourseKeyPrefab();

// ---------------------------------------------------------------------------------------------
// Small track triggers

// The trampoline's footprint, square, and its trigger's height over the floor.
inline constexpr float kTrampolineSize = 2.6f;
inline constexpr float kTrampolineTriggerHeight = 1.2f;
// Where a slide's trampoline stands in the slide's frame: on the platform, far enough before
// the entrance that a racer thrown from it flies over the entrance at any size.
inline constexpr float kSlideTrampolineZ = kSlideEntranceZ - 2.5f;
// A trampoline, pivot on the floor, its trigger ("Trampo", TrampoScript) over the footprint:
// [0] Bounce (the part that bounces) / [0] Mat (painted), [1] Rim (painted), [1] Legs, then
// with `landing` (local) [2] Destination (its marker hidden). Without one the caller wires
// the trampoline's destination.
TrampoScript& BuildTrampoline(eng::GameObject& root,
                              std::optional<glm::vec3> landing = std::nullopt);

// A spring, pivot on the floor, the player's trigger over it (JumpAnim, its animator on the
// root, trigger "jump"): [0] Base, [1] Coil and [2] Top (the parts the animation squeezes and
// lifts), [3] Sparkle (on until the spring is used).
JumpAnim& BuildSpring(eng::GameObject& root);
const eng::Prefab& SpringPrefab();

struct FallingPiecesLayout {
    int count = 8;         // pieces in a row along +z from the root, kFallingPieceSpacing apart
    bool xrotate = false;  // they tumble about x instead of z
    float delay = 1.0f;    // seconds after the race starts before the "Deleter" sets off
    float seconds = 4.0f;  // its sweep from the row's start to past its end
};
inline constexpr float kFallingPieceSpacing = 1.2f;
// A row of falling pieces (GoDown, each its own kinematic body with a trigger), their tops at
// the root's height: [0] Pieces / the pieces, [1] Deleter (a trigger tagged "Deleter" that
// sweeps along the row once the race has started, so the pieces fall one after another).
void BuildFallingPieces(eng::GameObject& root, const FallingPiecesLayout& layout = {});

// A checkpoint arch `width` wide, pivot on the floor: the player's trigger across (CheckPoint),
// [0] PostL, [1] PostR, [2] FlagL, [3] FlagR (the flags' pivots at the posts' tops).
CheckPoint& BuildCheckpoint(eng::GameObject& root, float width = 12.0f);
// Confetti `width` wide, pivot on the floor: the player's trigger across (ConfettiTrigger),
// [0] ConfettiL, [1] ConfettiR (bursts, off until thrown), [2] CannonL, [3] CannonR.
ConfettiTrigger& BuildConfetti(eng::GameObject& root, float width = 12.0f);

// How high a row of stars floats over the floor, and how far apart its stars are.
inline constexpr float kStarHeight = 2.6f;
inline constexpr float kStarSpacing = 1.7f;
// A row of three stars across x, pivot on the floor: the player's trigger `width` wide under
// it shows [0] Row (hidden until then) / Star1, Star2, Star3 (StarLightUp 1, 2, 3, each popping
// in after the one before), Sparkle1 .. Sparkle3 (their effects).
void BuildStarRow(eng::GameObject& root, float width = 12.0f);

// A spinning pickup, centre at the root: the player running into its trigger bursts it
// (FlashScript.Flashed), leaving PickupSplashPrefab() under the junk holder. [0] Crystal.
FlashScript& BuildSpinningPickup(eng::GameObject& root);
const eng::Prefab& PickupSplashPrefab();

// The free-hat stand, pivot on the floor: a pedestal and the player's trigger, [0] Pedestal,
// [1] GiftBox (hidden while the preview shows), [2] Preview (FreeHead, off until the player
// arrives) / [0] Hats (the twelve hat models by hat index, turning), [1] Banner (a canvas with
// the hat's picture on a backing of the same picture; when the preview shows, it moves to the
// top of the scene, where canvases are drawn, and goes after a few seconds).
FreeHead& BuildFreeHatStand(eng::GameObject& root);
// The hat shop's pictures by hat index.
std::vector<std::string> HatPictures();

// A bar `length` long along z, centred on the root: [0] Bar (CyParts, local z scale
// length / 2) / [0] Parts, filled at creation with BarPiecePrefab() pieces 1.2 long.
CyParts& BuildBar(eng::GameObject& root, float length);
const eng::Prefab& BarPiecePrefab();

// ---------------------------------------------------------------------------------------------
// Death volumes

// A death volume: a trigger tagged "Dead", `size` wide, its top face at the root.
void BuildDeathVolume(eng::GameObject& root, glm::vec3 size);

}  // namespace content
