#pragma once
// Settings assets ("Kitefly/Debug/KFDebugSettings" and the others) are JSON files under the
// assets folder, named by their path plus ".json". The folder is the build's assets folder;
// tests point it at a folder of their own.
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/platform/json.h"

namespace KiteflySdk {

class KFSettingsAsset {
public:
    static std::filesystem::path Root();
    static void SetRoot(std::filesystem::path root);
    static void Reset();  // back to the build's assets folder

    static std::filesystem::path FileFor(std::string_view assetPath);

    // The asset's JSON object. A missing asset is an ordinary answer (nullopt, nothing logged);
    // one that cannot be read, is not JSON or is not an object gives nullopt and one error
    // naming the file.
    static std::optional<eng::Json> Load(std::string_view assetPath);

    // Reads the number `field` of an asset's object into `out` when it lies within [lo, hi];
    // anything else is reported, naming the asset's file, and `out` keeps its default.
    static void ReadNumber(std::string_view assetPath, const eng::Json& object,
                           std::string_view field, double lo, double hi, double& out);
    // The same for a text and a true/false field; the message names the field, never its
    // value (a text may be a key).
    static void ReadText(std::string_view assetPath, const eng::Json& object,
                         std::string_view field, std::string& out);
    static void ReadFlag(std::string_view assetPath, const eng::Json& object,
                         std::string_view field, bool& out);
};

}  // namespace KiteflySdk
