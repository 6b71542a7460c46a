#pragma once
// Sound effects and music by name behind one global switch (the sound setting). Sounds are mono
// PCM buffers registered by name (the content generates them); a software mixer sums the
// playing ones into the output device. Without a device (headless runs, tests, CI) nothing is
// heard, but the names of the sounds started are still recorded for tests and the scenario
// report. Every call is made from the main thread; the device's callback only mixes.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// One sound: mono samples in [-1, 1] at Audio::kSampleRate, and the gain it plays at.
struct Sound {
    std::vector<float> samples;
    float gain = 1.0f;
};

class Audio {
public:
    static constexpr int kSampleRate = 48000;

    // A one-shot effect by name; no-op when disabled. An unknown name is recorded but silent.
    static void Play(std::string_view name);
    // The looping music voice. Starting the music that already plays keeps it playing; while
    // the sound is off the request is remembered and the music starts when it is turned on.
    static void PlayMusic(std::string_view name);
    static void StopMusic();

    // The sound setting. Turning it off silences every voice at once.
    static void SetEnabled(bool on);
    static bool Enabled();

    // Names of the sounds started (effects and music) since the last Reset, oldest first. A
    // long session keeps only the latest ones (between kMaxStarted / 2 and kMaxStarted).
    static const std::vector<std::string>& Started();
    static constexpr std::size_t kMaxStarted = 20000;

    // Back to a new process: enabled, nothing playing, nothing recorded. Registered sounds and
    // an open device stay (they are content and hardware, not session state).
    static void Reset();

    // The sound bank. Registering a name again replaces the sound (voices playing it stop).
    static void Register(std::string name, Sound sound);
    static bool Has(std::string_view name);
    static void ClearSounds();

    // The output device, used by the windowed game only. Fails quietly (one info line) when
    // there is no audio device.
    static bool OpenDevice();
    static void CloseDevice();
    static bool DeviceOpen();

    // Mixes the next frames into `out` (mono) when no device is open: how tests hear the mix.
    static void Render(std::span<float> out);
    static int ActiveVoices();
    static bool MusicPlaying();
};

}  // namespace eng
