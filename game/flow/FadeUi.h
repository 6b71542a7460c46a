#pragma once
// The menu fade: a smaller group that covers while the home screen swaps to a shop panel (or
// back), then uncovers; on the way out it may start the level.
#include <utility>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/canvas_group.h"

class GameManager;
class ShopSkybox;

class FadeUi : public eng::Component {
    ENG_COMPONENT(FadeUi)
public:
    static constexpr float kCovered = 1.2f;
    static constexpr float kSpeed = 7.5f;

    eng::Ref<eng::GameObject> keys;   // the home screen's key counter
    eng::Ref<ShopSkybox> skopskybox;  // the shops' sky switcher
    bool startGame = false;
    eng::Ref<GameManager> gm;

    void OnEnable() override;
    void Update() override;

    void AssignNext(eng::Ref<eng::GameObject> go) {
        _next = std::move(go);
        _open = true;
    }
    void AssignPrev(bool bo) { _open = bo; }
    void Letsgo(bool bo) { startGame = bo; }

    bool Activate() const { return _activate; }
    bool Open() const { return _open; }
    float T() const { return _t; }

    eng::Json Describe() const override;

private:
    void EnterSky();

    float _speed = kSpeed;
    bool _activate = false;
    bool _open = false;
    eng::Ref<eng::GameObject> _next;
    float _t = 0.0f;
    eng::Ref<eng::ui::CanvasGroup> _cg;
};
