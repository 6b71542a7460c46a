#pragma once
// The world the level is played in and the progress toward the next one. When the game scene
// is created it shows the current world's background scenery and sets sky and fog to suit it;
// every won level (outside battle mode) moves the saved world on by one and fills one step of
// the progress panel, which shows this world and a later one.
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"

namespace eng {
class GameObject;
namespace ui {
class Image;
}
}  // namespace eng

// A world's picture on the progress panel: a sprite of the game's set in the world's colour.
struct WorldPicture {
    std::string sprite;
    eng::Color32 colour{255, 255, 255, 255};
};

class EndManager : public eng::Component {
    ENG_COMPONENT(EndManager)
public:
    static constexpr float kFogStart = 65.0f;
    static constexpr float kFogEnd = 150.0f;

    // Scene references.
    std::vector<eng::Ref<eng::GameObject>> background;  // one scenery set per world
    std::vector<WorldPicture> backImg;                  // one picture per world
    eng::Ref<eng::ui::Image> map1, map2;                // this world and a later one
    eng::Ref<eng::ui::Image> fillus;                    // progress fill
    eng::Ref<eng::GameObject> fill1, fill2, fill3;      // step widgets, four children each
    std::string full;                                   // sprite of a completed step
    eng::Color32 validate{120, 230, 90, 255};
    eng::Color32 frame{255, 255, 255, 255};
    eng::Color32 fond{40, 50, 80, 255};
    eng::SharedMaterial skyboxAsia, skyboxNormal;

    // State.
    int _fill = 0;
    int _bonus = 0;
    int _donutPlayers = 0;
    int _backgroundInt = 0;
    int _level = 0;
    int _backNb = 0;
    bool _noBonus = false;
    int levels = 0;
    std::string sky;     // which sky is in force: "asia" or "normal"
    int shownLater = 0;  // the later world the panel shows

    void Awake() override;

    void DonutPlayersManager();
    void FullBackground();
    void Changesky();
    // Paints the progress panel from the saved progress (the home screen shows it on every
    // load); a panel that has shown its third step starts over.
    void ShowProgress();

    // Worlds 1, 4, 7 and 10 play under the warm sky.
    static bool WarmWorld(int world) {
        return world == 1 || world == 4 || world == 7 || world == 10;
    }
    // The later world the progress panel shows beside world `world` of `count`.
    static int LaterWorld(int world, int count, int ahead);
    // Shows `picture` in `image`.
    static void ShowPicture(eng::ui::Image& image, const WorldPicture& picture);
    // `i` wrapped into 0 .. n - 1 (0 when there is nothing to index).
    static int Wrap(int i, int n) { return n <= 0 ? 0 : ((i % n) + n) % n; }
    // One won level's step of the saved counters this panel and its two-step variant share:
    // the bonus cycle, the filled steps and the 1, 2, 3 cycle, each saved.
    static void AdvanceWinCounters(int& bonus, bool& noBonus, int& fill, int& donutPlayers);

    eng::Json Describe() const override;

private:
    void ShowWorld(int world, bool hideOthers);
    void ShowPictures();
    void SetSky(bool warm, float fogStart, float fogEnd);
    static void PaintStep(eng::GameObject* step, bool completed, const EndManager& m);
};
