/*
 * Answers each tracking prompt event at once by calling Initialized, asking nobody.
 */
#include "content/ConsentStandIn.h"

#include "sdk/KFTrackingAutorization.h"

namespace content {

using KiteflySdk::TrackingAutorization::KFTrackingAutorization;

void ConsentStandIn::Awake() {
    KFTrackingAutorization::ATTInitialisation.Subscribe(this, &ConsentStandIn::OnTrackingPrompt);
}

// Pairs with Awake, so the static event keeps no handler on a destroyed component.
void ConsentStandIn::OnDestroy() {
    KFTrackingAutorization::ATTInitialisation.Unsubscribe(this, &ConsentStandIn::OnTrackingPrompt);
}

void ConsentStandIn::OnTrackingPrompt() {
    ++_prompts;
    KFTrackingAutorization::Initialized();
}

}  // namespace content
