#pragma once
// A coin that pops up, spins and flies to a counter text in the interface, adding 50 to it.
#include "engine/anim/ease.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

class CoinScript : public eng::Component {
    ENG_COMPONENT(CoinScript)
public:
    static constexpr int kValue = 50;

    eng::Ref<eng::ui::Text> target;
    float speed = 10.0f;
    float speed2 = 0.0f;
    eng::Ease easeMan = eng::Ease::OutBack;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

    bool Flying() const { return _goTo; }
    eng::Json Describe() const override;

private:
    glm::vec3 TargetPoint() const;
    void Arrive();

    bool _goTo = false;
    float _rand = 0.0f;
    float _randRotate = 1.5f;
    glm::vec3 _start{0.0f};
};

// The integer a counter text shows; text that holds no number counts as 0.
int CounterValue(const std::string& text);
