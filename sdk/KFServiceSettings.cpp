/*
 * Builds the settings in layers: member defaults, then the asset's fields, then the environment. A
 * field of the wrong type or range is logged through Malformed and keeps its default, while the
 * others are still read. Load does not refuse incomplete settings; Problem tells afterwards why
 * requests cannot be made.
 */
#include "sdk/KFServiceSettings.h"

#include <cmath>
#include <cstdlib>

#include "engine/base/log.h"
#include "sdk/KFSettingsAsset.h"

namespace KiteflySdk {
namespace {

void Malformed(std::string_view field, std::string_view expected) {
    eng::Log::Error("Settings asset " + KFSettingsAsset::FileFor(KFServiceSettings::path).string() +
                    ": \"" + std::string(field) + "\" must be " + std::string(expected));
}

}  // namespace

KFServiceSettings KFServiceSettings::Load() {
    KFServiceSettings out;
    if (const auto asset = KFSettingsAsset::Load(path)) {
        if (const auto it = asset->find("serviceUrl"); it != asset->end()) {
            if (it->is_string()) {
                out.serviceUrl = it->get<std::string>();
            } else {
                Malformed("serviceUrl", "a text");
            }
        }
        if (const auto it = asset->find("serviceKey"); it != asset->end()) {
            // The message names the field only: the value may be a key.
            if (it->is_string()) {
                out.serviceKey = it->get<std::string>();
            } else {
                Malformed("serviceKey", "a text");
            }
        }
        if (const auto it = asset->find("timeoutSeconds"); it != asset->end()) {
            // -1 stands for a value that is no number, so it fails the range test below and shares
            // its error.
            const double seconds = it->is_number() ? it->get<double>() : -1.0;
            if (seconds > 0.0 && seconds <= 600.0) {
                out.timeout = std::chrono::milliseconds(std::llround(seconds * 1000.0));
                // A tiny positive setting can round to nothing: 0.0004 s is 0.4 ms, becomes 0 and
                // is raised to 1 ms.
                if (out.timeout.count() == 0) out.timeout = std::chrono::milliseconds(1);
            } else {
                Malformed("timeoutSeconds", "a number of seconds above 0 and at most 600");
            }
        }
    }
    // Only an unset variable gives null; one set to an empty text replaces the asset's value too,
    // and Problem then reports it as not set.
    if (const char* url = std::getenv(kUrlVariable)) out.serviceUrl = url;
    if (const char* key = std::getenv(kKeyVariable)) out.serviceKey = key;
    while (!out.serviceUrl.empty() && out.serviceUrl.back() == '/') out.serviceUrl.pop_back();
    return out;
}

std::string KFServiceSettings::Problem() const {
    const auto from = [](const char* variable) {
        return std::string(" (") + variable + " or " + std::string(path) + ")";
    };
    if (serviceUrl.empty()) return "no service address is set" + from(kUrlVariable);
    if (serviceKey.empty()) return "no service key is set" + from(kKeyVariable);
    if (serviceKey.size() != kKeyLength) {
        return "the service key is not " + std::to_string(kKeyLength) + " characters long" +
               from(kKeyVariable);
    }
    return {};
}

}  // namespace KiteflySdk
