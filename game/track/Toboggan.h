#pragma once
// Marks a toboggan. No behaviour of its own: racers know toboggans by their "toboggan" tag,
// ride the spline on the toboggan's object and reach its pieces through the references the
// toboggan's builder fills.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class MeshRenderer;
class Transform;
}  // namespace eng

class Toboggan : public eng::Component {
    ENG_COMPONENT(Toboggan)
public:
    eng::Ref<eng::Transform> landing;  // where the ride sets its rider down
    eng::Ref<eng::MeshRenderer> body;  // its first material fades to the rider's colour
    eng::Ref<eng::MeshRenderer> rim;   // its second material fades to the rider's colour
};
