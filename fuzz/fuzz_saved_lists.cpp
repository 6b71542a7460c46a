// The lists the game saves as JSON text in the key-value store, read back from whatever the
// store holds: the battle lists (whole numbers and names) and the two shop lists. A list read
// and saved again reads back the same, and only unreadable text is ever kept aside.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/prefs.h"
#include "fuzz_support.h"
#include "game/economy/ShopItem.h"

namespace {

template <class Item>
bool SameItems(const std::vector<Item>& a, const std::vector<Item>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ToJson(a[i]) != ToJson(b[i])) return false;
    }
    return true;
}

template <class Item>
void ShopList(const std::string& key, std::string_view text) {
    eng::Prefs::SetString(key, text);
    const std::vector<Item> first = shop_list::Load<Item>(key);
    const std::string backup = key + ".unreadable";  // the store was empty before
    if (eng::Prefs::HasKey(backup) && eng::Prefs::GetString(backup) != text)
        fuzz::Broken("the text kept aside is not the text that was saved");
    shop_list::Save(key, first);
    eng::Log::Clear();
    const std::vector<Item> again = shop_list::Load<Item>(key);
    if (eng::Log::Count(eng::LogLevel::Error) != 0)
        fuzz::Broken("a shop list the game saved itself reads as unreadable");
    if (!SameItems(first, again)) fuzz::Broken("a shop list reads back other than it was saved");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Bytes(data, size);
    eng::Prefs::Reset();
    eng::Log::Clear();

    eng::Prefs::SetString("BattleRank", text);
    const std::vector<int> numbers = eng::Prefs::GetIntList("BattleRank");
    eng::Prefs::SetIntList("BattleScore", numbers);
    if (eng::Prefs::GetIntList("BattleScore") != numbers)
        fuzz::Broken("a list of whole numbers reads back other than it was saved");

    eng::Prefs::SetString("BattleName", text);
    const std::vector<std::string> names = eng::Prefs::GetStringList("BattleName");
    eng::Prefs::SetStringList("BattleName", names);
    if (eng::Prefs::GetStringList("BattleName") != names)
        fuzz::Broken("a list of names reads back other than it was saved");

    ShopList<ShopItemBody>("ShopItemBody", text);
    ShopList<ShopItemHat>("ShopItemHat", text);
    eng::Log::Clear();
    return 0;
}
