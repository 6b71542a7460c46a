#pragma once
// A count-up text: setting Value rolls the shown number from the last value to the new one in
// about `duration` seconds, `countFPS` steps a second; a second text can count up afterwards.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

class NumberCounter : public eng::Component {
    ENG_COMPONENT(NumberCounter)
public:
    eng::Ref<eng::ui::Text> text;
    eng::Ref<eng::ui::Text> chestText;
    int value2 = 0;
    int countFPS = 17;
    float duration = 1.0f;
    std::string numberFormat = "N0";
    std::string sign = "x ";

    void Awake() override;

    int Value() const { return _value; }
    void SetValue(int newValue);
    void ChangeFps();
    bool Counting() const;

    // `sign` then the number in `numberFormat` ("N0": grouped thousands).
    std::string Format(int number) const;

    eng::Json Describe() const override;

private:
    eng::Routine CountText(int from, int newValue);

    int _value = 0;
    eng::RoutineHandle _countRoutine;
};
