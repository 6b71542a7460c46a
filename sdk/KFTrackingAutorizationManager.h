#pragma once
// The tracking-authorisation main module: once the remote values are fetched it starts the
// consent flow (tracking prompt, location, data-protection prompt) and, when the answers are
// in, signals that the SDK is ready (KFTrackingAutorization.Initialized).
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "sdk/KFModuleMain.h"
#include "sdk/KFTypes.h"

namespace KiteflySdk::TrackingAutorization {

class KFTrackingAutorizationManager : public KFModuleMain<KFTrackingAutorizationManager> {
    ENG_COMPONENT(KFTrackingAutorizationManager)
public:
    static constexpr std::string_view kFullTypeName =
        "KiteflySdk::TrackingAutorization::KFTrackingAutorizationManager";

    // Looks the player's location up and calls the answer once (absent when unknown).
    using LocationAnswer = std::function<void(std::optional<Location>)>;
    using LocationLookup = std::function<void(LocationAnswer)>;

    std::string_view ModuleVersion() const override { return "3.1"; }
    std::string_view ModuleName() const override { return "TrackingAuthorization"; }
    glm::vec4 LogColor() const override {
        return KFDebugSettings::settings().TrackingAuthorization;
    }

    // Installed by the consent area. Without one the location is unknown at once.
    void SetLocationLookup(LocationLookup lookup) { locationLookup_ = std::move(lookup); }

protected:
    void InitializeCallbacks() override;
    void Initialize() override;

private:
    void OnInitialisation();
    void StartATT();
    void EndATT(bool result);
    void InitWithLocalisation(std::optional<Location> location);
    void EndGDPR(bool result);
    void LogResult() const;

    LocationLookup locationLookup_;
};

}  // namespace KiteflySdk::TrackingAutorization
