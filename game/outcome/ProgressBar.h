#pragma once
// The in-race progress bar: its fill follows the player from the start line to the running
// course's finish, with this level's number and the next one at either end.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class ProgressBar : public eng::Component {
    ENG_COMPONENT(ProgressBar)
public:
    eng::Ref<eng::GameObject> finishGo;  // the course's "Finish", found once the level starts
    eng::Ref<eng::ui::Text> lvl;
    eng::Ref<eng::ui::Text> lvlNext;

    void Start() override;
    void FixedUpdate() override;

    float Fill() const;
    float MaxDistance() const { return _maxDistance; }

    eng::Json Describe() const override;

private:
    eng::Ref<eng::ui::Image> _image;
    float _maxDistance = 0.0f;
    int _level = 0;
    bool _starting = false;  // the finish's distance is taken
    bool _once = false;      // the fill has reached its end
};
