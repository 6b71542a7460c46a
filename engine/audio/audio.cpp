#include "engine/audio/audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "engine/audio/mixer.h"
#include "engine/base/log.h"

namespace eng {

namespace {

struct State {
    bool enabled = true;
    std::vector<std::string> started;
    std::string music;      // the music asked for, kept while the sound is off
    bool music_on = false;  // it was started and not stopped since
    std::map<std::string, Sound, std::less<>> bank;
    Mixer mixer;
    SDL_AudioDeviceID device = 0;
    int channels = 1;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // A device left open at exit must stop calling into the mixer before the mixer goes.
    ~State() {
        if (device != 0) SDL_CloseAudioDevice(device);
    }
};

State& S() {
    static State state;
    return state;
}

// Holds the device's lock while the main thread changes the mixer, so the callback never sees a
// half-made change. Without a device there is no other thread and nothing to lock.
class MixerLock {
public:
    MixerLock() : device_(S().device) {
        if (device_ != 0) SDL_LockAudioDevice(device_);
    }
    ~MixerLock() {
        if (device_ != 0) SDL_UnlockAudioDevice(device_);
    }
    MixerLock(const MixerLock&) = delete;
    MixerLock& operator=(const MixerLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

// The system's sound libraries print their own complaints to standard error while SDL looks
// for a device; without one that is half a dozen lines for what is one info line of ours. The
// probe runs at start-up, before the game writes anything, so standard error is muted meanwhile.
class QuietStderr {
public:
    QuietStderr() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

void Callback(void* /*userdata*/, Uint8* stream, int len) {
    // SDL holds the device lock around this call.
    State& s = S();
    auto* out = reinterpret_cast<float*>(stream);
    s.mixer.Mix(std::span<float>(out, static_cast<std::size_t>(len) / sizeof(float)), s.channels);
}

void Record(State& s, std::string_view name) {
    // Dropping the older half at once keeps the cost per sound constant.
    if (s.started.size() >= Audio::kMaxStarted) {
        s.started.erase(s.started.begin(), s.started.begin() + Audio::kMaxStarted / 2);
    }
    s.started.emplace_back(name);
}

void StartMusic(State& s) {
    s.music_on = true;
    Record(s, s.music);
    const auto it = s.bank.find(s.music);
    MixerLock lock;
    if (it == s.bank.end()) {
        s.mixer.StopMusic();
    } else {
        s.mixer.PlayMusic(it->second.samples, it->second.gain);
    }
}

}  // namespace

void Audio::Play(std::string_view name) {
    State& s = S();
    if (!s.enabled) return;
    Record(s, name);
    const auto it = s.bank.find(name);
    if (it == s.bank.end()) return;
    MixerLock lock;
    s.mixer.Play(it->second.samples, it->second.gain);
}

void Audio::PlayMusic(std::string_view name) {
    State& s = S();
    if (s.music == name && (s.music_on || !s.enabled)) return;
    s.music = name;
    s.music_on = false;
    if (s.enabled) StartMusic(s);
}

void Audio::StopMusic() {
    State& s = S();
    s.music.clear();
    s.music_on = false;
    MixerLock lock;
    s.mixer.StopMusic();
}

void Audio::SetEnabled(bool on) {
    State& s = S();
    if (s.enabled == on) return;
    s.enabled = on;
    if (!on) {
        s.music_on = false;
        MixerLock lock;
        s.mixer.StopAll();
    } else if (!s.music.empty()) {
        StartMusic(s);
    }
}

bool Audio::Enabled() { return S().enabled; }

const std::vector<std::string>& Audio::Started() { return S().started; }

void Audio::Reset() {
    State& s = S();
    {
        MixerLock lock;
        s.mixer.StopAll();
    }
    s.enabled = true;
    s.started.clear();
    s.music.clear();
    s.music_on = false;
}

void Audio::Register(std::string name, Sound sound) {
    State& s = S();
    const auto it = s.bank.find(name);
    MixerLock lock;
    if (it != s.bank.end()) {
        s.mixer.StopUsing(it->second.samples.data());
        it->second = std::move(sound);
    } else {
        s.bank.emplace(std::move(name), std::move(sound));
    }
    // Music asked for before its sound was there starts now.
    if (s.music_on) {
        const auto music = s.bank.find(s.music);
        if (music != s.bank.end() && !s.mixer.MusicPlaying()) {
            s.mixer.PlayMusic(music->second.samples, music->second.gain);
        }
    }
}

bool Audio::Has(std::string_view name) { return S().bank.contains(name); }

void Audio::ClearSounds() {
    State& s = S();
    MixerLock lock;
    s.mixer.StopAll();
    s.bank.clear();
    s.music_on = false;
}

bool Audio::OpenDevice() {
    State& s = S();
    if (s.device != 0) return true;
    std::optional<QuietStderr> quiet(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quiet.reset();
        Log::Info(std::string("Audio: no sound device (") + SDL_GetError() + ")");
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &Callback;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes, so the mixer always
    // writes 48 kHz float stereo.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    quiet.reset();
    if (device == 0) {
        Log::Info(std::string("Audio: no sound device (") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    s.channels = have.channels;
    s.device = device;
    SDL_PauseAudioDevice(device, 0);
    Log::Info(std::string("Audio: sound on ") + SDL_GetCurrentAudioDriver());
    return true;
}

void Audio::CloseDevice() {
    State& s = S();
    if (s.device == 0) return;
    SDL_CloseAudioDevice(s.device);  // waits for a running callback to return
    s.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Audio::DeviceOpen() { return S().device != 0; }

void Audio::Render(std::span<float> out) {
    State& s = S();
    if (s.device != 0) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    s.mixer.Mix(out, 1);
}

int Audio::ActiveVoices() {
    MixerLock lock;
    return S().mixer.ActiveVoices();
}

bool Audio::MusicPlaying() {
    MixerLock lock;
    return S().mixer.MusicPlaying();
}

}  // namespace eng
