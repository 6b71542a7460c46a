#pragma once
// A racer's name banner. Stands in until the banners are built: it only remembers whether the
// name is shown.
#include "engine/core/component.h"

class FaceCam : public eng::Component {
    ENG_COMPONENT(FaceCam)
public:
    bool nameShown = true;
    void ShowName() { nameShown = true; }
    void HideName() { nameShown = false; }
    eng::Json Describe() const override { return {{"nameShown", nameShown}}; }
};
