#pragma once
// The loading scene's stand-in: until the SDK's start-up chain runs there, the game scene is
// entered directly on the first frame.
#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace content {

class EnterGameScene : public eng::Component {
    ENG_COMPONENT(EnterGameScene)
public:
    void Start() override { engine().LoadScene(1); }
};

}  // namespace content
