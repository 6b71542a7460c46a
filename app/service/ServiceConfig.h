#pragma once
// What the service serves and how: the shared key, the body cap, and the configurations and
// A/B tests of each app. Read from a JSON file:
//   {"serviceKey": "...", "maxBodyBytes": 65536, "publicUrl": "https://config.example.com",
//    "replayWindowSeconds": 600,
//    "entries": [{"type": "CONFIG", "name": ..., "app_id": ..., "params": {...}},
//                {"type": "ABTEST", "name": ..., "app_id": ..., "endTs": ...,
//                 "cohorts": [{"params": {...}}, {"param_name": "", "param_value": ""}]}],
//    "geo": {"default": {...}, "addresses": {...}, "override": ...}}   (see GeoTable.h)
// Every member is optional; the environment variable KITEFLY_SERVICE_KEY wins over
// "serviceKey". The key never appears in a message.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/service/GeoTable.h"
#include "app/service/IntakeLimits.h"
#include "engine/platform/json.h"

namespace service {

struct ServiceConfig {
    static constexpr const char* kKeyVariable = "KITEFLY_SERVICE_KEY";
    static constexpr std::size_t kKeyLength = 16;
    static constexpr std::size_t kDefaultMaxBodyBytes = 64 * 1024;
    // Ten minutes: far longer than a client waits before it sends a post again, and short
    // enough that the digests kept stay few.
    static constexpr std::int64_t kDefaultReplayWindowSeconds = 600;
    static constexpr std::int64_t kMaxReplayWindowSeconds = 7 * 24 * 3600;

    std::string key;
    std::size_t maxBodyBytes = kDefaultMaxBodyBytes;
    // The base address clients sign with, when the service sits behind a proxy; empty: the
    // request's own "http://" + Host.
    std::string publicUrl;
    // A tracking post whose body (signature and all) was stored less than this long ago is
    // answered as accepted and not stored again: a replay, or a client sending again a post
    // whose answer it missed. 0: every post is stored.
    std::int64_t replayWindowSeconds = kDefaultReplayWindowSeconds;
    // Time-outs, caps and workers of the front door (not in the file; see the command line).
    IntakeLimits limits;
    // Checked entries; every one has an "id" (derived from app and name when the file has
    // none).
    eng::Json entries = eng::Json::array();
    // Where clients are, for "/v1/geo". Without a "geo" member no location is known.
    GeoTable geo;

    // Checks the document. The key is not required here (it may come from the environment).
    static std::optional<ServiceConfig> FromJson(const eng::Json& document, std::string* error);
    // The file (when given), then the environment; fails without a 16-character key.
    static std::optional<ServiceConfig> Load(const std::optional<std::filesystem::path>& file,
                                             std::string* error);
    // Why the key is unusable, or empty.
    static std::string KeyProblem(const std::string& key);
};

}  // namespace service
