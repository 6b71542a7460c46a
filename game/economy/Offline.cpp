/*
 * Counts each close of the popup and switches its object off.
 */
#include "game/economy/Offline.h"

#include "engine/core/game_object.h"

void Offline::Close() {
    ++closed;
    gameObject().SetActive(false);
}
