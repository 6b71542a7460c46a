#include "game/track/CyParts.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object_pool.h"

void CyParts::Awake() {
    mysize = transform().LocalScale().z;
    // A bar of no length (or turned inside out) has nothing to fill.
    if (!(mysize > 0.0f) || !std::isfinite(mysize)) return;
    size = kPieceLength / mysize;
    space = 2.0f * size;
    nbPart = mysize / kPieceLength;
    if (!cyPartsOb || !dadParts) return;
    // A bar an exact number of pieces long gets exactly that many, whatever the rounding of
    // its scale: only a part left over of more than a hair takes one more piece.
    const int count = static_cast<int>(std::ceil(nbPart - 1e-4f));
    _basePos = {0.0f, size - 1.0f, 0.0f};
    _baseScale = {1.0f, size, 1.0f};
    auto& pool = eng::ObjectPool::Of(engine());
    for (int k = 0; k < count; ++k) {
        eng::GameObject& piece =
            pool.Spawn(*cyPartsOb, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), dadParts.get());
        piece.transform().SetLocalPosition(_basePos);
        piece.transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
        piece.transform().SetLocalScale(_baseScale);
        _basePos.y += space;
        ++_built;
    }
}

eng::Json CyParts::Describe() const {
    return {{"size", size},
            {"space", space},
            {"mysize", mysize},
            {"nbPart", nbPart},
            {"built", _built}};
}
