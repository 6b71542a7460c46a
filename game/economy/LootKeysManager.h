#pragma once
// Places one key of the level on the course, at one of its candidate places drawn at random,
// for a player who can still use it: the first key (order 0) while the player holds at most
// two, the second (order 1) while the player holds fewer than two. A key that is not offered
// takes its manager away with it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class MeshRenderer;
}
class Collectables;

class LootKeysManager : public eng::Component {
    ENG_COMPONENT(LootKeysManager)
public:
    std::vector<eng::Ref<eng::MeshRenderer>> spawnPosition;  // the candidate places
    eng::Ref<eng::GameObject> key;
    int order = 0;  // 0 for the level's first key, 1 for its second

    void Awake() override;

    bool Placed() const { return _chekced; }
    eng::Json Describe() const override;

private:
    bool _chekced = false;
    eng::Ref<Collectables> _collect;
};
