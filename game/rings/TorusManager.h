#pragma once
// A platform's ring group: deals its rings to the racers in equal shares when the race reaches
// the platform, and keeps the shares of the rings that are away so that a returning ring takes
// the colour of a racer whose ring is missing.
#include <array>

#include "engine/core/component.h"

class TorusManager : public eng::Component {
    ENG_COMPONENT(TorusManager)
public:
    int chooseone = 4;   // racer numbers 0 .. chooseone - 1 take part
    bool plat1 = false;  // on the start platform: dealt and shown when the race starts

    std::array<int, 5> _nb{};
    int _allnb = 0;
    bool _once = false;

    void Start() override;
    void Update() override;

    void SpawnThemAll();
    int WhatColorNow();
    void NumberManager(int i, bool add);
    void Deselect();
    void Reselect();

    eng::Json Describe() const override;

private:
    bool AnyShareLeft() const;
};
