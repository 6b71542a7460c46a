#pragma once
// The loading scene's controller: once the SDK reports that its start-up chain has run
// (KFTrackingAutorization.OnInitialized) it shows the banner and enters the game scene.
#include "engine/core/component.h"

class ControlLoading : public eng::Component {
    ENG_COMPONENT(ControlLoading)
public:
    static constexpr const char* kLastSceneKey = "_last_scene_";
    static constexpr int kGameScene = 1;

    void Awake() override;
    void OnDestroy() override;

    void GoToGame();

    bool Entered() const { return _entered; }
    eng::Json Describe() const override;

private:
    bool _entered = false;
};
