/*
 * Runs a ring through its cycle of dealt, shown, taken and dealt again. WantMore and GoUp settle a
 * racer number in _rand, and ChooseColor turns it into the tag, colour and mesh that the other
 * methods use. The ring appears only when _here is set, by HereDirect or by ItsHere with the
 * matching tag; once set, each ChooseColor shows the ring at once. Taking it hands its number back
 * to the group, shrinks and bursts it, and starts RespawnMan, which draws a new number and ends in
 * ChooseColor again.
 */
#include "game/rings/TorusScript.h"

#include "engine/anim/tween_system.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/object_pool.h"
#include "engine/physics/box_collider.h"
#include "engine/platform/haptics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/outline.h"
#include "engine/render/particle_system.h"
#include "game/economy/Collectables.h"
#include "game/flow/GameManager.h"
#include "game/racers/RacerId.h"
#include "game/rings/ColorManager.h"
#include "game/rings/PlayerColor.h"
#include "game/rings/TorusManager.h"

void TorusScript::Awake() {
    // The size must be read before the scale is zeroed below, since Show grows the ring back to
    // _scale.
    _scale = transform().LocalScale().x;
    // A taken ring is moved under _junk, so the original parent is kept here for RespawnMan to
    // return it to.
    _parent.Reset(transform().Parent());
    // The root's own renderer is never used.
    if (auto* own = GetComponent<eng::MeshRenderer>()) own->SetEnabled(false);
    _outline.Reset(GetComponent<eng::Outline>());
    _maxsizus = GameManager::FullSizeMate;
    _junk = GameManager::Junk;
    _collectables = GameManager::CollectablesScr;
    transform().SetLocalScale(glm::vec3(0.0f));
}

eng::Ref<eng::MeshRenderer> TorusScript::MeshOfSlot(int colourSlot) const {
    switch (colourSlot) {
        case 0: return _meshPlayer;
        case 1: return _meshEnnemy;
        case 2: return _meshEnnemy1;
        case 3: return _meshEnnemy2;
        default: return nullptr;
    }
}

// Acts only on the mesh of the current colour. ChooseColor may replace _mesh, so the old one has
// to be switched off before that, as GoDown and SpawnSplashy do.
void TorusScript::SetMeshOn(bool on) {
    if (_mesh) _mesh->SetEnabled(on);
}

void TorusScript::SetTriggerOn(bool on) {
    if (boxCollider) boxCollider->SetEnabled(on);
}

void TorusScript::Show() {
    SetMeshOn(true);
    SetTriggerOn(true);
    eng::Tweens(engine()).Scale(transform(), _scale, 0.6f).SetEase(eng::Ease::OutBack);
}

// The group is looked up on the present parent, so the ring must sit directly under its group when
// this is called.
void TorusScript::WantMore(int wichone) {
    eng::GameObject* parent = gameObject().Parent();
    _tm.Reset(parent ? parent->GetComponent<TorusManager>() : nullptr);
    _rand = wichone;
    transform().SetLocalScale(glm::vec3(0.0f));
    ChooseColor();
}

void TorusScript::ChooseColor() {
    // Starting from zero lets Show grow the ring, and keeps a ring whose racer has not arrived at
    // no size.
    transform().SetLocalScale(glm::vec3(0.0f));
    ColorManager* cm = GameManager::ColorManager.get();
    // A number that is no racer's of the race keeps the previous racer.
    const racers::RacerInfo* racer = racers::FindByNumber(_rand);
    if (racer && racer->races) {
        _wich = std::string(racer->tag);
        playerColor = cm ? cm->Of(racer->id) : eng::Ref<PlayerColor>();
        _mesh = MeshOfSlot(racer->colourSlot);
    }
    gameObject().SetTag(_tagus + _wich);
    if (playerColor) _surface = playerColor->newcolors;
    // The outline is the surface colour at 70 percent, so a channel of 1.0 becomes 0.7. The
    // product scales alpha too, which is why it is set back to 1.
    glm::vec4 outline = _surface.ToFloat() * 0.7f;
    outline.a = 1.0f;
    _outl = eng::Color32::FromFloat(outline);
    // The ring materials are shared: every ring of one racer changes together.
    if (_mesh && _mesh->sharedMaterial()) {
        _mesh->sharedMaterial()->SetColor(_surface.ToFloat());
        _mesh->sharedMaterial()->SetColor(eng::Material::kOutlineColor, _outl.ToFloat());
    }
    if (_outline) _outline->outlineColor = _outl.ToFloat();
    if (_here) Show();
}

void TorusScript::HereDirect() {
    _here = true;
    Show();
}

// Once _here is set, further arrivals change nothing, so the growing tween is not started again.
void TorusScript::ItsHere(const std::string& name) {
    if (_here) return;
    if (_wich == name) {
        _here = true;
        Show();
    }
}

void TorusScript::GoDown() {
    SetMeshOn(false);
    SetTriggerOn(false);
}

void TorusScript::GoUp() {
    if (_tm) _rand = _tm->WhatColorNow();
    // The banned number is swapped for its replacement: with 2 banned and 1 as the new one, a draw
    // of 2 becomes 1 and a draw of 3 stays 3.
    if (_rand == _bannedRand) _rand = _newRand;
    ChooseColor();
}

void TorusScript::DeleteIt() {
    _bannedRand = 0;
    SetMeshOn(false);
}

void TorusScript::HideIt() { SetMeshOn(false); }

void TorusScript::ThisIsDead(int banned, int thenewone) {
    _bannedRand = banned;
    _newRand = thenewone;
    if (poof) poof->SetActive(true);
}

void TorusScript::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject& o = other.gameObject();
    // Both tags must agree: the toucher has to be the ring's racer, and the ring must still carry
    // the tag ChooseColor gave it.
    if (o.tag() != _wich || gameObject().tag() != _tagus + _wich) return;
    if (!(o.transform().LocalScale().x < _maxsizus)) return;
    if (_wich == tags::kPlayer) {
        if (_collectables) _collectables->AddGem(1, true);
        eng::Haptics::Medium();
        eng::Audio::Play("ring");
    }
    eng::Tweens(engine())
        .Scale(transform(), 0.0f, 0.125f)
        .SetEase(eng::Ease::InBack)
        .OnComplete([self = eng::Ref<TorusScript>(this)] {
            if (self) self->SpawnSplashy();
        });
    // The share goes back under the old number, so this has to come before RespawnMan overwrites
    // _rand.
    if (_tm) _tm->NumberManager(_rand, true);
    if (_junk) transform().SetParent(_junk.get(), true);
    _coro = StartRoutine(RespawnMan());
}

void TorusScript::SpawnSplashy() {
    SetMeshOn(false);
    if (splashy) {
        eng::GameObject& burst = eng::ObjectPool::Of(engine()).Spawn(
            *splashy, transform().Position() + glm::vec3(0.0f, 0.15f, 0.0f), glm::quat(1, 0, 0, 0),
            _junk.get());
        const glm::vec4 colour = _surface.ToFloat();
        if (auto* ps = burst.GetComponent<eng::ParticleSystem>()) ps->main.startColor = colour;
        if (eng::GameObject* first = burst.Child(0)) {
            if (auto* ps = first->GetComponent<eng::ParticleSystem>()) ps->main.startColor = colour;
        }
    }
    SetMeshOn(false);
    SetTriggerOn(false);
}

eng::Routine TorusScript::RespawnMan() {
    // The upper bound is exclusive, giving 4, 5 or 6 whole seconds. That is well past the 0.125
    // second shrink, so the burst has hidden the old mesh before a new one is chosen.
    co_await eng::WaitSeconds{static_cast<double>(random().Range(4, 7))};
    if (_tm) _rand = _tm->WhatColorNow();
    // With 0 banned, the replacement is drawn afresh for each return, from 1 to 3, so a draw of 0
    // never stays 0.
    if (_bannedRand == 0) _newRand = random().Range(1, 4);
    if (_rand == _bannedRand) _rand = _newRand;
    if (_parent) transform().SetParent(_parent.get(), true);
    ChooseColor();
}

eng::Json TorusScript::Describe() const {
    auto name = [](const auto& ref) {
        return ref ? eng::Json(ref->gameObject().name()) : eng::Json(nullptr);
    };
    return {{"_rand", _rand},
            {"_bannedRand", _bannedRand},
            {"_newRand", _newRand},
            {"_here", _here},
            {"_scale", _scale},
            {"_wich", _wich},
            {"_mesh", name(_mesh)},
            {"meshOn", _mesh && _mesh->enabled()},
            {"triggerOn", boxCollider && boxCollider->enabled()},
            {"_surface", eng::ToJson(_surface)},
            {"_outl", eng::ToJson(_outl)},
            {"playerColor", name(playerColor)}};
}
