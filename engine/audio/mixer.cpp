/*
 * Sums one-shot voices and one music voice into an output buffer. Play and PlayMusic fill a voice
 * with a view of the caller's samples, not a copy, and playback moves on only when a Mix overload
 * runs. Mix works in chunks of at most kChunk frames: MixChunk adds the active voices in mono,
 * then each sum is clamped and repeated across the channels. Stopping just clears an active flag,
 * which the next chunk honours. Nothing locks here, so calls on one Mixer must not overlap.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// A NaN or infinite gain would spoil every sample it multiplies, so it becomes 0. Finite gains are
// held to 0..4: 6 plays at 4, and -1 is silent.
float SafeGain(float gain) { return std::isfinite(gain) ? std::clamp(gain, 0.0f, 4.0f) : 0.0f; }

float Clamp(float v) {
    // NaN compares false both ways and falls through to silence rather than full scale.
    if (v > 1.0f) return 1.0f;
    if (v < -1.0f) return -1.0f;
    return v == v ? v : 0.0f;
}

}  // namespace

int Mixer::Play(std::span<const float> samples, float gain) {
    if (samples.empty()) return -1;
    int slot = 0;
    for (int i = 0; i < kVoices; ++i) {
        if (!voices_[i].active) {
            slot = i;
            break;
        }
        // Reached only while no free voice has turned up, so with all of them busy the scan ends
        // on the lowest order, the oldest start.
        if (voices_[i].order < voices_[slot].order) slot = i;
    }
    voices_[slot] = Voice{samples, 0, SafeGain(gain), true, false, ++started_};
    return slot;
}

void Mixer::PlayMusic(std::span<const float> samples, float gain) {
    // An empty looping voice would never advance in AddVoice, whose loop would then spin forever,
    // so it must not become active.
    if (samples.empty()) {
        StopMusic();
        return;
    }
    music_ = Voice{samples, 0, SafeGain(gain), true, true, ++started_};
}

void Mixer::StopMusic() { music_.active = false; }

void Mixer::StopAll() {
    for (Voice& v : voices_) v.active = false;
    music_.active = false;
}

void Mixer::StopUsing(const float* data) {
    for (Voice& v : voices_) {
        if (v.samples.data() == data) v.active = false;
    }
    if (music_.samples.data() == data) music_.active = false;
}

int Mixer::ActiveVoices() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

void Mixer::AddVoice(Voice& voice, float* sum, std::size_t frames) {
    std::size_t done = 0;
    // A 100-sample loop fills 256 frames as 100, 100 and 56 samples and resumes at 56. A one-shot
    // that ends early adds nothing to the remaining frames.
    while (done < frames && voice.active) {
        const std::size_t left = voice.samples.size() - voice.position;
        const std::size_t n = std::min(left, frames - done);
        const float* src = voice.samples.data() + voice.position;
        for (std::size_t i = 0; i < n; ++i) sum[done + i] += src[i] * voice.gain;
        done += n;
        voice.position += n;
        if (voice.position >= voice.samples.size()) {
            // A finished one-shot frees its voice here; the music wraps to its first sample.
            voice.position = 0;
            if (!voice.loop) voice.active = false;
        }
    }
}

void Mixer::MixChunk(float* sum, std::size_t frames) {
    std::fill(sum, sum + frames, 0.0f);
    for (Voice& v : voices_) {
        if (v.active) AddVoice(v, sum, frames);
    }
    if (music_.active) AddVoice(music_, sum, frames);
}

void Mixer::Mix(std::span<float> out, int channels) {
    std::fill(out.begin(), out.end(), 0.0f);
    if (channels < 1) return;
    const std::size_t ch = static_cast<std::size_t>(channels);
    const std::size_t frames = out.size() / ch;
    float sum[kChunk];
    for (std::size_t at = 0; at < frames; at += kChunk) {
        const std::size_t n = std::min(kChunk, frames - at);
        MixChunk(sum, n);
        float* dst = out.data() + at * ch;
        for (std::size_t i = 0; i < n; ++i) {
            const float v = Clamp(sum[i]);
            for (std::size_t c = 0; c < ch; ++c) *dst++ = v;
        }
    }
}

void Mixer::Mix(std::span<std::int16_t> out, int channels) {
    std::fill(out.begin(), out.end(), std::int16_t{0});
    if (channels < 1) return;
    const std::size_t ch = static_cast<std::size_t>(channels);
    const std::size_t frames = out.size() / ch;
    float sum[kChunk];
    for (std::size_t at = 0; at < frames; at += kChunk) {
        const std::size_t n = std::min(kChunk, frames - at);
        MixChunk(sum, n);
        std::int16_t* dst = out.data() + at * ch;
        for (std::size_t i = 0; i < n; ++i) {
            // Clamping comes before the conversion, so the result stays within -32767..32767 and
            // cannot overflow the 16-bit sample.
            const auto v = static_cast<std::int16_t>(std::lrint(Clamp(sum[i]) * 32767.0f));
            for (std::size_t c = 0; c < ch; ++c) *dst++ = v;
        }
    }
}

}  // namespace eng
