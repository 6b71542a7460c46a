#include "game/battle/NameInputScript.h"

#include "engine/anim/tween_system.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/prefs.h"
#include "engine/render/rich_text.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/FaceCam.h"

namespace {

// The bob runs between -134 and -129, one second each way.
constexpr float kBubbleY = -134.0f;
constexpr float kBubbleRise = 5.0f;
constexpr float kBubbleSeconds = 1.0f;

// A name is shown as written: markup in it is text.
std::string Literal(const std::string& name) { return eng::EscapeRichText(name); }

}  // namespace

std::string NameInputScript::DisplayName(const std::string& typed) { return Literal(typed); }

std::string NameInputScript::Capped(const std::string& name) {
    // Cut between whole UTF-8 characters, never inside one.
    std::size_t i = 0;
    for (int count = 0; i < name.size(); ++count) {
        if (count == kMaxNameLength) return name.substr(0, i);
        ++i;
        while (i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) ++i;
    }
    return name;
}

void NameInputScript::Awake() {
    _fc.Reset(GetComponent<FaceCam>());
    _userName.Reset(GetComponent<eng::TextMesh>());
}

void NameInputScript::Start() {
    // Bound for as long as this banner lives; a field that outlives it calls nothing.
    if (userInputField) {
        userInputField->onEndEdit.AddListener(
            *this, [self = eng::Ref<NameInputScript>(this)](const std::string&) {
                if (self) self->SetName();
            });
    }
    // A saved name longer than a banner takes is shown cut; the save keeps it whole.
    _playerName = Capped(eng::Prefs::HasKey(kNameKey) ? eng::Prefs::GetString(kNameKey)
                                                      : std::string(kDefaultName));
    if (_playerName == kDefaultName && bubble) {
        // Invites a first name: bobs until the player sets one.
        auto& tweens = eng::Tweens(engine());
        if (auto* rect = bubble->GetComponent<eng::ui::RectTransform>()) {
            rect->anchoredPosition.y = kBubbleY;
            eng::Ref<eng::ui::RectTransform> r(rect);
            _bob = tweens.TweenFloat(
                *rect, [r] { return r ? r->anchoredPosition.y : kBubbleY; },
                [r](float y) {
                    if (r) r->anchoredPosition.y = y;
                },
                kBubbleY + kBubbleRise, kBubbleSeconds);
        } else {
            eng::Transform& t = bubble->transform();
            glm::vec3 p = t.LocalPosition();
            p.y = kBubbleY;
            t.SetLocalPosition(p);
            _bob = tweens.LocalMove(t, eng::Axis::Y, kBubbleY + kBubbleRise, kBubbleSeconds);
        }
        _bob.SetEase(eng::Ease::InOutSine).SetLoops(-1, eng::LoopType::Yoyo);
    }
    const std::string shown = Literal(_playerName);
    if (_userName) _userName->text = shown;
    if (userInputField) userInputField->SetText(_playerName);
    if (_fc) _fc->ChangeName(shown);
}

void NameInputScript::LateUpdate() {
    if (fieldLabel && userInputField) fieldLabel->text = Literal(Capped(userInputField->text()));
}

void NameInputScript::OnDestroy() { StopBubble(); }

void NameInputScript::SetName() {
    // An empty name is accepted and kept as typed.
    _playerName = Capped(userInputField ? userInputField->text() : std::string());
    const std::string shown = Literal(_playerName);
    if (_userName) _userName->text = shown;
    eng::Prefs::SetString(kNameKey, _playerName);
    if (_fc) _fc->ChangeName(shown);
    if (_playerName != kDefaultName) StopBubble();
}

void NameInputScript::StopBubble() { _bob.Kill(); }

eng::Json NameInputScript::Describe() const {
    return {{"_playerName", _playerName},
            {"banner", _userName ? eng::Json(_userName->text) : eng::Json(nullptr)},
            {"bubbleMoving", _bob.IsActive()}};
}
