/*
 * Deals rings to racer numbers at random while holding each number to a share, counted in _nb.
 * Start fills the shares, SpawnThemAll spends them, NumberManager credits a ring that was taken,
 * and WhatColorNow spends that credit when a ring returns. Draws repeat until they hit a number
 * with a share, so the code makes sure that one exists before it relies on a repeat.
 */
#include "game/rings/TorusManager.h"

#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "game/GameTags.h"
#include "game/flow/GameManager.h"
#include "game/rings/TorusScript.h"

void TorusManager::Start() {
    // chooseone is a divisor in Start and the exclusive upper bound of the draws, so zero or a
    // negative value must not get through.
    if (chooseone < 1 || chooseone > 4) {
        const int clamped = std::clamp(chooseone, 1, 4);
        eng::Log::Error("Ring group '" + gameObject().name() + "': chooseone " +
                        std::to_string(chooseone) + " is outside 1 to 4, using " +
                        std::to_string(clamped));
        chooseone = clamped;
    }
    _allnb = transform().ChildCount();
    // Integer division: 10 rings for 4 racers give 2 each, and SpawnThemAll deals the 2 left over.
    _nb.fill(_allnb / chooseone);
}

void TorusManager::Update() {
    if (_once || !GameManager::Start) return;
    _once = true;
    if (plat1) SpawnThemAll();
}

bool TorusManager::AnyShareLeft() const {
    for (int k = 0; k < chooseone; ++k) {
        if (_nb[static_cast<std::size_t>(k)] > 0) return true;
    }
    return false;
}

void TorusManager::SpawnThemAll() {
    for (int i = 0; i < _allnb; ++i) {
        eng::GameObject* child = gameObject().Child(i);
        auto* ring = child ? child->GetComponent<TorusScript>() : nullptr;
        if (!ring) continue;
        while (true) {
            const int k = random().Range(0, chooseone);
            // Left-over rings (a count that is not a multiple of chooseone) get a fresh share.
            if (!AnyShareLeft()) ++_nb[static_cast<std::size_t>(k)];
            // A number that is used up is drawn again; some share is left at this point, so a
            // later draw can succeed.
            if (_nb[static_cast<std::size_t>(k)] < 1) continue;
            ring->WantMore(k);
            // WantMore comes first because it picks the mesh that HereDirect switches on.
            if (plat1) ring->HereDirect();
            --_nb[static_cast<std::size_t>(k)];
            break;
        }
    }
}

int TorusManager::WhatColorNow() {
    // With no share left (after Deselect, or a ring of a racer number the group does not deal)
    // a returning ring takes any dealt racer number without a share instead of drawing forever.
    if (!AnyShareLeft()) return random().Range(0, chooseone);
    while (true) {
        const int k = random().Range(0, chooseone);
        if (_nb[static_cast<std::size_t>(k)] > 0) {
            --_nb[static_cast<std::size_t>(k)];
            return k;
        }
    }
}

void TorusManager::NumberManager(int i, bool add) {
    if (i < 0 || i >= static_cast<int>(_nb.size())) return;
    _nb[static_cast<std::size_t>(i)] += add ? 1 : -1;
}

void TorusManager::Deselect() {
    for (eng::Transform* child : transform().Children()) {
        if (child->gameObject().CompareTag(tags::kCirclePlayer)) {
            if (auto* ring = child->gameObject().GetComponent<TorusScript>()) ring->GoDown();
        }
    }
    // With no share for number 0, WhatColorNow does not deal the player's number while another
    // number has one.
    _nb[0] = 0;
}

void TorusManager::Reselect() {
    for (eng::Transform* child : transform().Children()) {
        if (child->gameObject().CompareTag(tags::kCirclePlayer)) {
            if (auto* ring = child->gameObject().GetComponent<TorusScript>()) ring->GoUp();
        }
    }
    _nb[0] = _allnb / 3;
}

eng::Json TorusManager::Describe() const {
    return {{"chooseone", chooseone},
            {"plat1", plat1},
            {"_nb", _nb},
            {"_allnb", _allnb},
            {"_once", _once}};
}
