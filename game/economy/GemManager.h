#pragma once
// The payout burst: a pooled template whose 20 children are flying gems. SplashGem hands each
// gem its share (howmuch / 20) and lets them fly to the gem counter; once every gem has
// arrived the remainder is paid, the total is saved, and the burst either ends the level
// (fade and reload), switches the panels it was given, or closes the offline popup.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

class Collectables;
class Gem;
class Offline;
class WinOrDead;

class GemManager : public eng::Component {
    ENG_COMPONENT(GemManager)
public:
    static constexpr int kGems = 20;
    static constexpr float kReloadDelay = 1.0f;

    int howmuch = 0;
    int part = 0;
    float result = 0.0f;
    bool finish = false;
    eng::Ref<eng::GameObject> prevGo;
    eng::Ref<eng::GameObject> nextgo;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void SplashGem();
    bool Over() const { return _over; }
    // The level-ending reload is waiting (its 1 s, or the outcome's saving of the level).
    bool ReloadWaiting() const { return _reloadWaiting; }

    eng::Json Describe() const override;

private:
    eng::Routine ReloadAfterLastGem();
    eng::Routine ReloadWhenLevelSaved(float delay);
    eng::Until ReloadWhenLevelSavedWait() const;
    void ReloadLevel();

    std::vector<eng::Ref<Gem>> _gems;  // the flying gems, its children at creation

    eng::Ref<Collectables> _collectables;
    eng::Ref<WinOrDead> _winOrDead;
    eng::Ref<Offline> _offline;
    bool _over = true;
    bool _endLevel = false;
    bool _levelStart = false;
    bool _reloadWaiting = false;
};
