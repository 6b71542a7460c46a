#pragma once
// The consent vendor's settings asset: the app's asset key on each platform. The keys are
// build content; they go to the vendor's start only, never to a log.
#include <string>
#include <string_view>

namespace KiteflySdk::TrackingAutorization {

class KFOgurySettings {
public:
    static constexpr std::string_view path = "Kitefly/KFOgurySettings";

    // The asset's "oguryAndroidAssetKey" and "oguryIOSAssetKey"; empty when absent (a field
    // of the wrong type is reported by name and left empty).
    static KFOgurySettings Load();

    std::string oguryAndroidAssetKey;
    std::string oguryIOSAssetKey;
};

}  // namespace KiteflySdk::TrackingAutorization
