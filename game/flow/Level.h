#pragma once
// The level counter: the player's level number, shown on the home screen and advanced after a
// finished level.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

class Level : public eng::Component {
    ENG_COMPONENT(Level)
public:
    int level = 1;
    eng::Ref<eng::ui::Text> tmPro2;
    bool _newMember = false;

    void Awake() override;
    void Start() override;
    void IncrementLevel(int incrementBy);
    void DisplayLevel(int number);

    eng::Json Describe() const override;
};
