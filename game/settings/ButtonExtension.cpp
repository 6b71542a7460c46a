/*
 * Adds the argument-free listener that AddEventListener has already wrapped.
 */
#include "game/settings/ButtonExtension.h"

void ButtonExtension::Bind(eng::ui::Button& button, std::function<void()> listener) {
    button.onClick.AddListener(std::move(listener));
}
