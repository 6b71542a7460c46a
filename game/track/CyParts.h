#pragma once
// A bar builder: at creation it fills its bar with pieces from the pool, each 0.6 of the bar's
// own length, stacked from the bar's start (the last one may run over its end). The bar's
// length is the builder's local z scale; the pieces stack along the y of `dadParts`.
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"

class CyParts : public eng::Component {
    ENG_COMPONENT(CyParts)
public:
    static constexpr float kPieceLength = 0.6f;

    // Scene values.
    eng::Ref<eng::Transform> dadParts;       // the pieces' parent
    const eng::Prefab* cyPartsOb = nullptr;  // the piece
    eng::Ref<eng::Transform> end;            // not used

    // Computed at creation.
    float size = 0.0f;    // a piece's height scale
    float space = 0.0f;   // from one piece's centre to the next
    float mysize = 0.0f;  // the bar's length (its local z scale)
    float nbPart = 0.0f;  // pieces that fit; one more is built for a part left over

    void Awake() override;

    // The pieces built, in order from the bar's start.
    int Built() const { return _built; }

    eng::Json Describe() const override;

private:
    glm::vec3 _basePos{0.0f};
    glm::vec3 _baseScale{1.0f};
    int _built = 0;
};
