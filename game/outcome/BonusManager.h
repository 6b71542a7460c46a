#pragma once
// Floating numbers in the world ("+3" over a racer): taken from a pool, risen, faded, returned.
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"

class BonusManager : public eng::Component {
    ENG_COMPONENT(BonusManager)
public:
    static constexpr float kRise = 3.0f;  // above the given position

    const eng::Prefab* floatingText = nullptr;  // the template: a text mesh at its root
    bool test = false;                          // shows one sample over the player

    void Start() override;
    void Update() override;

    void InitBonus(const glm::vec3& pos, int howmuch, eng::Transform* root, bool nice);

    int Shown() const { return _shown; }
    eng::Json Describe() const override { return {{"test", test}, {"shown", _shown}}; }

private:
    eng::Ref<eng::GameObject> _player;
    int _shown = 0;
};
