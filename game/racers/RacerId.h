#pragma once
// Who a racer is. One row per racer: its tag (scenes and reports use it), its racer number
// (rings, bots, banners and the battle lists index by it), the tag of its own rings and the
// colour slot it wears (the colour manager's body colour and the ring mesh of that colour).
// "Ennemy3" may exist in a scene and plays no part in a race: it answers to a few track
// elements and wears the third bot's colour.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "game/GameTags.h"

namespace racers {

enum class RacerId : std::uint8_t { Player, Ennemy, Ennemy1, Ennemy2, Ennemy3 };

struct RacerInfo {
    RacerId id;
    std::string_view tag;
    int number;
    std::string_view ringTag;
    int colourSlot;
    bool races;  // one of the four racers of a race
};

inline constexpr std::array<RacerInfo, 5> kRacers{{
    {RacerId::Player, tags::kPlayer, 0, "CirclePlayer", 0, true},
    {RacerId::Ennemy, tags::kEnnemy, 1, "CircleEnnemy", 1, true},
    {RacerId::Ennemy1, tags::kEnnemy1, 2, "CircleEnnemy1", 2, true},
    {RacerId::Ennemy2, tags::kEnnemy2, 3, "CircleEnnemy2", 3, true},
    {RacerId::Ennemy3, tags::kEnnemy3, 4, "CircleEnnemy3", 3, false},
}};

// The four racers of a race, the player first: the racer numbers 0 to 3 and the colour slots.
inline constexpr std::size_t kRacersInRace = 4;

constexpr const RacerInfo& Info(RacerId id) { return kRacers[static_cast<std::size_t>(id)]; }

constexpr const RacerInfo* FindByTag(std::string_view tag) {
    for (const RacerInfo& r : kRacers) {
        if (r.tag == tag) return &r;
    }
    return nullptr;
}

constexpr const RacerInfo* FindByNumber(int number) {
    for (const RacerInfo& r : kRacers) {
        if (r.number == number) return &r;
    }
    return nullptr;
}

constexpr std::optional<RacerId> FromTag(std::string_view tag) {
    const RacerInfo* r = FindByTag(tag);
    return r ? std::optional<RacerId>(r->id) : std::nullopt;
}

// The racer number of a tag, or `otherwise` for a tag that is no racer's.
constexpr int NumberOf(std::string_view tag, int otherwise) {
    const RacerInfo* r = FindByTag(tag);
    return r ? r->number : otherwise;
}

// The tag of one of the four racers of a race.
constexpr bool IsRacerTag(std::string_view tag) {
    const RacerInfo* r = FindByTag(tag);
    return r && r->races;
}

// Any racer tag, the spare fifth racer's included.
constexpr bool IsAnyRacerTag(std::string_view tag) { return FindByTag(tag) != nullptr; }

// A racer's own ring tag is "Circle" + its tag; the table spells each out for lookups.
static_assert([] {
    for (const RacerInfo& r : kRacers) {
        if (r.ringTag.substr(0, tags::kRingPrefix.size()) != tags::kRingPrefix) return false;
        if (r.ringTag.substr(tags::kRingPrefix.size()) != r.tag) return false;
    }
    return true;
}());
static_assert([] {
    for (std::size_t i = 0; i < kRacers.size(); ++i) {
        if (static_cast<std::size_t>(kRacers[i].id) != i) return false;
    }
    return true;
}());

}  // namespace racers
