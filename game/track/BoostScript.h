#pragma once
// A pad on a platform that the player steps on to earn a reward by watching a rewarded ad. A
// speed pad ("Speed UP") makes the player faster for a while; a freeze pad ("Freeze Him!",
// "Freeze Them!") freezes the bots standing on its platform, then turns into a number gate. A
// freeze pad is raised and usable only while a bot is on its platform. Bots never use pads.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace eng {
class BoxCollider;
class Prefab;
class TextMesh;
}  // namespace eng
class BotScript;
class FaceCam;
class PlayerJoystickController;
class SlidingScript;

class BoostScript : public eng::Component {
    ENG_COMPONENT(BoostScript)
public:
    // Pad kinds (`power`); 0 draws one of the three at creation.
    static constexpr int kRandom = 0;
    static constexpr int kFreeze = 1;
    static constexpr int kNone = 2;
    static constexpr int kSpeed = 3;

    static constexpr float kSinkDepth = 0.277f;
    static constexpr float kMoveSeconds = 0.2f;
    static constexpr float kSpeedBoost = 3.0f;
    static constexpr float kSpeedSeconds = 8.5f;
    static constexpr float kFreezeSeconds = 8.0f;
    static constexpr float kDoorSeconds = 4.0f;
    static constexpr float kGateRaise = 0.075f;
    static constexpr std::string_view kSpeedSign = "Speed UP";
    static constexpr std::string_view kFreezeOneSign = "Freeze Him!";
    static constexpr std::string_view kFreezeManySign = "Freeze Them!";

    // Scene values.
    int power = kRandom;
    eng::Ref<eng::Transform> button;  // the pad top; its parent is the whole pad
    eng::Ref<eng::Transform> border, panel;
    eng::Ref<eng::TextMesh> tmpro;
    const eng::Prefab* gateRegularos = nullptr;  // the number gate that replaces a freeze pad

    // The bots on the pad's platform, kept by their racer components.
    std::vector<eng::Ref<BotScript>> botScr;
    std::vector<eng::Ref<SlidingScript>> _slidingScr;
    eng::Ref<eng::BoxCollider> _box;
    bool _over = false;  // the player has stepped on; the freeze look no longer follows the bots
    eng::Ref<FaceCam> _fc;
    eng::Ref<PlayerJoystickController> _pjs;
    glm::vec3 _startpos{0.0f};

    // Set up at creation, before the first physics step, so the first bot to land finds the
    // pad's kind settled.
    void Awake() override;
    void OnTriggerEnter(eng::Collider& other) override;

    void AddBot(BotScript* bot);
    void RemoveBot(BotScript* bot);
    void AddSlide(SlidingScript* ss);
    void BlockDoors();
    void UnBlockDoors();

    // The freeze look: sunk and off without bots, raised with its sign while bots are there.
    void CheckFreeze();
    // The rewards.
    void FreezeTouched();
    void SpeedUp();
    // Ends the pad's effect after `time` seconds.
    eng::Routine StopBoost(float time);

    bool IsFreeze() const { return power == kFreeze; }
    bool IsSpeed() const { return power == kSpeed; }

    eng::Json Describe() const override;

private:
    void MoveTop(float y);
    void SinkAndClose();
    void SetTrigger(bool on);
    void SetShown(eng::Transform* part, bool shown);
    void PruneBots();
};
