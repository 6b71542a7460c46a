/*
 * Rolls a number on a text through a coroutine that adds a fixed step, shows the result and waits.
 * SetValue stores the new target at once and replaces the running roll, so Value() gives the
 * target even while the text is still moving. When a second text is set, the same coroutine goes
 * on to count that one.
 */
#include "game/outcome/NumberCounter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/platform/text_format.h"

void NumberCounter::Awake() {
    if (!text) text.Reset(GetComponent<eng::ui::Text>());
}

void NumberCounter::SetValue(int newValue) {
    // Two rolls writing to one text would fight. The new roll starts from the previous target, not
    // from the number on screen: 150 set halfway to 100 continues from 100.
    if (_countRoutine) StopRoutine(_countRoutine);
    const int from = _value;
    _value = newValue;
    _countRoutine = StartRoutine(CountText(from, newValue));
}

// These give 0.1 steps, so the computed step is ten times the difference and is clamped to the
// target: the next count finishes in one jump.
void NumberCounter::ChangeFps() {
    countFPS = 1;
    duration = 0.1f;
}

bool NumberCounter::Counting() const { return _countRoutine && IsRoutineRunning(_countRoutine); }

std::string NumberCounter::Format(int number) const {
    return sign + (numberFormat == "N0" ? eng::FormatGrouped(number) : std::to_string(number));
}

eng::Routine NumberCounter::CountText(int from, int newValue) {
    int current = from;
    int target = newValue;
    while (true) {
        // Pace and duration are read once per pass. At 17 a second for 1 s, 0 to 100 needs 5.88 a
        // step, rounded up to 6; the seventeenth step is clamped from 102 to 100.
        const double steps = static_cast<double>(duration) * countFPS;
        if (countFPS <= 0 || !(steps > 0.0) || !std::isfinite(steps)) {
            // No pace to count at: show the result at once.
            if (current != target && text) text->text = Format(target);
        } else {
            const double wait = 1.0 / countFPS;
            const double raw = (static_cast<double>(target) - current) / steps;
            // Never a zero step while there is a difference.
            const long long step =
                static_cast<long long>(raw > 0 ? std::ceil(raw) : std::floor(raw));
            while (current != target) {
                // The sum is made in 64 bits because a large step could overflow an int before the
                // clamp.
                const long long next = static_cast<long long>(current) + step;
                current = static_cast<int>(current < target ? std::min<long long>(next, target)
                                                            : std::max<long long>(next, target));
                if (text) text->text = Format(current);
                co_await eng::WaitSeconds{wait};
            }
        }
        if (!chestText) break;
        // The second text counts from 0 to its own target.
        text = chestText;
        chestText = nullptr;
        current = 0;
        target = value2;
        _value = value2;
    }
}

eng::Json NumberCounter::Describe() const {
    return {{"value", _value},        {"countFPS", countFPS},
            {"duration", duration},   {"sign", sign},
            {"counting", Counting()}, {"text", text ? eng::Json(text->text) : eng::Json(nullptr)}};
}
