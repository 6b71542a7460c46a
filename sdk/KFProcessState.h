#pragma once
// The SDK's process-wide statics (the four facades, the call record, the desktop vendor
// stand-ins) registered with eng::ProcessState, so a process reset clears them and the
// scenario report can describe them. Called once at start-up, and by test fixtures;
// registering again only replaces the entries.
namespace KiteflySdk {

void RegisterProcessState();

}  // namespace KiteflySdk
