#pragma once
// The praise popup: a word pops in beside a smiley, then the popup removes itself.
#include <string>
#include <vector>

#include "engine/anim/ease.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

class BonusWords : public eng::Component {
    ENG_COMPONENT(BonusWords)
public:
    std::vector<std::string> words;  // praise words for the player
    bool active = false;             // shows a word on the next frame
    float duration = 0.35f;
    eng::Ease myease = eng::Ease::OutBack;
    eng::Ref<eng::GameObject> smiley;
    eng::Ref<eng::ui::Text> textos;

    void Awake() override;
    void Update() override;

    // The player gets a random praise word, anyone else "One Less!".
    void ChangeScale(bool isplayer, const glm::vec4& colours);

    eng::Json Describe() const override;
};
