#pragma once
// The game's sounds, synthesised by code (envelopes over sine, square, triangle and noise, with
// pitch sweeps): the effects "ring", "gate", "knock", "slide", "jump", "finish", "win", "lose",
// "button" and the looping "music".
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"

namespace eng {
class Engine;
}

namespace content {

// Generates every sound and registers it with eng::Audio; once per process (the bank outlives
// the process reset), so later calls cost a look-up. Takes what PrepareSounds made, waiting
// for it if need be.
void RegisterSounds();
// Starts generating the sounds on a worker thread, so that a program can do it while it opens
// its window (the game calls it first thing); RegisterSounds then only registers them.
void PrepareSounds();

// Plays "button" on every click of an interface button or toggle of this engine.
void InstallClickSound(eng::Engine& engine);

const std::vector<std::string_view>& SoundNames();  // the effects, then "music"

// One sound by name, generated afresh (tests and tools); empty samples for an unknown name.
eng::Sound MakeSound(std::string_view name);

}  // namespace content
