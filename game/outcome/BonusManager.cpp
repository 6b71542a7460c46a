/*
 * Shows a signed number that floats up and fades out. InitBonus takes an object from the pool,
 * resets its look, starts a rise and a delayed fade, and hands the object back when the fade ends.
 * Setting test makes Update show one sample over the player.
 */
#include "game/outcome/BonusManager.h"

#include <string>

#include "engine/anim/ease.h"
#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/object_pool.h"
#include "engine/core/transform.h"
#include "engine/render/text_mesh.h"
#include "game/flow/GameManager.h"

void BonusManager::Start() { _player = GameManager::Player; }

void BonusManager::Update() {
    if (!test) return;
    test = false;
    // The player may not have been registered yet when Start ran, so the lookup is repeated here.
    if (!_player) _player = GameManager::Player;
    if (_player) InitBonus(_player->transform().Position(), 3, nullptr, true);
}

void BonusManager::InitBonus(const glm::vec3& pos, int howmuch, eng::Transform* root, bool nice) {
    if (!floatingText) return;
    eng::Engine& e = engine();
    auto& pool = eng::ObjectPool::Of(e);
    eng::GameObject& go =
        pool.Spawn(*floatingText, pos + glm::vec3(0.0f, kRise, 0.0f), glm::quat(1, 0, 0, 0), root);
    go.transform().SetLocalScale(glm::vec3(1.0f));
    ++_shown;
    auto* label = go.GetComponent<eng::TextMesh>();
    if (label) {
        // The whole colour is set, alpha included, because a reused label ended its last showing
        // at alpha 0.
        label->color =
            nice ? glm::vec4(1.0f) : glm::vec4(1.0f, 100.0f / 255.0f, 100.0f / 255.0f, 1.0f);
        // The sign comes from nice alone, so howmuch should not be negative.
        label->text = (nice ? "+" : "-") + std::to_string(howmuch);
    }
    auto& tweens = eng::Tweens(e);
    tweens.Move(go.transform(), eng::Axis::Y, go.transform().Position().y + 0.5f, 0.25f)
        .SetEase(eng::Ease::OutSine);
    eng::Ref<eng::GameObject> ref(go);
    eng::Ref<eng::TextMesh> text(label);
    eng::Engine* engine = &e;
    // The rise ends at 0.25 s; the fade runs from 0.5 s to 0.7 s, and only then does the object
    // return to the pool.
    tweens
        .TweenFloat(
            go, [text] { return text ? text->color.a : 0.0f; },
            [text](float a) {
                if (text) text->color.a = a;
            },
            0.0f, 0.2f)
        .SetDelay(0.5f)
        .OnComplete([ref, engine] {
            if (ref) eng::ObjectPool::Of(*engine).Despawn(*ref);
        });
}
