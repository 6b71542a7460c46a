#pragma once
// A key on the course: bobs and turns for as long as it is switched on.
#include "engine/core/component.h"

class KeyAnim : public eng::Component {
    ENG_COMPONENT(KeyAnim)
public:
    void OnEnable() override;
    void OnDisable() override;
    eng::Json Describe() const override;

private:
    float _baseY = 0.0f;
    bool _hasBase = false;
};
