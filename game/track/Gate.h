#pragma once
// The multiplier display near the finish: shows the player's bought reward multiplier as
// "x1.0", "x1.5", with a point whatever the device's number format.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class TextMesh;
}
class Collectables;

class Gate : public eng::Component {
    ENG_COMPONENT(Gate)
public:
    eng::Ref<eng::TextMesh> mult;  // scene value
    eng::Ref<Collectables> _collectables;

    void Awake() override;
    void Start() override { UpdateMult(); }

    // Rewrites the label from the currency store's multiplier.
    void UpdateMult();
    static std::string Label(float multiplier);
    // The store's multiplier (1 until the store offers one).
    float Multiplier() const;

    eng::Json Describe() const override;
};
