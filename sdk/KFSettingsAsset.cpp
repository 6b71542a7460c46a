/*
 * Maps an asset path to a JSON file below a root folder, parses it, and copies checked fields into
 * the caller's variables. Load yields the object; the caller then hands it to ReadNumber, ReadText
 * or ReadFlag, where the asset path serves only to name the file in an error. These leave the
 * variable untouched when a check fails, so it must hold its default before the call.
 */
#include "sdk/KFSettingsAsset.h"

#include <cmath>
#include <string>
#include <system_error>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/platform/data_folder.h"

#ifndef TORUS_ASSETS_DIR
#define TORUS_ASSETS_DIR "content/assets"
#endif

namespace KiteflySdk {
namespace {

std::optional<std::filesystem::path>& RootOverride() {
    static std::optional<std::filesystem::path> root;
    return root;
}

}  // namespace

std::filesystem::path KFSettingsAsset::Root() {
    const auto& root = RootOverride();
    // An override holding an empty path still wins, because the test is whether one was set.
    return root ? *root : std::filesystem::path(TORUS_ASSETS_DIR);
}

void KFSettingsAsset::SetRoot(std::filesystem::path root) {
    eng::ProcessState::Register("KFSettingsAsset", &KFSettingsAsset::Reset);
    RootOverride() = std::move(root);
}

void KFSettingsAsset::Reset() { RootOverride().reset(); }

std::filesystem::path KFSettingsAsset::FileFor(std::string_view assetPath) {
    // The suffix is appended as text, so a dot in the name survives: "A/B.v2" becomes
    // "A/B.v2.json", not "A/B.json".
    return Root() / (std::string(assetPath) + ".json");
}

std::optional<eng::Json> KFSettingsAsset::Load(std::string_view assetPath) {
    const std::filesystem::path file = FileFor(assetPath);
    std::error_code ec;
    // symlink_status looks at the link itself, so a link to a missing file counts as present and
    // ends in the read error below instead of passing for an absent asset.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return std::nullopt;
    const auto text = eng::ReadTextFile(file);
    if (!text) {
        eng::Log::Error("Settings asset " + file.string() + " cannot be read: defaults are used");
        return std::nullopt;
    }
    std::string error;
    auto parsed = eng::ParseJson(*text, &error);
    if (!parsed) {
        eng::Log::Error("Settings asset " + file.string() + " is not valid JSON " +
                        eng::JsonErrorPosition(error) + ": defaults are used");
        return std::nullopt;
    }
    // Text such as [] or 3 is valid JSON but has no named fields for the Read methods to look up.
    if (!parsed->is_object()) {
        eng::Log::Error("Settings asset " + file.string() +
                        " must hold a JSON object: defaults are used");
        return std::nullopt;
    }
    return parsed;
}

void KFSettingsAsset::ReadNumber(std::string_view assetPath, const eng::Json& object,
                                 std::string_view field, double lo, double hi, double& out) {
    const auto it = object.find(field);
    if (it == object.end()) return;
    // Both bounds are included: with lo 0 and hi 1, 1.0 is taken and 1.5 is reported. isfinite
    // matters when a bound is itself infinite.
    if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= lo &&
        it->get<double>() <= hi) {
        out = it->get<double>();
        return;
    }
    eng::Log::Error("Settings asset " + FileFor(assetPath).string() + ": \"" + std::string(field) +
                    "\" must be a number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                    ": the default is used");
}

void KFSettingsAsset::ReadText(std::string_view assetPath, const eng::Json& object,
                               std::string_view field, std::string& out) {
    const auto it = object.find(field);
    if (it == object.end()) return;
    if (it->is_string()) {
        out = it->get<std::string>();
        return;
    }
    eng::Log::Error("Settings asset " + FileFor(assetPath).string() + ": \"" + std::string(field) +
                    "\" must be a text");
}

void KFSettingsAsset::ReadFlag(std::string_view assetPath, const eng::Json& object,
                               std::string_view field, bool& out) {
    const auto it = object.find(field);
    if (it == object.end()) return;
    // Nothing is converted: 1 or "true" is reported, and the flag keeps its value.
    if (it->is_boolean()) {
        out = it->get<bool>();
        return;
    }
    eng::Log::Error("Settings asset " + FileFor(assetPath).string() + ": \"" + std::string(field) +
                    "\" must be true or false");
}

}  // namespace KiteflySdk
