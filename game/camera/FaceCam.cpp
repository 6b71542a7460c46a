/*
 * Runs a per-frame pass over a racer's label: LateUpdate decides whether the text and the "full"
 * label may show, places the label from the racer's position and scale, then copies the camera's
 * orientation. The public calls write the text at once and leave flags behind, and LateUpdate
 * enforces the lasting states on top of them. Awake takes the label's initial text as the name, so
 * `name1` and `speedname` are ready before a call needs them.
 */
#include "game/camera/FaceCam.h"

#include "engine/core/engine.h"
#include "engine/render/text_mesh.h"
#include "game/flow/GameManager.h"
#include "game/racers/RacerId.h"

void FaceCam::Awake() {
    _once = _once2 = _sliding = _speeding = _isPlayer = false;
    _running = true;
    _maxsizus = GameManager::FullSizeMate;
    y = offset.y;
    _tmpro.Reset(GetComponent<eng::TextMesh>());
    name1 = _tmpro ? _tmpro->text : std::string();
    speedname = std::string(kSpeedIcon) + name1;
    // A banner with no racer passes an empty tag, which maps to 0 just as the player's does.
    _whichone =
        WhichOne(player ? std::string_view(player->gameObject().tag()) : std::string_view());
    _isPlayer = _whichone == 0;
    _mycol = kNameColor;
}

void FaceCam::LateUpdate() {
    if (!GameManager::Start) {
        // Bots are named when the level starts (or by the battle); until then they show nothing.
        if (!_isPlayer && _tmpro) _tmpro->text.clear();
    } else if (!_once2) {
        _once2 = true;
        if (_tmpro) _tmpro->fontSizeMax = kStartedFontSizeMax;
    }

    const float scale = player ? player->LocalScale().x : 0.0f;
    // Cleared on every sliding frame, because Speed and Slow write the text without looking at
    // `_sliding`.
    if (_sliding) {
        if (_tmpro) _tmpro->text.clear();
        ShowFull(false);
    } else if (player && scale >= _maxsizus && _running && _isPlayer) {
        if (!_once) {
            _once = true;
            // The player's own colour, brightened so the label stands out against the body.
            glm::vec4 c = GameManager::MypColor.ToFloat() * 1.5f;
            // The factor of 1.5 scaled the alpha too, so it is put back to opaque.
            c.a = 1.0f;
            _mycol = eng::Color32::FromFloat(c);
        }
        if (full) full->color = _mycol.ToFloat();
        ShowFull(true);
    }

    if (player) {
        // With offset.y at 1 and a scale of 2, the label floats 3 above the racer's root.
        y = offset.y + scale;
        transform().SetPosition(player->Position() + glm::vec3(offset.x, y, offset.z));
    }
    // The lookup is repeated each frame for as long as no camera is held.
    if (!_cam) _cam.Reset(MainCamera(engine()));
    if (_cam) FaceCamera(transform(), *_cam);
}

void FaceCam::ShowName() {
    _sliding = false;
    // An unnamed racer keeps whatever text is there, though its slide has still ended.
    if (name1.empty()) return;
    if (_speeding) {
        SetText(speedname, kSpeedColor);
    } else {
        SetText(name1, kNameColor);
    }
}

void FaceCam::HideName() {
    _sliding = true;
    if (_tmpro) _tmpro->text.clear();
    ShowFull(false);
}

void FaceCam::Speed() {
    SetText(speedname, kSpeedColor);
    // Remembered so that ShowName brings back the icon version when a slide ends during the boost.
    _speeding = true;
}

void FaceCam::Slow() {
    SetText(name1, kNameColor);
    _speeding = false;
}

void FaceCam::ChangeName(const std::string& name) {
    name1 = name;
    speedname = std::string(kSpeedIcon) + name;
    if (_tmpro) _tmpro->text = name1;
}

std::int32_t FaceCam::WhichOne(std::string_view tag) { return racers::NumberOf(tag, 0); }

eng::Transform* FaceCam::MainCamera(const eng::Engine& engine) {
    eng::GameObject* camera = engine.FindWithTag(tags::kMainCamera);
    return camera ? &camera->transform() : nullptr;
}

void FaceCam::FaceCamera(eng::Transform& self, const eng::Transform& camera) {
    // Aims along the camera's view direction, not at its position, so labels at the screen's edges
    // are not tilted.
    self.LookAt(self.Position() + camera.Forward(), camera.Up());
}

void FaceCam::SetText(const std::string& text, eng::Color32 color) {
    if (!_tmpro) return;
    _tmpro->text = text;
    _tmpro->color = color.ToFloat();
}

void FaceCam::ShowFull(bool on) {
    if (full) full->gameObject().SetActive(on);
}

eng::Json FaceCam::Describe() const {
    return {{"player", player ? eng::Json(player->gameObject().name()) : eng::Json(nullptr)},
            {"name1", name1},
            {"speedname", speedname},
            {"text", _tmpro ? eng::Json(_tmpro->text) : eng::Json(nullptr)},
            {"y", y},
            {"_whichone", _whichone},
            {"_isPlayer", _isPlayer},
            {"_sliding", _sliding},
            {"_running", _running},
            {"_speeding", _speeding},
            {"fullShown", full ? full->gameObject().ActiveSelf() : false},
            {"_mycol", eng::ToJson(_mycol)}};
}
