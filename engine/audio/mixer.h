#pragma once
// The software mixer: a fixed set of one-shot voices and one looping music voice, summed into
// the output with the sum clamped to full scale (a loud moment saturates, it never wraps
// around). Mixing neither allocates nor frees, so the device's callback can call it; the
// owner serialises calls (the device lock) and keeps every buffer alive while a voice plays it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace eng {

class Mixer {
public:
    static constexpr int kVoices = 16;

    // Starts a one-shot. When every voice is busy the one started longest ago is stolen (the
    // newest event is the one the player is looking at). Returns the voice used, or -1 for an
    // empty buffer.
    int Play(std::span<const float> samples, float gain);
    // The music voice loops its buffer until stopped; starting it again restarts it.
    void PlayMusic(std::span<const float> samples, float gain);
    void StopMusic();
    void StopAll();
    // Stops every voice reading the buffer that starts at `data` (the buffer is about to go).
    void StopUsing(const float* data);

    // Writes the next frames of the sum over `out`, each mono sample repeated on `channels`
    // interleaved channels, and moves every voice on. A partial last frame is left silent.
    void Mix(std::span<float> out, int channels);
    void Mix(std::span<std::int16_t> out, int channels);

    int ActiveVoices() const;  // one-shots playing, the music not counted
    bool MusicPlaying() const { return music_.active; }

private:
    struct Voice {
        std::span<const float> samples;
        std::size_t position = 0;
        float gain = 1.0f;
        bool active = false;
        bool loop = false;
        std::uint64_t order = 0;  // when it started: the oldest is stolen first
    };

    static constexpr std::size_t kChunk = 256;

    // Sums the next `frames` mono samples of every voice into `sum` (at most kChunk).
    void MixChunk(float* sum, std::size_t frames);
    static void AddVoice(Voice& voice, float* sum, std::size_t frames);

    std::array<Voice, kVoices> voices_{};
    Voice music_{};
    std::uint64_t started_ = 0;
};

}  // namespace eng
