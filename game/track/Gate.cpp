#include "game/track/Gate.h"

#include <algorithm>

#include "engine/platform/text_format.h"
#include "engine/render/text_mesh.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"

namespace {

// The reward multiplier arrives with the economy; until the store has one the display
// shows the multiplier of a player who bought none.
template <class C>
float MultiplierOf(const C& store) {
    if constexpr (requires { store.multiplios; }) {
        return static_cast<float>(store.multiplios);
    } else {
        return 1.0f;
    }
}

}  // namespace

void Gate::Awake() { _collectables = GameManager::CollectablesScr; }

float Gate::Multiplier() const { return _collectables ? MultiplierOf(*_collectables) : 1.0f; }

std::string Gate::Label(float multiplier) {
    std::string text = "x" + eng::FormatFixed1(multiplier);
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

void Gate::UpdateMult() {
    if (!_collectables) _collectables = GameManager::CollectablesScr;
    if (mult) mult->text = Label(Multiplier());
}

eng::Json Gate::Describe() const {
    return {{"label", mult ? eng::Json(mult->text) : eng::Json(nullptr)}};
}
