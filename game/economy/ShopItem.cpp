/*
 * Converts shop items to and from JSON, keeps their lists in eng::Prefs, and changes the common
 * parts of an item button. Load parses the text under a key and passes each entry through ItemFrom
 * to the reader for its type, which checks every member it finds; Save writes the same shape back
 * through ToJson. Text that fails at any level is copied to a backup key before Load returns. The
 * button helpers share one convention: a white background tint marks a button that UnSelect must
 * not dim.
 */
#include "game/economy/ShopItem.h"

#include "engine/base/log.h"
#include "engine/core/game_object.h"
#include "engine/platform/prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace {

// Members that are present must have the right type; absent ones keep the defaults.
bool ReadBool(const eng::Json& o, const char* name, bool& out) {
    auto it = o.find(name);
    if (it == o.end()) return true;
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

bool ReadInt(const eng::Json& o, const char* name, int& out) {
    auto it = o.find(name);
    if (it == o.end()) return true;
    // A number with a fraction, such as 12.5, is refused rather than rounded, which makes the
    // whole entry unreadable.
    if (!it->is_number_integer()) return false;
    out = static_cast<int>(it->get<long long>());
    return true;
}

bool ReadString(const eng::Json& o, const char* name, std::string& out) {
    auto it = o.find(name);
    if (it == o.end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

bool ReadColor(const eng::Json& o, const char* name, eng::Color32& out) {
    auto it = o.find(name);
    if (it == o.end()) return true;
    // Exactly four integers from 0 to 255 are accepted: [255, 128, 0, 255] passes, while [255,
    // 128, 0, 300] fails on its last channel. The result is assigned only after all four pass, so
    // a failure leaves the default colour untouched.
    if (!it->is_array() || it->size() != 4) return false;
    std::uint8_t ch[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const eng::Json& v = (*it)[i];
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 255)
            return false;
        ch[i] = static_cast<std::uint8_t>(v.get<long long>());
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

// Gives Load one name to call for either record type; each specialisation forwards to that type's
// reader.
template <class Item>
std::optional<Item> ItemFrom(const eng::Json& entry);

template <>
std::optional<ShopItemBody> ItemFrom(const eng::Json& entry) {
    return ShopItemBodyFrom(entry);
}

template <>
std::optional<ShopItemHat> ItemFrom(const eng::Json& entry) {
    return ShopItemHatFrom(entry);
}

}  // namespace

// The member names must match those in ShopItemBodyFrom: a name changed on one side only would
// read as absent and silently give the default.
eng::Json ToJson(const ShopItemBody& item) {
    return {{"image", item.image},
            {"color", eng::ToJson(item.color)},
            {"price", item.price},
            {"isPurchased", item.isPurchased},
            {"isComingSoon", item.isComingSoon},
            {"isRewarded", item.isRewarded}};
}

eng::Json ToJson(const ShopItemHat& item) {
    return {{"image", item.image},
            {"price", item.price},
            {"isPurchased", item.isPurchased},
            {"isRewarded", item.isRewarded}};
}

std::optional<ShopItemBody> ShopItemBodyFrom(const eng::Json& entry) {
    // One member of the wrong type rejects the whole entry, while an empty object is accepted and
    // gives a default item.
    if (!entry.is_object()) return std::nullopt;
    ShopItemBody item;
    if (!ReadString(entry, "image", item.image) || !ReadColor(entry, "color", item.color) ||
        !ReadInt(entry, "price", item.price) || !ReadBool(entry, "isPurchased", item.isPurchased) ||
        !ReadBool(entry, "isComingSoon", item.isComingSoon) ||
        !ReadBool(entry, "isRewarded", item.isRewarded))
        return std::nullopt;
    return item;
}

std::optional<ShopItemHat> ShopItemHatFrom(const eng::Json& entry) {
    if (!entry.is_object()) return std::nullopt;
    ShopItemHat item;
    if (!ReadString(entry, "image", item.image) || !ReadInt(entry, "price", item.price) ||
        !ReadBool(entry, "isPurchased", item.isPurchased) ||
        !ReadBool(entry, "isRewarded", item.isRewarded))
        return std::nullopt;
    return item;
}

namespace shop_list {

std::string BackupKey(const std::string& key) {
    const std::string base = key + ".unreadable";
    if (!eng::Prefs::HasKey(base)) return base;
    // With ".unreadable" and ".unreadable.2" both taken, the loop returns ".unreadable.3".
    for (int n = 2;; ++n) {
        std::string candidate = base + "." + std::to_string(n);
        if (!eng::Prefs::HasKey(candidate)) return candidate;
    }
}

template <class Item>
std::vector<Item> Load(const std::string& key) {
    std::vector<Item> list;
    if (!eng::Prefs::HasKey(key)) return list;
    const std::string text = eng::Prefs::GetString(key);
    // Stores the raw text exactly as it was read and saves the store at once, since the caller may
    // rewrite the original key as soon as Load returns.
    auto keepAside = [&key, &text](const std::string& why) {
        const std::string backup = BackupKey(key);
        eng::Prefs::SetString(backup, text);
        eng::Prefs::Save();
        eng::Log::Error("Shop list \"" + key + "\" " + why + "; its text is kept under \"" +
                        backup + "\"");
    };
    std::string error;
    const std::optional<eng::Json> doc = eng::ParseJson(text, &error);
    if (!doc) {
        keepAside("is not readable JSON (" + eng::JsonErrorPosition(error) + ")");
        return list;
    }
    // Only an object is searched for "List"; a top-level array or number takes the end iterator
    // and is kept aside below.
    const auto it = doc->is_object() ? doc->find("List") : doc->end();
    if (!doc->is_object() || it == doc->end() || !it->is_array()) {
        keepAside("has no \"List\" array");
        return list;
    }
    std::vector<std::size_t> bad;
    for (std::size_t i = 0; i < it->size(); ++i) {
        std::optional<Item> item = ItemFrom<Item>((*it)[i]);
        if (!item) bad.push_back(i);
        // An unreadable entry still takes its place as a default item, because the position is the
        // item index. If entry 1 of 3 is bad, dropping it would hand entry 2's ownership to item
        // 1.
        list.push_back(item.value_or(Item{}));
    }
    // Checked after the loop so that several bad entries make one backup and one log line, for
    // example "(1, 4)".
    if (!bad.empty()) {
        std::string which;
        for (std::size_t i : bad) which += (which.empty() ? "" : ", ") + std::to_string(i);
        keepAside("has unreadable entries (" + which + ")");
    }
    return list;
}

template <class Item>
void Save(const std::string& key, const std::vector<Item>& list) {
    eng::Json array = eng::Json::array();
    // An empty list is written as {"List":[]}, which Load reads back as empty without making a
    // backup.
    for (const Item& item : list) array.push_back(ToJson(item));
    eng::Prefs::SetString(key, eng::DumpJson(eng::Json{{"List", std::move(array)}}));
}

// Load and Save are defined in this source file, so each item type used elsewhere must be
// instantiated here.
template std::vector<ShopItemBody> Load<ShopItemBody>(const std::string&);
template std::vector<ShopItemHat> Load<ShopItemHat>(const std::string&);
template void Save<ShopItemBody>(const std::string&, const std::vector<ShopItemBody>&);
template void Save<ShopItemHat>(const std::string&, const std::vector<ShopItemHat>&);

}  // namespace shop_list

namespace shop_button {

void ShowChild(eng::GameObject& button, int child, bool on) {
    // A button without that child is left as it is, so templates may omit parts.
    if (eng::GameObject* c = button.Child(child)) c->SetActive(on);
}

void SetBackground(eng::GameObject& button, const std::string& sprite, eng::Color32 color) {
    auto* img = button.GetComponent<eng::ui::Image>();
    if (!img) return;
    img->sprite = sprite;
    // The tint is more than a look: UnSelect later reads it back to decide whether the button
    // stays bright.
    img->color = color.ToFloat();
}

void Disable(eng::GameObject& button, float pictureY, const std::string& unSelectedBack) {
    ShowChild(button, 1, false);
    if (eng::GameObject* picture = button.Child(0)) {
        if (auto* rt = picture->GetComponent<eng::ui::RectTransform>())
            rt->anchoredPosition.y = pictureY;
    }
    // The coming-soon children 4 and 5 are not touched here.
    for (int c : {2, 6, 7, 8}) ShowChild(button, c, false);
    SetBackground(button, unSelectedBack, kWhite);
}

void UnSelect(eng::GameObject& button, const std::string& unSelectedBack) {
    auto* img = button.GetComponent<eng::ui::Image>();
    if (!img) return;
    // Read before SetBackground overwrites the tint, and compared as 8-bit channels rather than
    // floats. A tint of 255, 255, 255, 255 stays white; any other becomes kDimmed, black at alpha
    // 120.
    const bool white = eng::Color32::FromFloat(img->color) == kWhite;
    SetBackground(button, unSelectedBack, white ? kWhite : kDimmed);
}

}  // namespace shop_button
