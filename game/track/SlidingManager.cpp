/*
 * Pairs bots with slides by position: the tag at index k of _spotJump gets the slide at index k of
 * _slider. Awake fills the lists from the children and has to run before Start, which shuffles
 * _slider or, with one or two slides, pads it to four entries. Shuffle reorders the tags instead,
 * and WhichSlide2 reads both lists to find a bot's entrance.
 */
#include "game/track/SlidingManager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "game/track/SlidingScript.h"

void SlidingManager::Awake() {
    rampEnnemy = rampEnnemy1 = rampEnnemy2 = nullptr;
    _slider.clear();
    _ss.clear();
    _bar.clear();
    for (eng::Transform* child : transform().Children()) {
        _slider.emplace_back(child);
        _ss.emplace_back(child->gameObject().GetComponent<SlidingScript>());
        _bar.emplace_back(child->Child(0));
    }
}

void SlidingManager::Start() {
    const int n = static_cast<int>(_slider.size());
    // Each step draws from position i onward, so slots already settled are not moved again. Only
    // _slider is mixed; _ss and _bar keep child order, so one index can mean different slides in
    // them.
    for (int i = 0; i < n; ++i) {
        std::swap(_slider[static_cast<std::size_t>(i)],
                  _slider[static_cast<std::size_t>(random().Range(i, n))]);
    }
    if (n < 3) _who = _who2;
    if (n > 3) _who = _who3;
    // Fewer than three slides: the bots share, in a fixed order.
    if (n == 2) {
        // Rebuilt from the children, so the shuffle above has no effect here. With the default tag
        // order, index 0 gets first while indexes 1 and 2 both get second.
        const eng::Ref<eng::Transform> first(transform().Child(0));
        const eng::Ref<eng::Transform> second(transform().Child(1));
        _slider = {first, second, second, second};
    } else if (n == 1) {
        const eng::Ref<eng::Transform> only(transform().Child(0));
        _slider = {only, only, only, only};
    }
}

eng::Transform* SlidingManager::WhichSlide2(const std::string& tag) const {
    const auto it = std::find(_spotJump.begin(), _spotJump.end(), tag);
    if (it == _spotJump.end()) return nullptr;
    const auto k = static_cast<std::size_t>(it - _spotJump.begin());
    if (k >= _slider.size() || !_slider[k]) return nullptr;  // a manager with no slides
    auto* slide = _slider[k]->gameObject().GetComponent<SlidingScript>();
    return slide && slide->jumper ? &slide->jumper->transform() : nullptr;
}

void SlidingManager::Shuffle(int a) {
    // Below 4 the tags restart from _who, whose length then sets n; from 4 upward the current
    // order is mixed further.
    if (a < 4) _spotJump = _who;
    const int n = static_cast<int>(_spotJump.size());
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(random().Range(0, n));
        _tempGo = _spotJump[static_cast<std::size_t>(i)];
        _spotJump[static_cast<std::size_t>(i)] = _spotJump[k];
        _spotJump[k] = _tempGo;
    }
}

void SlidingManager::HideBars() {
    for (const auto& bar : _bar) {
        if (bar) bar->gameObject().SetActive(false);
    }
}

eng::Json SlidingManager::Describe() const {
    eng::Json order = eng::Json::array();
    for (const auto& s : _slider)
        order.push_back(s ? eng::Json(s->gameObject().name()) : eng::Json(nullptr));
    return {{"_slider", order}, {"_spotJump", _spotJump}, {"_who", _who}};
}
