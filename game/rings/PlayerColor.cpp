/*
 * Recolours two renderers, an outline and a particle system from one palette index, and switches
 * hat models on and off as children of one transform. Awake reads the parent's tag, which splits
 * the work: the player and camera tags take colour and hat from saved preferences, while other
 * tags draw a hat at once and get their colour through ChangeColorBot. Both colour paths meet in
 * Apply, and both hat paths end in ShowHat. The fields color and _hatPick carry the current choice
 * between calls, and Freeze and UnHat rely on them.
 */
#include "game/rings/PlayerColor.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/platform/prefs.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/outline.h"
#include "engine/render/particle_system.h"
#include "game/battle/Battle.h"
#include "game/battle/StartBattle.h"
#include "game/racers/RacerId.h"

namespace {

glm::vec4 Scaled(eng::Color32 c, float k) {
    glm::vec4 f = c.ToFloat();
    return {f.r * k, f.g * k, f.b * k, 1.0f};
}

}  // namespace

eng::Color32 PlayerColor::PickColor(int index) {
    switch (index) {
        case 0: return {44, 169, 20, 255};
        case 1: return {0, 159, 255, 255};
        case 2: return {212, 164, 17, 255};
        case 3: return {255, 126, 26, 255};
        case 4: return {137, 76, 255, 255};
        case 5: return {245, 61, 61, 255};
        case 6: return {255, 90, 169, 255};
        case 7: return {191, 191, 191, 255};
        case 8: return {56, 56, 56, 255};
        default: return {255, 255, 255, 255};
    }
}

// Negative indices also take the 1.15 gain, while 9 and above keep the body colour. Dark grey, 56
// per channel, comes out near 129 at 2.3.
eng::Color32 PlayerColor::TrailColor(int index, eng::Color32 body) {
    glm::vec4 c = body.ToFloat();
    auto times = [&c](float k) { c = {c.r * k, c.g * k, c.b * k, 1.0f}; };
    if (index <= 6) times(1.15f);
    if (index == 8) times(2.3f);
    if (index == 7) times(0.9f);
    return eng::Color32::FromFloat(c);
}

void PlayerColor::Awake() {
    eng::Transform* parent = transform().Parent();
    _dadou.Reset(parent);
    tagus = parent ? parent->gameObject().tag() : std::string();
    _isPlayer = tagus == tags::kPlayer || tagus == tags::kCam;
    _outline.Reset(GetComponent<eng::Outline>());
    color = eng::Prefs::HasKey("Selected") ? eng::Prefs::GetInt("Selected") : 0;
    // Set ahead of the bots' early return, because OnEnable counts nothing until it is true.
    awake_done_ = true;
    if (!_isPlayer) {
        ChangeHatBot();
        return;
    }
    if (color >= 0) ChangeColor();
    if (eng::Prefs::HasKey("Selected2")) {
        _hatPick = eng::Prefs::GetInt("Selected2");
        if (_hatPick >= 0) ChangeHat(false);
    } else {
        _hatPick = -1;
    }
}

void PlayerColor::OnEnable() {
    // A bot draws a new hat every time it is switched on (creation has just drawn one).
    if (!_isPlayer && awake_done_ && enable_count_++ > 0) ChangeHatBot();
}

void PlayerColor::Update() {
    // The width is read when the outline is drawn: nothing to gather again for it.
    if (!tagus.empty() && tagus == tags::kPlayer && _outline && _dadou) {
        // At a z scale of 1 the width is 3.4, and at 2 it is 4.4.
        _outline->outlineWidth = _dadou->LocalScale().z + 2.4f;
    }
}

void PlayerColor::SetOutline(eng::Color32 body) {
    reswitch = eng::Color32::FromFloat(Scaled(body, _dark));
    if (_outline) {
        _outline->outlineColor = reswitch.ToFloat();
        _outline->needsRefresh = true;
    }
}

void PlayerColor::Apply(bool ownCopies) {
    newcolors = PickColor(color);
    const glm::vec4 c = newcolors.ToFloat();
    for (eng::MeshRenderer* r : {rend.get(), headRend.get()}) {
        if (!r) continue;
        if (ownCopies) {
            r->material().SetColor(c);
        } else if (r->sharedMaterial()) {
            r->sharedMaterial()->SetColor(c);
        }
    }
    SetOutline(newcolors);
    if (ps) ps->main.startColor = c;
}

void PlayerColor::ChangeColor() {
    color = eng::Prefs::GetInt("Selected", 0);
    Apply(false);
}

void PlayerColor::ChangeColorBot(int index) {
    color = index;
    Apply(true);
}

// Leaves color and newcolors alone, so a call with false gets the normal look back from
// PickColor(color). The particle colour is not touched.
void PlayerColor::Freeze(bool bo) {
    const eng::Color32 look = bo ? kFreezeColor : PickColor(color);
    for (eng::MeshRenderer* r : {rend.get(), headRend.get()}) {
        if (r) r->material().SetColor(look.ToFloat());
    }
    SetOutline(look);
}

// Ignores an index outside the children, so callers may pass -1 for no hat.
void PlayerColor::ShowHat(int index, bool on) {
    if (!hat || index < 0 || index >= hat->ChildCount()) return;
    hat->Child(index)->gameObject().SetActive(on);
}

// Shows the saved hat without hiding the one worn before; UnHat does that. Awake passes false
// because it has already stored the saved index in _hatPick, and the equality check would
// otherwise return before the hat is shown.
void PlayerColor::ChangeHat(bool switchup) {
    const int h = eng::Prefs::GetInt("Selected2", -1);
    if (h == _hatPick && switchup) return;
    _hatPick = h;
    ShowHat(h, true);
    if (switchup && _outline) _outline->Rebuild();
}

void PlayerColor::ChangeHatBot() {
    if (hat) {
        for (eng::Transform* child : hat->Children()) child->gameObject().SetActive(false);
    }
    // In a battle the racer numbered 2 takes hats[2]. A tag without an entry keeps the _hatPick it
    // had.
    if (Battle::BattleOn) {
        const auto& hats = StartBattle::BattleHat;
        // The bots' hats are entries 1 to 3, by racer number.
        const int entry =
            racers::IsRacerTag(tagus) && tagus != tags::kPlayer ? racers::NumberOf(tagus, -1) : -1;
        if (entry >= 0 && entry < static_cast<int>(hats.size()))
            _hatPick = hats[static_cast<std::size_t>(entry)];
    } else {
        _hatPick = random().Range(3, static_cast<int>(_allHat.size()));
    }
    // A pick of 3 leaves the bot bareheaded, as the loop above has switched the hats off.
    if (_hatPick != 3) ShowHat(_hatPick, true);
}

void PlayerColor::UnHat() {
    // The saved hat stays on; only a hat that differs from it is taken off.
    if (eng::Prefs::GetInt("Selected2", -1) == _hatPick) return;
    if (hat) {
        for (eng::Transform* child : hat->Children()) child->gameObject().SetActive(false);
    }
    _hatPick = -1;
}

eng::Json PlayerColor::Describe() const {
    return {{"color", color},
            {"newcolors", eng::ToJson(newcolors)},
            {"reswitch", eng::ToJson(reswitch)},
            {"tagus", tagus},
            {"_isPlayer", _isPlayer},
            {"_hatPick", _hatPick}};
}
