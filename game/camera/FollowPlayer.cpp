/*
 * Adds the player's position to the object's own starting position: start (0, 2, 5) and player (1,
 * 0, 10) give (1, 2, 15).
 */
#include "game/camera/FollowPlayer.h"

#include "engine/core/game_object.h"

void FollowPlayer::Start() { _offset = transform().Position(); }

void FollowPlayer::LateUpdate() {
    if (player) transform().SetPosition(player->Position() + _offset);
}

eng::Json FollowPlayer::Describe() const {
    return {{"player", player ? eng::Json(player->gameObject().name()) : eng::Json(nullptr)},
            {"_offset", {_offset.x, _offset.y, _offset.z}}};
}
