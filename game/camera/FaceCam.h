#pragma once
// A racer's name banner: a separate object that floats above its racer (higher as the racer
// grows), keeps its text parallel to the screen, shows the racer's name (behind a speed icon,
// in yellow, while a speed pad acts) and, on the player's banner, a "full" label once the
// player has reached the largest size.
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class TextMesh;
}  // namespace eng

class FaceCam : public eng::Component {
    ENG_COMPONENT(FaceCam)
public:
    static constexpr std::string_view kSpeedIcon = "<sprite=12>";
    static constexpr eng::Color32 kSpeedColor{255, 242, 32, 255};
    static constexpr eng::Color32 kNameColor{255, 255, 255, 255};
    static constexpr float kStartedFontSizeMax = 3.5f;

    // Scene values.
    eng::Ref<eng::Transform> player;  // the racer's root
    glm::vec3 offset{0.0f};
    eng::Ref<eng::TextMesh> full;  // the player's full-size label

    float y = 0.0f;  // current height above the racer: offset.y + the racer's scale
    std::string name1;
    std::string speedname;
    eng::Ref<eng::TextMesh> _tmpro;
    float _maxsizus = 0.0f;
    eng::Color32 _mycol{255, 255, 255, 255};
    std::int32_t _whichone = 0;  // 0 player (and any other tag), 1..4 "Ennemy" .. "Ennemy3"
    bool _isPlayer = false;
    bool _once = false;   // the full label's colour is computed
    bool _once2 = false;  // the start-of-level set-up ran
    bool _sliding = false;
    bool _running = true;
    bool _speeding = false;

    // After the follow camera, so banners face where the camera ends up this frame.
    static constexpr int kOrder = 100;
    int ExecutionOrder() const override { return kOrder; }

    void Awake() override;
    void LateUpdate() override;

    void ShowName();
    void HideName();
    void Speed();
    void Slow();
    void ChangeName(const std::string& name);
    const std::string& GetName() const { return name1; }
    void Finished() { _running = false; }

    // The racer number a tag stands for (0 for "Player" and any tag that is not a bot's).
    static std::int32_t WhichOne(std::string_view tag);
    // The main camera's transform, or null when there is none.
    static eng::Transform* MainCamera(const eng::Engine& engine);
    // Turns `self` so that its face is parallel to the screen of `camera`, upright on it.
    static void FaceCamera(eng::Transform& self, const eng::Transform& camera);

    eng::Json Describe() const override;

private:
    void SetText(const std::string& text, eng::Color32 color);
    void ShowFull(bool on);

    eng::Ref<eng::Transform> _cam;
};
