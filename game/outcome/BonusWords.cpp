/*
 * Pops one word up from zero scale and destroys the popup when the scaling ends. Other code can
 * call ChangeScale directly, or set active to have Update show a player's word with a white
 * outline.
 */
#include "game/outcome/BonusWords.h"

#include "engine/anim/tween_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"

void BonusWords::Awake() {
    // Clearing the flag here means a value set before Awake shows nothing.
    active = false;
    if (textos) textos->transform().SetLocalScale(glm::vec3(0.0f));
}

void BonusWords::Update() {
    if (!active) return;
    active = false;
    ChangeScale(true, glm::vec4(1.0f));
}

void BonusWords::ChangeScale(bool isplayer, const glm::vec4& colours) {
    if (!textos) return;
    textos->outlineColor = colours;
    std::string word = "One Less!";
    if (isplayer) {
        if (words.empty()) return;  // nothing to praise with
        word = words[static_cast<std::size_t>(random().Range(0, static_cast<int>(words.size())))];
    }
    // This one word moves the smiley 47 units along x and centres the text; other words keep the
    // layout as it is.
    if (word == "Zinger!") {
        if (smiley) {
            if (auto* rt = smiley->GetComponent<eng::ui::RectTransform>())
                rt->anchoredPosition.x += 47.0f;
        }
        textos->alignment = eng::ui::TextAlign::Center;
    }
    textos->text = word;
    // The tween starts from the current scale, so zero here makes the word grow from nothing.
    textos->transform().SetLocalScale(glm::vec3(0.0f));
    // The popup's parent holds the whole popup; without one the popup is its own object.
    eng::Ref<eng::GameObject> popup(gameObject().Parent() ? gameObject().Parent() : &gameObject());
    eng::Engine* e = &engine();
    // There is no hold after the pop: the popup goes once duration has passed, 0.35 s by default.
    // The Ref is tested first because the popup may already have been destroyed by then.
    eng::Tweens(engine())
        .Scale(textos->transform(), 1.0f, duration)
        .SetEase(myease)
        .OnComplete([popup, e] {
            if (popup) e->Destroy(*popup);
        });
}

eng::Json BonusWords::Describe() const {
    return {{"active", active}, {"text", textos ? eng::Json(textos->text) : eng::Json(nullptr)}};
}
