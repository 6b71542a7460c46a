#pragma once
// The start-up chain waits at the tracking prompt for the consent area's answer. Until that
// area exists in the loading scene, this closes the chain there: it reports the SDK ready
// without recording any answer, so a consent dialog added later still asks on its first run.
#include "engine/core/component.h"

namespace content {

class ConsentStandIn : public eng::Component {
    ENG_COMPONENT(ConsentStandIn)
public:
    void Awake() override;
    void OnDestroy() override;

    void OnTrackingPrompt();

    int Prompts() const { return _prompts; }
    eng::Json Describe() const override { return {{"prompts", _prompts}}; }

private:
    int _prompts = 0;
};

}  // namespace content
