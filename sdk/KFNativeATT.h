#pragma once
// The platform's own tracking-authorisation answer (no prompt on this platform).
#include <string_view>

#include "sdk/KFATTAbstract.h"

namespace KiteflySdk::TrackingAutorization {

class KFNativeATT : public KFATTAbstract<KFNativeATT> {
    ENG_COMPONENT(KFNativeATT)
public:
    static constexpr std::string_view kFullTypeName =
        "KiteflySdk::TrackingAutorization::KFNativeATT";

    std::string_view ModuleVersion() const override { return "3.1"; }
    std::string_view ModuleName() const override { return "ATT"; }
    glm::vec4 LogColor() const override { return KFDebugSettings::settings().ATT; }
};

}  // namespace KiteflySdk::TrackingAutorization
