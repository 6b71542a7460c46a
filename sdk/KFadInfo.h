#pragma once
// The description of one paid ad impression, as the mediation module hands it to the revenue
// hooks.
#include <string>

namespace KiteflySdk::Ads {

class KFadInfo {
public:
    KFadInfo(std::string adUnitIdentifier, std::string adFormat, std::string networkName,
             std::string networkPlacement, std::string placement, std::string creativeIdentifier,
             double revenue, std::string revenuePrecision);

    // "[AdInfo adUnitIdentifier: ..., revenuePrecision: ...]". The creative identifier comes
    // before the placement here, unlike the field order; readers of these lines expect it so.
    std::string ToString() const;

    std::string AdUnitIdentifier;
    std::string AdFormat;
    std::string NetworkName;
    std::string NetworkPlacement;
    std::string Placement;
    std::string CreativeIdentifier;
    double Revenue = 0.0;
    std::string RevenuePrecision;
};

}  // namespace KiteflySdk::Ads
