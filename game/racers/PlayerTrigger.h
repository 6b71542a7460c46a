#pragma once
// The player's gem trigger: a course gem touched adds 3 gems for the race at once, bursts and
// shrinks away.
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"

class Collectables;

class PlayerTrigger : public eng::Component {
    ENG_COMPONENT(PlayerTrigger)
public:
    const eng::Prefab* debrisGem = nullptr;
    eng::Ref<Collectables> _collectables;

    void Start() override;
    void OnTriggerEnter(eng::Collider& other) override;
};
