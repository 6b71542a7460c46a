#pragma once
// The 32 named physics and render layers. The engine names the built-in ones; the game names
// its own when it sets up.
#include <array>
#include <string>
#include <string_view>

namespace eng {

class LayerTable {
public:
    static constexpr int kCount = 32;
    LayerTable() {
        names_[0] = "Default";
        names_[1] = "TransparentFX";
        names_[2] = "Ignore Raycast";
        names_[4] = "Water";
        names_[5] = "UI";
    }
    const std::string& Name(int layer) const {
        static const std::string empty;
        return layer >= 0 && layer < kCount ? names_[static_cast<std::size_t>(layer)] : empty;
    }
    void SetName(int layer, std::string name) {
        if (layer >= 0 && layer < kCount) names_[static_cast<std::size_t>(layer)] = std::move(name);
    }
    int IndexOf(std::string_view name) const {
        for (int i = 0; i < kCount; ++i) {
            if (names_[static_cast<std::size_t>(i)] == name) return i;
        }
        return -1;
    }

private:
    std::array<std::string, kCount> names_;
};

}  // namespace eng
