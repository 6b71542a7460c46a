/*
 * Settles visibility first in each late update, then, for a shown banner, applies the racer's
 * position plus the offset and the camera's rotation.
 */
#include "content/BannerStandIn.h"

#include "engine/core/engine.h"
#include "engine/render/text_mesh.h"
#include "game/racers/FaceCam.h"

namespace content {

void BannerStandIn::LateUpdate() {
    auto* text = GetComponent<eng::TextMesh>();
    if (!text) return;
    const auto* face = GetComponent<FaceCam>();
    const bool shown =
        racer && racer->gameObject().ActiveInHierarchy() && (!face || face->nameShown);
    // Only the text is switched, so this component can show it again later.
    text->SetEnabled(shown);
    if (!shown) return;
    transform().SetPosition(racer->Position() + offset);
    if (eng::GameObject* camera = engine().FindWithTag("MainCamera")) {
        transform().SetRotation(camera->transform().Rotation());
    }
}

}  // namespace content
