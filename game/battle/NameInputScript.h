#pragma once
// The player's name: read from the save on the first frame, shown on the player's banner and in
// the home screen's name field, saved when editing ends. A bubble bobs beside the field until a
// name of the player's own is set.
#include <string>

#include "engine/anim/tween_handle.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/input_field.h"

namespace eng {
class TextMesh;
}
class FaceCam;

class NameInputScript : public eng::Component {
    ENG_COMPONENT(NameInputScript)
public:
    static constexpr const char* kNameKey = "PlayerName";
    static constexpr const char* kDefaultName = "Player";
    // Characters of a name: as many as a banner and a board row show comfortably.
    static constexpr int kMaxNameLength = 14;

    eng::Ref<eng::ui::InputField> userInputField;
    eng::Ref<eng::GameObject> bubble;
    // The field's label, written here rather than by the field so that a name being typed
    // shows as typed too, markup included.
    eng::Ref<eng::ui::Text> fieldLabel;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Bound to the field's end-of-edit event.
    void SetName();

    const std::string& PlayerName() const { return _playerName; }
    // How a typed name is shown: as written, markup included.
    static std::string DisplayName(const std::string& typed);
    // The name cut to kMaxNameLength characters.
    static std::string Capped(const std::string& name);
    eng::Json Describe() const override;

private:
    void StopBubble();

    eng::Ref<FaceCam> _fc;
    std::string _playerName;
    eng::Ref<eng::TextMesh> _userName;
    eng::TweenHandle _bob;
};
