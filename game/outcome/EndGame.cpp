/*
 * Drives the finish from layout to payout. Start numbers and colours the end bar and parks riseUp
 * out of sight; Update waits for GameManager's confirmation and then fixes the layout and the
 * starting place. HeLose and HeWins share lose, _win and _stoprank, so whichever comes first
 * decides whether the player wins and when the place stops changing. PlaceRank and ColorPodium
 * dress the podium, and Chest turns the opened block into a multiplier and pays it out after a
 * delay.
 */
#include "game/outcome/EndGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/anim/ease.h"
#include "engine/anim/tween_system.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "game/GameTags.h"
#include "game/camera/CamFollow.h"
#include "game/camera/FaceCam.h"
#include "game/economy/ChestGem.h"
#include "game/flow/GameManager.h"
#include "game/outcome/WinOrDead.h"
#include "game/racers/PlayerMovement.h"
#include "game/rings/PlayerColor.h"
#include "game/track/Door.h"
#include "game/track/Gate.h"

namespace {

// The racer's name as its banner shows it; the object's name when it has no banner.
std::string BannerName(eng::GameObject& racer) {
    if (auto* pm = racer.GetComponent<PlayerMovement>(); pm && pm->fc) {
        // An empty banner name counts as no banner, so the object's name is used.
        if (!pm->fc->GetName().empty()) return pm->fc->GetName();
    }
    return racer.name();
}

void SetText(const eng::Ref<eng::TextMesh>& text, const std::string& value) {
    if (text) text->text = value;
}

}  // namespace

std::string EndGame::BlockLabel(float multiplier) {
    // Rounded to one decimal, ties to even, then written in the shortest form. The label is
    // composed from integers, so a device whose number format uses a decimal comma still
    // shows a point.
    if (!std::isfinite(multiplier)) return "x1";
    // Working in whole tenths removes float noise: 1.4000001 becomes 14 and is written "x1.4", and
    // 2.0 becomes 20 and is written "x2".
    const double tenths = std::nearbyint(static_cast<double>(multiplier) * 10.0);
    // Converting a double that long long cannot hold is undefined, so huge values are cut down
    // before the cast.
    const double clamped = std::clamp(tenths, -1e9, 1e9);
    const long long t = static_cast<long long>(clamped);
    const long long whole = t / 10;
    const long long frac = std::llabs(t % 10);
    std::string label = "x";
    // Integer division loses the sign between -1 and 0: for -0.3, t is -3 and whole is 0, so the
    // minus is added by hand. For -1.2, whole is -1 and carries its own sign.
    if (t < 0 && whole == 0) label += "-";
    label += std::to_string(whole);
    if (frac != 0) label += "." + std::to_string(frac);
    return label;
}

eng::Color32 EndGame::OutlineColor(eng::Color32 fill, int colorIndex) {
    glm::vec4 c = fill.ToFloat();
    // Only the colour channels are scaled and alpha is kept: at index 8 a channel of 0.2 becomes
    // 0.46, and at index 7 it becomes 0.18.
    if (colorIndex == 8) {
        c = glm::vec4(glm::vec3(c) * 2.3f, c.a);
    } else if (colorIndex == 7) {
        c = glm::vec4(glm::vec3(c) * 0.9f, c.a);
    }
    return eng::Color32::FromFloat(c);
}

void EndGame::Start() {
    // These references are copied once, so GameManager must have set them before this Start;
    // without _wod the place is not tracked and PlaceRank does nothing.
    _wod = GameManager::Wod;
    _colorManager = GameManager::ColorManager;
    if (eng::GameObject* cam = engine().FindWithTag(tags::kMainCamera))
        _cm.Reset(cam->GetComponent<CamFollow>());
    if (_cm && pod) _cm->podiumView = &pod->transform();
    _multi = 1.0f;
    lose = false;
    LayOutEndBar();
}

void EndGame::LayOutEndBar() {
    if (multGroup) {
        for (int i = 0; i < multGroup->ChildCount(); ++i) {
            eng::Transform* block = multGroup->Child(i);
            if (!block) continue;
            const glm::vec3 p = block->LocalPosition();
            block->SetLocalPosition({p.x, p.y, kBlockSpacing * static_cast<float>(i)});
            // The expected hierarchy is block, then its first child as body, with two meshes at
            // body children 0 and 1 and two labels at 2 and 3. Every block needs a body, because
            // _multi grows only for those that have one while Chest counts by sibling index.
            eng::Transform* body = block->Child(0);
            if (!body) continue;
            // A bar with more blocks than colours repeats the colours rather than read past them.
            if (!rainbow.empty()) {
                const auto& mat = rainbow[static_cast<std::size_t>(i) % rainbow.size()];
                for (int k = 0; k < 2; ++k) {
                    eng::Transform* part = body->Child(k);
                    auto* r = part ? part->gameObject().GetComponent<eng::MeshRenderer>() : nullptr;
                    if (r && mat) r->SetSharedMaterial(mat);
                }
            }
            // Rounding to tenths at each step stops repeated additions of 0.2 from drifting, so
            // the labels read x1, x1.2, x1.4 and agree with BlockMultiplier. After the loop _multi
            // is one step past the last block: 2.0 for five blocks.
            _multi = static_cast<float>(std::nearbyint(_multi * 10.0f)) * 0.1f;
            const std::string label = BlockLabel(_multi);
            for (int k = 2; k < 4; ++k) {
                eng::Transform* part = body->Child(k);
                if (auto* t = part ? part->gameObject().GetComponent<eng::TextMesh>() : nullptr)
                    t->text = label;
            }
            _multi += 0.2f;
        }
    }
    if (riseUp) {
        // The resting position is kept for HeWins, which brings riseUp back from 4000 units below.
        _initialpos = riseUp->Position();
        riseUp->SetPosition(_initialpos - glm::vec3(0.0f, kRiseHideDepth, 0.0f));
    }
}

void EndGame::Update() {
    // GameManager::Podium is read only after Confirm is set; _once2 makes the switch happen a
    // single time.
    if (_once2 && GameManager::Confirm) {
        _once2 = false;
        PodiumSlashFin();
    }
}

void EndGame::PodiumSlashFin() {
    podium = GameManager::Podium;
    if (podium) {
        // On the podium the place starts at 1, so it reads as the player's rank as bots finish
        // ahead; on the end bar it starts at 0.
        if (_wod) _wod->place = 1;
        if (plat) plat->SetActive(false);
        if (riseUp) riseUp->gameObject().SetActive(false);
    } else {
        if (_wod) _wod->place = 0;
        if (pod) pod->SetActive(false);
    }
}

void EndGame::HeWins(bool podiumLayout) {
    // A bot that finished earlier has set lose, so the player's arrival only freezes the place. On
    // the podium, two bots ahead take it from 1 to 3, and _stoprank keeps it at 3 when more bots
    // follow.
    if (lose || (_wod && _wod->place > 2)) {
        _stoprank = true;
        return;
    }
    _win = true;
    if (multGate) multGate->UpdateMult();
    if (_cm) _cm->Over(podiumLayout);
    if (ps1) ps1->SetActive(true);
    if (ps2) ps2->SetActive(true);
    if (!podium && riseUp) riseUp->gameObject().SetActive(true);

    eng::GameObject* player = GameManager::Player.get();
    PlayerColor* pc = player ? player->GetComponentInChildren<PlayerColor>(true) : nullptr;
    // Without a PlayerColor, _outl keeps its earlier value, white by default, and the door is
    // painted with that.
    if (pc) _outl = OutlineColor(pc->newcolors, pc->color);
    if (door) door->PaintIt(_outl);

    if (!podium && riseUp) {
        riseUp->SetPosition(_initialpos);
        // The depth is read after the position is restored, so the slide keeps the resting z while
        // x and y go to 0.
        const float z = riseUp->LocalPosition().z;
        eng::Tweens(engine())
            .LocalMove(*riseUp, {0.0f, 0.0f, z}, kRiseSeconds)
            .SetEase(eng::Ease::Linear);
    }
}

void EndGame::HeLose() {
    // The count includes bots that arrive after the player has won; the place and lose no longer
    // change by then.
    ++heLose;
    if (_win) return;
    lose = true;
    if (!_stoprank && _wod) ++_wod->place;
}

void EndGame::PlaceRank() {
    if (!_wod) return;
    const auto& standings = _wod->players;
    // Short standings yield null, so a race with fewer than four racers fills just the spots it
    // can.
    auto entry = [&](std::size_t i) -> eng::GameObject* {
        return i < standings.size() ? standings[i].get() : nullptr;
    };
    if (eng::GameObject* first = entry(0)) {
        SetText(rank1Name, BannerName(*first));
        if (auto* pm = first->GetComponent<PlayerMovement>(); pm && rank1)
            pm->GetOnTop(rank1->Position());
    }
    const eng::Ref<eng::Transform> spots[2] = {rank2, rank3};
    const eng::Ref<eng::TextMesh> names[2] = {rank2Name, rank3Name};
    for (int k = 0; k < 2; ++k) {
        eng::GameObject* racer = entry(static_cast<std::size_t>(k) + 1);
        if (!racer) continue;
        if (auto* pm = racer->GetComponent<PlayerMovement>(); pm && spots[k]) {
            // The rank passed is k + 2 because k counts from the second place: 0 is rank 2 and 1
            // is rank 3.
            pm->GetRankedPos(k + 2, *this, spots[k]->Position());
        }
        SetText(names[k], BannerName(*racer));
    }
    // The fourth racer has no spot on the podium and is switched off; entries beyond it are not
    // touched.
    if (eng::GameObject* last = entry(3)) last->SetActive(false);
    for (std::size_t i = 1; i < 3; ++i) {
        if (eng::GameObject* racer = entry(i)) {
            if (auto* pm = racer->GetComponent<PlayerMovement>()) pm->SetEnabled(true);
        }
    }
}

void EndGame::ColorPodium(eng::Color32 outM, int place) {
    int from = 0, to = 0;  // steps [from, to)
    switch (place) {
        case 1:
            from = 0;
            to = 5;
            break;
        case 2:
            from = 5;
            to = 9;
            break;
        case 3:
            from = 9;
            to = 13;
            break;
        default: return;
    }
    const glm::vec4 c = outM.ToFloat();
    // The range is half open, so place 2 colours steps 5 to 8. The second bound lets a shorter
    // podMesh list be coloured as far as it goes.
    for (int i = from; i < to && i < static_cast<int>(podMesh.size()); ++i) {
        if (auto& r = podMesh[static_cast<std::size_t>(i)]) r->material().SetColor(c);
    }
}

void EndGame::Chest(eng::Transform& trans) {
    // The climb mirrors the bar's hierarchy: from the chest's transform to the body, then to the
    // block, whose sibling index gives the multiplier. Index 3 pays 1.6, and a missing parent
    // falls back to index 0 and pays 1.
    eng::Transform* body = trans.Parent();
    eng::Transform* block = body ? body->Parent() : nullptr;
    const int i = block ? block->SiblingIndex() : 0;
    const float mult = BlockMultiplier(std::max(i, 0));
    _chestMultiplier = mult;
    if (slidingAll) slidingAll->SetActive(false);
    if (chestGem) chestGem->OpenIt();
    eng::GameObject* player = GameManager::Player.get();
    if (player) {
        eng::Tweens(engine()).Rotate(player->transform(), {0.0f, 180.0f, 0.0f}, kChestTurnSeconds);
    }
    // The payout waits; a scene reload meanwhile ends the wait with the finish.
    eng::Ref<EndGame> self(this);
    // The multiplier is captured now, but the outcome and the player are looked up when the 1.8 s
    // have passed. If the player is gone by then, the finish's own transform stands in.
    eng::Tweens(engine())
        .DelayedCall(kChestPaySeconds,
                     [self, mult] {
                         if (!self || !self->_wod) return;
                         eng::GameObject* who = GameManager::Player.get();
                         self->_wod->YouWin(kChestScore, who ? who->transform() : self->transform(),
                                            mult, true, self->podium);
                     })
        .SetTarget(*this);
}

eng::Json EndGame::Describe() const {
    return {{"podium", podium}, {"lose", lose},
            {"_win", _win},     {"_stoprank", _stoprank},
            {"_multi", _multi}, {"_outl", eng::ToJson(_outl)},
            {"_once2", _once2}, {"chestMultiplier", _chestMultiplier},
            {"heLose", heLose}, {"blocks", multGroup ? multGroup->ChildCount() : 0}};
}
