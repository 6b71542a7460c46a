#pragma once
// A mediation module for game tests: it listens to the facade's interstitial and rewarded
// hooks and answers each request the way a real module does, per a script the test sets.
//   rewarded  Reward: "succeeded" then "success"; Close: "succeeded" then "fail"; NoFill: "fail"
//   interstitial  Show: "success", then the network's interstitial-hidden event; NoFill: "fail"
// A no-fill answers at once. A filled ad starts at once ("succeeded", "success") and, unless
// `hold` is set, ends at once too; with `hold` it stays up in `pending` until Finish(), so a
// test can look at the game while the ad is up.
// eng::ResetProcessState() empties the facade's hooks: make the fixture after it, or Attach().
#include <string>
#include <utility>
#include <vector>

#include "sdk/KFMediation.h"
#include "sdk/vendors/AdNetwork.h"

namespace testing_ads {

class FakeMediation {
public:
    enum class Rewarded { Reward, Close, NoFill };
    enum class Inter { Show, NoFill };

    struct Request {
        bool rewarded = false;
        std::string placement;
        KiteflySdk::Ads::AdCallback callback;
        std::string argString;
        int argInt = 0;
    };

    explicit FakeMediation(Rewarded rv = Rewarded::Reward, Inter inter = Inter::Show)
        : rewardedAnswer(rv), interAnswer(inter) {
        Attach();
    }
    ~FakeMediation() { Detach(); }
    FakeMediation(const FakeMediation&) = delete;
    FakeMediation& operator=(const FakeMediation&) = delete;

    // Subscribes again (after a process reset); never twice.
    void Attach() {
        Detach();
        using KiteflySdk::Ads::KFMediation;
        KFMediation::ShowRV.Subscribe(
            [this](KiteflySdk::Ads::AdCallback cb, std::string placement, std::string s, int i) {
                Take({true, std::move(placement), std::move(cb), std::move(s), i});
            },
            this);
        KFMediation::ShowInter.Subscribe(
            [this](KiteflySdk::Ads::AdCallback cb, std::string placement, std::string s, int i) {
                Take({false, std::move(placement), std::move(cb), std::move(s), i});
            },
            this);
    }
    void Detach() {
        KiteflySdk::Ads::KFMediation::ShowRV.Unsubscribe(this);
        KiteflySdk::Ads::KFMediation::ShowInter.Unsubscribe(this);
    }

    // Ends every held ad, oldest first, with the current script.
    void Finish() {
        std::vector<Request> now = std::move(pending);
        pending.clear();
        for (Request& r : now) End(r);
    }

    Rewarded rewardedAnswer;
    Inter interAnswer;
    bool hold = false;
    std::vector<Request> pending;
    // Placements asked for, in order.
    std::vector<std::string> rewardedAsked;
    std::vector<std::string> interAsked;
    // Times the interstitial-hidden event was raised.
    int hiddenRaised = 0;

private:
    void Take(Request r) {
        (r.rewarded ? rewardedAsked : interAsked).push_back(r.placement);
        const bool noFill =
            r.rewarded ? rewardedAnswer == Rewarded::NoFill : interAnswer == Inter::NoFill;
        if (noFill) {
            Say(r, "fail");
            return;
        }
        // The ad is up.
        Say(r, r.rewarded ? "succeeded" : "success");
        if (hold) {
            pending.push_back(std::move(r));
            return;
        }
        End(r);
    }

    static void Say(const Request& r, const char* status) {
        if (r.callback) r.callback(status, r.argString, r.argInt);
    }

    // The ad goes away: a rewarded one pays or not, an interstitial is hidden.
    void End(const Request& r) {
        if (r.rewarded) {
            Say(r, rewardedAnswer == Rewarded::Reward ? "success" : "fail");
            return;
        }
        Vendors::AdNetwork::AdInfo info;
        info.adUnitIdentifier = "test-inter";
        info.adFormat = "INTER";
        info.networkName = "TestNetwork";
        info.placement = r.placement;
        ++hiddenRaised;
        Vendors::AdNetwork::OnInterstitialHiddenEvent.Raise("test-inter", info);
    }
};

}  // namespace testing_ads
