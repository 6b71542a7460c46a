#pragma once
// The settings menu on the home screen. Its first child is the main button: a press opens the
// menu (its panel grows from height `lown` to `high` and the button's icon turns) or closes it
// again (the panel shrinks back and is hidden). The panel holds the menu's entries and the
// settings switches. While the menu is open a backdrop covers the screen behind it: a press
// there closes the menu instead of reaching what lies under it.
#include <vector>

#include "engine/anim/ease.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

class SettingsMenuItem;

class SettingsMenu : public eng::Component {
    ENG_COMPONENT(SettingsMenu)
public:
    float lown = 0.0f;    // the panel's height while closed
    float high = 360.0f;  // while open
    float expandDuration = 0.25f;
    float collapseDuration = 0.25f;
    eng::Ease expandEase = eng::Ease::OutBack;
    eng::Ease collapseEase = eng::Ease::InBack;
    float iconAngle = 90.0f;  // degrees the main button's icon turns while the menu is open

    eng::Ref<eng::ui::RectTransform> panel;  // grows and shrinks; the menu's own rect if unset
    eng::Ref<eng::GameObject> backdrop;      // shown while open; a press on it closes the menu

    void Awake() override;
    // Closed at once on the first frame, after every switch in the panel has read its setting.
    void Start() override;

    void ToggleMenu();
    void Expand();
    void Collapse();
    void OnItemClick(int index);

    bool IsExpanded() const { return _isExpanded; }
    float Height() const;
    const std::vector<eng::Ref<SettingsMenuItem>>& Items() const { return _items; }
    eng::Json Describe() const override;

private:
    void Animate(float height, float duration, eng::Ease ease, float angle);
    void SetHeight(float height);
    void ShowPanel(bool show);

    bool _isExpanded = false;
    eng::Ref<eng::ui::Button> _mainButton;
    eng::Ref<eng::GameObject> _icon;  // the main button's first child
    std::vector<eng::Ref<SettingsMenuItem>> _items;
};
