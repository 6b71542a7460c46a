#pragma once
// A racer's body colour and hat. The player wears the colour and hat saved by the shops (on
// the shared materials, so the shops' display model follows); a bot wears the colour dealt at
// the level start (on its own material copies) and a random hat. Also the freeze look and the
// player's outline, which thickens as it grows.
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class MeshRenderer;
class Outline;
class ParticleSystem;
}  // namespace eng

class PlayerColor : public eng::Component {
    ENG_COMPONENT(PlayerColor)
public:
    // Scene values.
    eng::Ref<eng::MeshRenderer> rend;
    eng::Ref<eng::MeshRenderer> headRend;
    eng::Ref<eng::Transform> hat;  // hat index = child index
    eng::Ref<eng::ParticleSystem> ps;

    int color = 0;
    eng::Color32 newcolors{255, 255, 255, 255};
    eng::Color32 reswitch{178, 178, 178, 255};
    std::string tagus;
    bool _isPlayer = false;
    eng::Ref<eng::Transform> _dadou;
    float _dark = 0.7f;
    std::vector<int> _allHat{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    int _hatPick = -1;
    eng::Ref<eng::Outline> _outline;

    // The palette: 0 green, 1 blue, 2 gold, 3 orange, 4 purple, 5 red, 6 pink, 7 light grey,
    // 8 dark grey; any other index is white.
    static eng::Color32 PickColor(int index);
    // The racer's trail colour: brighter for the bright colours and dark grey, darker for light
    // grey.
    static eng::Color32 TrailColor(int index, eng::Color32 body);
    static constexpr eng::Color32 kFreezeColor{150, 150, 150, 255};

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void ChangeColor();
    void ChangeColorBot(int index);
    void Freeze(bool bo);
    void ChangeHat(bool switchup);
    void ChangeHatBot();
    void UnHat();

    eng::Json Describe() const override;

private:
    void Apply(bool ownCopies);
    void SetOutline(eng::Color32 body);
    void ShowHat(int index, bool on);
    bool awake_done_ = false;
    int enable_count_ = 0;
};
