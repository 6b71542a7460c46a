#pragma once
// Registers the game's shared statics with the process state: their resets for tests and
// their values for the scenario report.
namespace game {
void RegisterProcessState();
}
