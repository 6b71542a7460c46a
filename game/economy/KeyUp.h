#pragma once
// The flying key: when its parent (the store's key display) is switched on by a key pickup,
// the icon pops and flies into the next empty slot of the key panel, adds the key and
// switches its parent off again.
#include "engine/anim/ease.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_transform.h"

class Collectables;

class KeyUp : public eng::Component {
    ENG_COMPONENT(KeyUp)
public:
    static constexpr float kPop = 0.7f;
    static constexpr float kMove = 0.8f;

    eng::Ref<eng::ui::RectTransform> gemOb;  // the key panel slot it flies to
    eng::Ease myease = eng::Ease::OutBack;
    eng::Ease myease2 = eng::Ease::InQuad;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The key panel slot for `keys` held: the next empty one, the last when all are full.
    static int SlotFor(int keys);
    int Slot() const { return _slot; }
    eng::Json Describe() const override;

private:
    void Arrive();

    glm::vec2 _startPosition{0.0f};
    glm::vec3 _scaleme{1.0f};
    int _slot = -1;  // chosen the first time it flies
    bool _flying = false;
    eng::Ref<Collectables> _collectables;
    eng::Ref<eng::ui::RectTransform> _rectTransform;
};
