#pragma once
// One flying gem of a payout burst: each time it is switched on it pops at its start, flies
// to the gem counter, adds its share to the total and moves under the junk holder.
#include "engine/anim/ease.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_transform.h"

class Collectables;

// The anchored position at which `flier`'s centre lies on `target`'s centre, whatever their
// parents (both rectangles in canvas units).
glm::vec2 FlightTarget(const eng::ui::RectTransform& flier, const eng::ui::RectTransform& target);

class Gem : public eng::Component {
    ENG_COMPONENT(Gem)
public:
    eng::Ref<eng::ui::RectTransform> gemOb;  // the counter icon it flies to
    eng::Ease myease = eng::Ease::OutBack;
    eng::Ease myease2 = eng::Ease::InQuad;
    int howmuch = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    bool Flying() const { return _flying; }
    eng::Json Describe() const override;

private:
    void Arrive();

    glm::vec2 _startPosition{0.0f};
    glm::vec3 _scaleme{1.0f};
    float _speedrand = 0.6f;
    bool _flying = false;
    eng::Ref<Collectables> _collectables;
    eng::Ref<eng::ui::RectTransform> _rectTransform;
};
