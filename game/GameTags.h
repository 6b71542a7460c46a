#pragma once
// The object tags and physics layers the game tells objects apart by. Contacts compare exact
// tags, so every tag the game sets or tests is spelled once, here; scenes, reports and saved
// scenarios keep using the same strings.
#include <string_view>

namespace tags {

// Racers (their identity table is game/racers/RacerId.h).
inline constexpr std::string_view kPlayer = "Player";
inline constexpr std::string_view kEnnemy = "Ennemy";
inline constexpr std::string_view kEnnemy1 = "Ennemy1";
inline constexpr std::string_view kEnnemy2 = "Ennemy2";
inline constexpr std::string_view kEnnemy3 = "Ennemy3";

// Rings: "Circle" + a racer's tag for a racer's own ring, the rainbow ring, a landed dropped ring.
inline constexpr std::string_view kRingPrefix = "Circle";
inline constexpr std::string_view kCirclePlayer = "CirclePlayer";
inline constexpr std::string_view kCircleRainbow = "CircleRainbow";
inline constexpr std::string_view kCircleLost = "CircleLost";

// Floors and course pieces.
inline constexpr std::string_view kSol = "Sol";    // a platform's floor
inline constexpr std::string_view kSol2 = "Sol2";  // the finish floor (the player only)
inline constexpr std::string_view kStartBar = "StartBar";
inline constexpr std::string_view kOnlyBack = "OnlyBack";
inline constexpr std::string_view kZone = "Zone";
inline constexpr std::string_view kMult = "Mult";
inline constexpr std::string_view kDoor = "Door";
inline constexpr std::string_view kActivatePlat2 = "ActivatePlat2";
inline constexpr std::string_view kDead = "Dead";
inline constexpr std::string_view kTrampo = "Trampo";
inline constexpr std::string_view kJump = "Jump";
inline constexpr std::string_view kRamp = "Ramp";
inline constexpr std::string_view kToboggan = "toboggan";
inline constexpr std::string_view kFinish = "Finish";
inline constexpr std::string_view kElevator = "Elevator";
inline constexpr std::string_view kSlider = "Slider";
inline constexpr std::string_view kKey = "Key";
inline constexpr std::string_view kGem = "Gem";
inline constexpr std::string_view kDeleter = "Deleter";  // makes falling pieces fall

// Everything else.
inline constexpr std::string_view kMainCamera = "MainCamera";
inline constexpr std::string_view kCam = "Cam";  // a body shown outside the race (shops)
inline constexpr std::string_view kUntagged = "Untagged";

}  // namespace tags

namespace layers {

// Layer numbers and their names. The racer tests two of them by number: a contact on
// kStopTween stops its tweens, and a bot on kHitBack that leaves a floor starts the void-fall
// check; the others it looks up by name.
inline constexpr int kRacer = 8;
inline constexpr int kStopTween = 22;
inline constexpr int kHitBack = 23;
inline constexpr int kGoBackToPlat = 24;
inline constexpr int kSlide = 25;
inline constexpr int kLostRing = 26;

inline constexpr std::string_view kRacerName = "Racer";
inline constexpr std::string_view kStopTweenName = "StopTween";
inline constexpr std::string_view kHitBackName = "HitBack";
inline constexpr std::string_view kGoBackToPlatName = "GoBackToPlat";
inline constexpr std::string_view kSlideName = "Slide";
inline constexpr std::string_view kLostRingName = "LostRing";

}  // namespace layers
