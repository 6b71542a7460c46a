/*
 * Builds the description of an ad impression and prints it as one line. The constructor moves its
 * texts into public fields, and ToString reads those fields when called, so later changes to them
 * show up in the text.
 */
#include "sdk/KFadInfo.h"

#include <utility>

#include "sdk/KFNumberText.h"

namespace KiteflySdk::Ads {

// Six texts stand side by side with the same type, so swapping two arguments still compiles;
// callers must keep this order.
KFadInfo::KFadInfo(std::string adUnitIdentifier, std::string adFormat, std::string networkName,
                   std::string networkPlacement, std::string placement,
                   std::string creativeIdentifier, double revenue, std::string revenuePrecision)
    : AdUnitIdentifier(std::move(adUnitIdentifier)),
      AdFormat(std::move(adFormat)),
      NetworkName(std::move(networkName)),
      NetworkPlacement(std::move(networkPlacement)),
      Placement(std::move(placement)),
      CreativeIdentifier(std::move(creativeIdentifier)),
      Revenue(revenue),
      RevenuePrecision(std::move(revenuePrecision)) {}

std::string KFadInfo::ToString() const {
    return "[AdInfo adUnitIdentifier: " + AdUnitIdentifier + ", adFormat: " + AdFormat +
           ", networkName: " + NetworkName + ", networkPlacement: " + NetworkPlacement +
           ", creativeIdentifier: " + CreativeIdentifier + ", placement: " + Placement +
           ", revenue: " + NumberText(Revenue) + ", revenuePrecision: " + RevenuePrecision + "]";
}

}  // namespace KiteflySdk::Ads
