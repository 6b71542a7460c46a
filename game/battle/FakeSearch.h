#pragma once
// The round screen before a match's second and third races: it shows the round number, and a
// tap runs a short pretend search before the race starts.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"

class GameManager;

class FakeSearch : public eng::Component {
    ENG_COMPONENT(FakeSearch)
public:
    // Scene references.
    eng::Ref<eng::GameObject> ready;
    eng::Ref<eng::GameObject> tapstart;
    eng::Ref<eng::GameObject> reward;
    eng::Ref<eng::GameObject> btn;
    eng::Ref<eng::GameObject> refresh;
    eng::Ref<eng::Transform> refreshTrans;
    eng::Ref<eng::GameObject> wait;
    eng::Ref<eng::ui::Text> roundtxt;
    eng::Ref<eng::ui::Text> roundtxtsub;
    eng::Ref<GameManager> gm;

    void Awake() override;
    void StartFake();

    int Round() const { return _round; }
    float WaitTime() const { return _time; }
    eng::Json Describe() const override { return {{"_round", _round}, {"_time", _time}}; }

private:
    void ShowChildren();
    eng::Routine WaitThenStart();

    int _round = 0;
    float _time = 0.0f;
    bool _started = false;
};
