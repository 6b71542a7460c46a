#pragma once
// The racers' tags as the track elements test them: the four racers of a race, and the spare
// fifth racer tag some elements also answer to.
#include <string_view>

namespace track {

inline bool IsRacerTag(std::string_view tag) {
    return tag == "Player" || tag == "Ennemy" || tag == "Ennemy1" || tag == "Ennemy2";
}

inline bool IsAnyRacerTag(std::string_view tag) { return IsRacerTag(tag) || tag == "Ennemy3"; }

}  // namespace track
