#pragma once
// The finish at the end of every course, on the parent of the "Finish" trigger. It lays out the
// end bar (a row of multiplier blocks), switches between the podium and end-bar layouts once the
// hub confirms which is in force, reacts when the player or a bot reaches the line, puts the
// first three racers on the podium in their colours and, on the end bar, turns the chest's block
// into the multiplier it hands to the outcome.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"

namespace eng {
class MeshRenderer;
class TextMesh;
}  // namespace eng
class CamFollow;
class ChestGem;
class ColorManager;
class Door;
class Gate;
class WinOrDead;

class EndGame : public eng::Component {
    ENG_COMPONENT(EndGame)
public:
    static constexpr int kPodiumSteps = 13;  // 0-4 first place, 5-8 second, 9-12 third
    static constexpr float kBlockSpacing = 3.0f;
    static constexpr float kRiseHideDepth = 4000.0f;
    static constexpr float kRiseSeconds = 0.5f;
    static constexpr float kChestTurnSeconds = 0.5f;
    static constexpr float kChestPaySeconds = 1.8f;
    static constexpr int kChestScore = 100;

    // Scene references.
    eng::Ref<eng::Transform> multGroup;
    std::vector<eng::SharedMaterial> rainbow;
    eng::Ref<eng::GameObject> plat;
    eng::Ref<eng::GameObject> pod;
    std::vector<eng::Ref<eng::MeshRenderer>> podMesh;
    bool podium = true;
    eng::Ref<eng::Transform> riseUp;
    eng::Ref<ChestGem> chestGem;
    eng::Ref<eng::GameObject> slidingAll;
    eng::Ref<eng::GameObject> ps1, ps2;
    eng::Ref<Gate> multGate;
    eng::Ref<Door> door;
    eng::Ref<eng::Transform> rank1, rank2, rank3;
    eng::Ref<eng::TextMesh> rank1Name, rank2Name, rank3Name;

    // State.
    bool lose = false;
    bool _win = false;
    bool _stoprank = false;
    float _multi = 1.0f;
    glm::vec3 _initialpos{0.0f};
    eng::Color32 _outl{255, 255, 255, 255};
    bool _once2 = true;
    int heLose = 0;                 // bots that have reached the finish
    float _chestMultiplier = 0.0f;  // the multiplier the opened chest pays with; 0 until opened
    eng::Ref<WinOrDead> _wod;
    eng::Ref<CamFollow> _cm;
    eng::Ref<ColorManager> _colorManager;

    void Start() override;
    void Update() override;

    void HeWins(bool podiumLayout);
    void HeLose();
    void PlaceRank();
    void ColorPodium(eng::Color32 outM, int place);
    void Chest(eng::Transform& trans);
    void PodiumSlashFin();

    // The end-bar label of a running multiplier: "x1", "x1.2", always with a decimal point.
    static std::string BlockLabel(float multiplier);
    // The multiplier of end-bar block `index`, the value its label shows.
    static float BlockMultiplier(int index) { return static_cast<float>(index) * 0.2f + 1.0f; }
    // The outline colour the door takes from the player's colour (the two palette entries
    // whose fill is too dark or too bright for an outline are adjusted).
    static eng::Color32 OutlineColor(eng::Color32 fill, int colorIndex);

    eng::Json Describe() const override;

private:
    void LayOutEndBar();
};
