#include "game/outcome/WinOrDead.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "game/flow/GameManager.h"

void WinOrDead::RankePod(eng::Transform& finisher) {
    if (!players.empty()) return;  // the first finisher fixes the standings
    std::vector<eng::GameObject*> racers;
    for (const auto* r : {&GameManager::Player, &GameManager::Ennemy, &GameManager::Ennemy1, &GameManager::Ennemy2}) {
        if (*r) racers.push_back(r->get());
    }
    const glm::vec3 at = finisher.Position();
    std::stable_sort(racers.begin(), racers.end(), [&](eng::GameObject* a, eng::GameObject* b) {
        return glm::distance(a->transform().Position(), at) < glm::distance(b->transform().Position(), at);
    });
    for (std::size_t i = 0; i < racers.size(); ++i) {
        players.emplace_back(racers[i]);
        if (racers[i]->CompareTag("Player")) place = static_cast<int>(i) + 1;
    }
}

void WinOrDead::YouWin(int, eng::Transform& who, int, bool, bool) {
    outcomes.push_back("win:" + who.gameObject().name());
}

void WinOrDead::YouLose(int, eng::Transform& who, bool, bool) {
    outcomes.push_back("lose:" + who.gameObject().name());
}

eng::Json WinOrDead::Describe() const {
    eng::Json names = eng::Json::array();
    for (const auto& p : players) names.push_back(p ? eng::Json(p->name()) : eng::Json(nullptr));
    return {{"players", names}, {"place", place}, {"once", once}, {"outcomes", outcomes}};
}
