/*
 * Draws one word early, holds it in lol and hands it to the text and the FaceCam a single time
 * when the race starts.
 */
#include "game/battle/RandomNames.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/render/text_mesh.h"
#include "game/battle/Battle.h"
#include "game/camera/FaceCam.h"
#include "game/flow/GameManager.h"

void RandomNames::Awake() {
    _facecam.Reset(GetComponent<FaceCam>());
    if (!text) text.Reset(GetComponent<eng::TextMesh>());
    Pick();
}

void RandomNames::Pick() {
    // A name already present is kept, so the second call, from Update, draws only if Awake found
    // no words.
    if (lol.empty() && !words.empty())
        lol = words[static_cast<std::size_t>(random().Range(0, static_cast<int>(words.size())))];
}

void RandomNames::Update() {
    // Named once, on the first frame of the race; the battle names its bots itself.
    if (once || !GameManager::Start || Battle::BattleOn) return;
    // Set before the empty check, so a banner without a name does not try again.
    once = true;
    Pick();
    if (lol.empty()) return;
    if (text) text->text = lol;
    if (_facecam) _facecam->ChangeName(lol);
}

eng::Json RandomNames::Describe() const {
    return {{"lol", lol}, {"once", once}, {"words", words.size()}};
}
