#pragma once
// A ring. It belongs to one racer at a time: it wears that racer's colour, only that racer
// takes it, and it stays invisible until that racer reaches its platform. A taken ring bursts
// and comes back 4 to 6 seconds later in the colour of a racer drawn from its group's shares.
#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"
#include "game/GameTags.h"

namespace eng {
class BoxCollider;
class MeshRenderer;
class Outline;
}  // namespace eng
class Collectables;
class PlayerColor;
class TorusManager;

class TorusScript : public eng::Component {
    ENG_COMPONENT(TorusScript)
public:
    // Scene values.
    eng::Ref<eng::BoxCollider> boxCollider;
    const eng::Prefab* splashy = nullptr;  // burst template (content-owned, lives for the process)
    eng::Ref<eng::GameObject> poof;

    eng::Ref<PlayerColor> playerColor;
    int _rand = 0;
    int _bannedRand = 10;
    int _newRand = 0;
    bool _here = false;
    float _scale = 1.0f;
    float _maxsizus = 0.0f;
    std::string _wich;
    std::string _tagus{tags::kRingPrefix};
    eng::Ref<TorusManager> _tm;
    eng::Ref<eng::Transform> _parent;
    eng::Ref<eng::Transform> _junk;
    eng::Ref<eng::MeshRenderer> _mesh;
    // One mesh per colour slot, each on the racer's shared ring material; the ring's builder
    // fills them.
    eng::Ref<eng::MeshRenderer> _meshPlayer, _meshEnnemy, _meshEnnemy1, _meshEnnemy2;
    eng::Color32 _surface{255, 255, 255, 255};
    eng::Color32 _outl{178, 178, 178, 255};
    eng::Ref<eng::Outline> _outline;
    eng::Ref<Collectables> _collectables;
    eng::RoutineHandle _coro;

    void Awake() override;
    void OnTriggerEnter(eng::Collider& other) override;

    void WantMore(int wichone);
    void ChooseColor();
    void HereDirect();
    void ItsHere(const std::string& name);
    void GoDown();
    void GoUp();
    void DeleteIt();
    void HideIt();
    void ThisIsDead(int banned, int thenewone);
    void SpawnSplashy();
    eng::Routine RespawnMan();

    eng::Json Describe() const override;

private:
    void Show();
    eng::Ref<eng::MeshRenderer> MeshOfSlot(int colourSlot) const;
    void SetMeshOn(bool on);
    void SetTriggerOn(bool on);
};
