/*
 * Enabling resets the coin and plays a pop sequence whose last callback sets `_goTo`, handing the
 * motion from the tweens to FixedUpdate. Each fixed step then moves the coin towards the counter
 * and shrinks it, until Arrive adds its value and stops everything. Disabling also kills the
 * tweens, so the same coin can be enabled again.
 */
#include "game/economy/CoinScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/haptics.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

int CounterValue(const std::string& text) {
    // The first whole number in the text, with its sign; none counts as 0, and a number past
    // the int range is held at its end.
    const auto digit =
        std::find_if(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    if (digit == text.end()) return 0;
    // The sign counts only right before the digit: "-5" gives -5, "- 5" gives 5.
    const bool negative = digit != text.begin() && *(digit - 1) == '-';
    long long value = 0;
    const char* first = text.data() + (digit - text.begin());
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    (void)end;
    // from_chars leaves the value at 0 on overflow, so it is set here; the maximum can also be
    // negated without overflowing.
    if (ec == std::errc::result_out_of_range) value = std::numeric_limits<long long>::max();
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// Taken once, so every enabling restarts from here and not from where the last flight ended.
void CoinScript::Awake() { _start = transform().Position(); }

void CoinScript::OnEnable() {
    auto& tweens = eng::Tweens(engine());
    tweens.KillTweensOf(transform());
    transform().SetPosition(_start);
    transform().SetLocalScale(glm::vec3(0.0f));
    _goTo = false;
    _rand = random().Range(0.0f, 0.6f);
    _randRotate = random().Range(1.2f, 1.7f);

    eng::Ref<CoinScript> self(this);
    auto seq = tweens.CreateSequence();
    seq.SetTarget(transform())
        .AppendInterval(_rand)
        .AppendCallback([] { eng::Haptics::Medium(); })
        .Append(tweens.Scale(transform(), 2.0f, 0.3f))
        .Append(tweens.Scale(transform(), 0.7f, 0.4f).SetEase(easeMan))
        .Append(tweens.Scale(transform(), 1.0f, 0.35f))
        .AppendCallback([self] {
            if (self) self->_goTo = true;
        });
    // Kept outside the sequence, so the spin carries on through the flight.
    tweens.RotateBy(transform(), {360, 360, 0}, _randRotate)
        .SetEase(eng::Ease::Linear)
        .SetLoops(-1, eng::LoopType::Restart);
}

void CoinScript::OnDisable() {
    eng::Tweens(engine()).KillTweensOf(transform());
    _goTo = false;
}

glm::vec3 CoinScript::TargetPoint() const {
    const eng::Camera* cam = eng::Camera::Main(engine());
    // With no way to find the counter, the coin's own position is the goal, so FixedUpdate arrives
    // on its first step.
    if (!cam || !target) return transform().Position();
    const auto* rect = target->gameObject().GetComponent<eng::ui::RectTransform>();
    if (!rect) return transform().Position();
    const glm::vec2 screen = rect->ScreenCenter();
    return cam->ScreenToWorldPoint({screen.x, screen.y, 5.0f});
}

void CoinScript::FixedUpdate() {
    if (!_goTo) return;
    const float dt = time().FixedDeltaTime();
    const glm::vec3 to = TargetPoint();
    const glm::vec3 from = transform().Position();
    const glm::vec3 d = to - from;
    const float dist = glm::length(d);
    const float step = speed * dt;
    // Landing exactly on the goal within one step prevents overshooting and a division by zero
    // distance.
    transform().SetPosition(dist <= step || dist <= 0.0f ? to : from + d / dist * step);
    // At speed 10 and a step of 0.02 s the scale loses 5 percent per step; the cap keeps it from
    // going negative.
    const float shrink = std::min(1.0f, speed * 0.25f * dt);
    transform().SetLocalScale(transform().LocalScale() * (1.0f - shrink));
    if (glm::length(to - transform().Position()) < 0.1f) Arrive();
}

void CoinScript::Arrive() {
    // The text itself holds the running total, so "100" becomes "150" and the next coin builds on
    // that.
    if (target) target->text = std::to_string(CounterValue(target->text) + kValue);
    transform().SetLocalScale(glm::vec3(0.0f));
    _goTo = false;
    eng::Tweens(engine()).KillTweensOf(transform());
    eng::Haptics::Medium();
}

eng::Json CoinScript::Describe() const { return {{"flying", _goTo}}; }
