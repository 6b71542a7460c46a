#pragma once
// A platform's slides (its children). When the level starts it shuffles them and gives each
// bot one: with three or more slides every bot has its own, with fewer they share.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/GameTags.h"

class SlidingScript;

class SlidingManager : public eng::Component {
    ENG_COMPONENT(SlidingManager)
public:
    std::vector<eng::Ref<eng::Transform>> _slider;  // the slides in play order
    std::vector<eng::Ref<SlidingScript>> _ss;       // each child's slide, in child order
    std::vector<eng::Ref<eng::Transform>> _bar;     // each child's child 0
    std::vector<std::string> _spotJump{std::string(tags::kEnnemy), std::string(tags::kEnnemy1),
                                       std::string(tags::kEnnemy2)};  // bot tags in slide order
    std::vector<std::string> _who{std::string(tags::kEnnemy), std::string(tags::kEnnemy1)};
    std::vector<std::string> _who2{std::string(tags::kEnnemy1), std::string(tags::kEnnemy)};
    std::vector<std::string> _who3{std::string(tags::kEnnemy), std::string(tags::kEnnemy1),
                                   std::string(tags::kEnnemy2)};
    std::string _tempGo;
    eng::Ref<SlidingScript> rampEnnemy, rampEnnemy1, rampEnnemy2;

    void Awake() override;
    void Start() override;

    // The entrance of the slide given to the bot tagged `tag`; null for any other tag.
    eng::Transform* WhichSlide2(const std::string& tag) const;
    void Shuffle(int a);
    void HideBars();

    eng::Json Describe() const override;
};
