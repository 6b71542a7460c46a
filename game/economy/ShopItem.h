#pragma once
// The shops' catalogue records and their saved list. A list is kept in the key-value store as
// {"List":[{...},...]}; only each entry's "isPurchased" and the number of entries carry over
// from one run to the next, the rest is rewritten from the catalogue when the shop is built.
// Text that cannot be read is never overwritten in place: it is kept aside under a backup
// key first, so a damaged save cannot wipe what the player bought.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/platform/json.h"

namespace eng {
class GameObject;
}

struct ShopItemBody {
    std::string image;  // sprite name of the swatch
    eng::Color32 color{255, 255, 255, 255};
    int price = 0;
    bool isPurchased = false;
    bool isComingSoon = false;
    bool isRewarded = false;
};

struct ShopItemHat {
    std::string image;  // sprite name of the hat picture
    int price = 0;
    bool isPurchased = false;
    bool isRewarded = false;
};

eng::Json ToJson(const ShopItemBody& item);
eng::Json ToJson(const ShopItemHat& item);
// Reads one saved entry; nullopt when it is not a readable record. Missing members keep the
// record's defaults (they are rewritten from the catalogue anyway).
std::optional<ShopItemBody> ShopItemBodyFrom(const eng::Json& entry);
std::optional<ShopItemHat> ShopItemHatFrom(const eng::Json& entry);

namespace shop_list {

// Where an unreadable list under `key` is kept: key + ".unreadable", then ".unreadable.2"...,
// the first that is free, so an older backup is never replaced.
std::string BackupKey(const std::string& key);

// The saved list under `key`: empty when absent. Unreadable text (or an unreadable entry,
// which reads as an unpurchased record) is copied to a backup key and an error naming the key
// is logged, before anything can write the key again.
template <class Item>
std::vector<Item> Load(const std::string& key);

template <class Item>
void Save(const std::string& key, const std::vector<Item>& list);

}  // namespace shop_list

// The parts of an item button that both shops change: child 0 the picture, child 1 the price,
// 2 the gem icon, 4 and 5 the coming-soon look, 6 to 8 the ad-unlock look.
namespace shop_button {

inline constexpr eng::Color32 kWhite{255, 255, 255, 255};
inline constexpr eng::Color32 kDimmed{0, 0, 0, 120};

void ShowChild(eng::GameObject& button, int child, bool on);
// Owned: no price, the picture lowered to `pictureY`, the gem and ad marks hidden, a white
// unselected background.
void Disable(eng::GameObject& button, float pictureY, const std::string& unSelectedBack);
void SetBackground(eng::GameObject& button, const std::string& sprite, eng::Color32 color);
// White stays white (owned or selected), everything else is dimmed; all on the plain sprite.
void UnSelect(eng::GameObject& button, const std::string& unSelectedBack);

}  // namespace shop_button
