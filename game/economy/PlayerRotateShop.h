#pragma once
// Turns the shops' display model about its vertical axis.
#include "engine/core/component.h"

class PlayerRotateShop : public eng::Component {
    ENG_COMPONENT(PlayerRotateShop)
public:
    float speed = 10.0f;  // degrees a second

    void Update() override;
};
