/*
 * Opens and closes the menu by tweening the panel's height and the icon's angle. Awake wires the
 * main button, the backdrop and the entries, and Start puts the menu in its closed state without a
 * tween. _isExpanded is the state the rest follows: Expand and Collapse set it first, and
 * ShowPanel and the end of the height tween read it.
 */
#include "game/settings/SettingsMenu.h"

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/settings/ButtonExtension.h"
#include "game/settings/SettingsMenuItem.h"

void SettingsMenu::Awake() {
    if (!panel) panel.Reset(GetComponent<eng::ui::RectTransform>());
    // The listeners and tween callbacks hold this handle and test it, so a call after the menu is
    // gone does nothing.
    eng::Ref<SettingsMenu> self(this);

    if (eng::GameObject* main = gameObject().Child(0)) {
        _mainButton.Reset(main->GetComponent<eng::ui::Button>());
        _icon.Reset(main->Child(0));
    }
    if (_mainButton) {
        _mainButton->onClick.AddListener([self] {
            if (self) self->ToggleMenu();
        });
    }
    if (auto* closer = backdrop ? backdrop->GetComponent<eng::ui::Button>() : nullptr) {
        closer->onClick.AddListener([self] {
            if (self) self->Collapse();
        });
    }

    // The entries in child order: music, sounds, vibration.
    _items.clear();
    for (SettingsMenuItem* item : gameObject().GetComponentsInChildren<SettingsMenuItem>(true)) {
        // The index equals the entry's position in _items, which OnItemClick relies on to find it
        // again.
        item->index = static_cast<int>(_items.size());
        _items.emplace_back(item);
        if (auto* button = item->GetComponent<eng::ui::Button>()) {
            ButtonExtension::AddEventListener(*button, item->index, [self](int index) {
                if (self) self->OnItemClick(index);
            });
        }
    }
}

void SettingsMenu::Start() {
    _isExpanded = false;
    SetHeight(lown);
    if (_icon) _icon->transform().SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    ShowPanel(false);
}

void SettingsMenu::ToggleMenu() {
    if (_isExpanded) {
        Collapse();
    } else {
        Expand();
    }
}

void SettingsMenu::Expand() {
    // The flag must be set before ShowPanel, which shows the backdrop only for an expanded menu.
    _isExpanded = true;
    ShowPanel(true);
    Animate(high, expandDuration, expandEase, iconAngle);
}

void SettingsMenu::Collapse() {
    _isExpanded = false;
    Animate(lown, collapseDuration, collapseEase, 0.0f);
    // The backdrop goes at once, while the panel stays visible until its shrinking tween has
    // ended.
    if (backdrop) backdrop->SetActive(false);
}

void SettingsMenu::OnItemClick(int index) {
    if (index < 0 || index >= static_cast<int>(_items.size())) return;
    if (const auto& item = _items[static_cast<std::size_t>(index)]) item->OnItemClick();
}

float SettingsMenu::Height() const { return panel ? panel->sizeDelta.y : 0.0f; }

void SettingsMenu::Animate(float height, float duration, eng::Ease ease, float angle) {
    auto& tweens = eng::Tweens(engine());
    if (_icon) {
        tweens.KillTweensOf(_icon->transform());
        tweens.LocalRotate(_icon->transform(), {0.0f, 0.0f, angle}, duration).SetEase(ease);
    }
    if (!panel) return;
    // A press during a tween replaces it. The new one starts from the present height, so a menu
    // reopened at 200 grows from 200 to 360 without a jump.
    tweens.KillTweensOf(*panel);
    eng::Ref<SettingsMenu> self(this);
    tweens
        .TweenFloat(
            *panel, [self] { return self ? self->Height() : 0.0f; },
            [self](float h) {
                if (self) self->SetHeight(h);
            },
            height, duration)
        .SetEase(ease)
        .OnComplete([self] {
            // A closed menu keeps no entry that a press could reach.
            if (self && !self->_isExpanded) self->ShowPanel(false);
        });
}

void SettingsMenu::SetHeight(float height) {
    if (panel) panel->sizeDelta.y = height;
}

void SettingsMenu::ShowPanel(bool show) {
    if (backdrop) backdrop->SetActive(show && _isExpanded);
    // The menu's own rect holds the main button: only a panel of its own is hidden.
    if (panel && &panel->gameObject() != &gameObject()) panel->gameObject().SetActive(show);
}

eng::Json SettingsMenu::Describe() const {
    return {{"expanded", _isExpanded}, {"height", Height()}};
}
