#include "game/track/ActivatePlat.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/racers/RacerId.h"
#include "game/rings/TorusManager.h"
#include "game/rings/TorusScript.h"

void ActivatePlat::Start() { tm.Reset(torus ? torus->GetComponent<TorusManager>() : nullptr); }

void ActivatePlat::OnTriggerEnter(eng::Collider& other) {
    const std::string tag = other.gameObject().tag();
    if (!racers::IsAnyRacerTag(tag) || !torus) return;
    if (!tm) tm.Reset(torus->GetComponent<TorusManager>());  // a racer there before the first frame
    if (!_once) {
        _once = true;
        if (tm) tm->SpawnThemAll();
    }
    // Rings switched off (or taken away to the junk holder) are not told.
    for (TorusScript* ring : torus->GetComponentsInChildren<TorusScript>()) ring->ItsHere(tag);
}

eng::Json ActivatePlat::Describe() const {
    return {{"torus", torus ? eng::Json(torus->name()) : eng::Json(nullptr)}, {"_once", _once}};
}
