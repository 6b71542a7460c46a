#pragma once
// Binds a button's click to a callback that takes an argument fixed when binding: a shop binds
// each item's button to its item number. An object argument is passed as a weak handle, so a
// click after the object is gone hands over an empty one.
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/ui/button.h"

class ButtonExtension {
public:
    template <class T>
    static void AddEventListener(eng::ui::Button& button, T param,
                                 std::type_identity_t<std::function<void(T)>> onClick) {
        if (!onClick) return;
        Bind(button, [param = std::move(param), onClick = std::move(onClick)] { onClick(param); });
    }

private:
    static void Bind(eng::ui::Button& button, std::function<void()> listener);
};
