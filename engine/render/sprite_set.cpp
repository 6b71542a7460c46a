/*
 * Two process-wide lists hold the state: makers by name, and the names that text tags index.
 * Registration fills them, Make looks a name up and runs its maker, and ResetStatics empties both.
 * The lists are independent, so text names may be set before their makers are registered.
 */
#include "engine/render/sprite_set.h"

#include <algorithm>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/process_state.h"

namespace eng {
namespace {

struct Entry {
    std::string name;
    SpriteMaker maker;
};

// Few sprites, looked up when the atlas first meets a name: a list in registration order.
std::vector<Entry>& Entries() {
    // Built on the first call, so registering during static initialisation works in whatever order
    // the files are initialised.
    static std::vector<Entry> entries;
    return entries;
}

std::vector<std::string>& TextSprites() {
    static std::vector<std::string> names;
    return names;
}

// The engine's process reset lives below the renderer: the set hands it its reset instead.
void RegisterReset() { ProcessState::Register("SpriteSet", &SpriteSet::ResetStatics); }

// The pointer leads into the list and goes stale once the list grows or is cleared.
const Entry* Find(std::string_view name) {
    const auto& entries = Entries();
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return e.name == name; });
    return it == entries.end() ? nullptr : &*it;
}

}  // namespace

void SpriteSet::Register(const std::string& name, SpriteMaker maker) {
    if (name.empty() || !maker) {
        Log::Error("SpriteSet: a sprite needs a name and a maker (\"" + name + "\" refused)");
        return;
    }
    RegisterReset();
    auto& entries = Entries();
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return e.name == name; });
    if (it != entries.end()) {
        // Replacing in place keeps the entry's position, which Names relies on for its order.
        it->maker = std::move(maker);
    } else {
        entries.push_back({name, std::move(maker)});
    }
}

void SpriteSet::SetTextSprites(std::vector<std::string> names) {
    RegisterReset();
    TextSprites() = std::move(names);
}

std::optional<SpriteImage> SpriteSet::Make(std::string_view name) {
    const Entry* e = Find(name);
    if (!e) return std::nullopt;
    // The maker runs on every call, as nothing is cached here. The sizes are checked as positive
    // before they are cast, since a negative one would become huge; a 16 x 16 image must hold
    // exactly 1024 bytes.
    SpriteImage img = e->maker();
    // The atlas copies width x height pixels from the image: a short one would be read past.
    if (img.width <= 0 || img.height <= 0 ||
        img.rgba.size() !=
            static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4) {
        Log::Error("SpriteSet: the sprite \"" + e->name + "\" is not " + std::to_string(img.width) +
                   " x " + std::to_string(img.height) + " RGBA pixels; it is not drawn");
        return std::nullopt;
    }
    return img;
}

// Does not run the maker, so a name can be present and Make still return nothing.
bool SpriteSet::Has(std::string_view name) { return Find(name) != nullptr; }

std::string SpriteSet::TextSpriteName(int index) {
    const auto& names = TextSprites();
    if (names.empty()) return {};
    const int n = static_cast<int>(names.size());
    // The second modulo handles negative indices: with three names, -1 gives (-1 + 3) % 3 = 2, the
    // last one, and 3 gives 0. The empty check above avoids a modulo by zero.
    return names[static_cast<std::size_t>(((index % n) + n) % n)];
}

int SpriteSet::TextSpriteCount() { return static_cast<int>(TextSprites().size()); }

std::vector<std::string> SpriteSet::Names() {
    std::vector<std::string> names;
    for (const Entry& e : Entries()) names.push_back(e.name);
    return names;
}

void SpriteSet::ResetStatics() {
    Entries().clear();
    TextSprites().clear();
}

}  // namespace eng
