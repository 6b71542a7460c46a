#include "content/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <numbers>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/toggle.h"

namespace content {

namespace {

constexpr float kRate = static_cast<float>(eng::Audio::kSampleRate);
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

enum class Wave { Sine, Square, Triangle, Noise };

// A tiny deterministic noise source: the same sounds every run.
class Noise {
public:
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    std::uint32_t state_ = 22222u;
};

float Midi(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

std::size_t Samples(float seconds) { return static_cast<std::size_t>(seconds * kRate); }

// One note: a pitch gliding from `from` to `to` Hz (exponentially, as the ear hears it), a
// linear attack and an exponential decay to about -60 dB at the end.
struct Note {
    Wave wave = Wave::Sine;
    float from = 440.0f;
    float to = 440.0f;
    float seconds = 0.2f;
    float attack = 0.005f;
    float level = 1.0f;
    float decay = 6.9f;  // the envelope falls by e^-decay over the note
};

// Adds a note into `out` starting at `at` seconds; with `wrap` the tail past the end comes
// round to the start, so a loop has no click at its seam.
void Add(std::vector<float>& out, float at, const Note& n, bool wrap = false) {
    Noise noise;
    const std::size_t start = Samples(at);
    const std::size_t count = Samples(n.seconds);
    const float ratio = std::log(n.to / n.from);
    float phase = 0.0f;
    float held = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at_sample = start + i;
        if (at_sample >= out.size()) {
            if (!wrap || out.empty()) break;
            at_sample %= out.size();
        }
        const float t = static_cast<float>(i) / kRate;
        const float u = static_cast<float>(i) / static_cast<float>(count);
        const float freq = n.from * std::exp(ratio * u);
        phase += freq / kRate;
        phase -= std::floor(phase);
        float v = 0.0f;
        switch (n.wave) {
            case Wave::Sine: v = std::sin(kTau * phase); break;
            case Wave::Square: v = phase < 0.5f ? 0.6f : -0.6f; break;
            case Wave::Triangle: v = 4.0f * std::abs(phase - 0.5f) - 1.0f; break;
            case Wave::Noise:
                // Sample-and-hold at the note's pitch: a higher "pitch" is a brighter hiss.
                if (phase < freq / kRate || i == 0) held = noise.Next();
                v = held;
                break;
        }
        const float attack = n.attack > 0.0f ? std::min(1.0f, t / n.attack) : 1.0f;
        const float env = attack * std::exp(-n.decay * u);
        out[at_sample] += v * env * n.level;
    }
}

// Scales the sound so that its loudest sample sits just under full scale; the registered gain
// then sets how loud it plays beside the others.
eng::Sound Finish(std::vector<float> samples, float gain) {
    float peak = 0.0f;
    for (float v : samples) peak = std::max(peak, std::abs(v));
    if (peak > 0.0f) {
        for (float& v : samples) v *= 0.95f / peak;
    }
    return eng::Sound{std::move(samples), gain};
}

// Notes that all start at once, mixed into `seconds` of sound.
eng::Sound Layered(float seconds, float gain, std::initializer_list<Note> notes) {
    std::vector<float> s(Samples(seconds));
    for (const Note& n : notes) Add(s, 0.0f, n);
    return Finish(std::move(s), gain);
}

eng::Sound Ring() {
    return Layered(0.45f, 0.45f,
                   {{Wave::Sine, Midi(88), Midi(88) * 1.01f, 0.45f, 0.002f, 1.0f, 7.0f},
                    {Wave::Sine, Midi(95), Midi(95), 0.3f, 0.002f, 0.5f, 8.0f},
                    {Wave::Triangle, Midi(76), Midi(76), 0.2f, 0.002f, 0.3f, 6.0f}});
}

eng::Sound Gate() {
    return Layered(0.35f, 0.4f,
                   {{Wave::Square, 330.0f, 880.0f, 0.3f, 0.01f, 0.5f, 4.0f},
                    {Wave::Noise, 2000.0f, 8000.0f, 0.35f, 0.05f, 0.35f, 5.0f}});
}

eng::Sound Knock() {
    return Layered(0.25f, 0.6f,
                   {{Wave::Sine, 160.0f, 45.0f, 0.25f, 0.001f, 1.0f, 6.0f},
                    {Wave::Noise, 3000.0f, 600.0f, 0.06f, 0.0f, 0.6f, 5.0f}});
}

eng::Sound Slide() {
    return Layered(0.5f, 0.35f,
                   {{Wave::Noise, 6000.0f, 1500.0f, 0.5f, 0.08f, 0.8f, 4.5f},
                    {Wave::Sine, 700.0f, 300.0f, 0.4f, 0.04f, 0.25f, 5.0f}});
}

eng::Sound Jump() {
    return Layered(0.28f, 0.35f,
                   {{Wave::Square, 260.0f, 900.0f, 0.22f, 0.005f, 0.7f, 3.5f},
                    {Wave::Sine, 520.0f, 1800.0f, 0.28f, 0.005f, 0.4f, 5.0f}});
}

eng::Sound FinishLine() {
    // A quick rising arpeggio: C, E, G, high C.
    std::vector<float> s(Samples(0.7f));
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        const float f = Midi(notes[i]);
        Add(s, 0.08f * static_cast<float>(i),
            {Wave::Triangle, f, f, i == 3 ? 0.45f : 0.16f, 0.004f, 1.0f, 4.0f});
    }
    return Finish(std::move(s), 0.5f);
}

eng::Sound Win() {
    // A rising arpeggio that lands on a held major chord with a sparkle on top.
    std::vector<float> s(Samples(1.5f));
    const int run[] = {67, 72, 76, 79};
    for (int i = 0; i < 4; ++i) {
        const float f = Midi(run[i]);
        Add(s, 0.1f * static_cast<float>(i), {Wave::Square, f, f, 0.14f, 0.004f, 0.5f, 3.0f});
    }
    for (int note : {72, 76, 79, 84}) {
        const float f = Midi(note);
        Add(s, 0.4f, {Wave::Triangle, f, f, 1.1f, 0.01f, 0.6f, 4.0f});
    }
    Add(s, 0.4f, {Wave::Sine, Midi(96), Midi(96), 0.6f, 0.002f, 0.3f, 6.0f});
    return Finish(std::move(s), 0.55f);
}

eng::Sound Lose() {
    // Four notes falling by semitones, the last one sagging in pitch.
    std::vector<float> s(Samples(1.6f));
    const int run[] = {67, 66, 65, 64};
    for (int i = 0; i < 4; ++i) {
        const float f = Midi(run[i]);
        const bool last = i == 3;
        Add(s, 0.28f * static_cast<float>(i),
            {Wave::Triangle, f, last ? f * 0.8f : f, last ? 0.75f : 0.26f, 0.01f, 1.0f,
             last ? 4.0f : 2.0f});
        Add(s, 0.28f * static_cast<float>(i),
            {Wave::Square, f / 2.0f, last ? f * 0.4f : f / 2.0f, last ? 0.75f : 0.26f, 0.01f, 0.2f,
             last ? 4.0f : 2.0f});
    }
    return Finish(std::move(s), 0.5f);
}

eng::Sound Click() {
    return Layered(0.06f, 0.3f,
                   {{Wave::Sine, 1400.0f, 900.0f, 0.06f, 0.001f, 1.0f, 9.0f},
                    {Wave::Noise, 9000.0f, 9000.0f, 0.01f, 0.0f, 0.3f, 4.0f}});
}

eng::Sound Music() {
    // Four bars of 4/4 at 120 beats a minute (8 s) over C, A minor, F, G: a kick on every beat,
    // hats between, a bass line and a small melody. Tails wrap round so the loop is seamless.
    constexpr float kBeat = 0.5f;
    std::vector<float> s(Samples(16 * kBeat));
    const int roots[] = {48, 45, 41, 43};
    const int chords[][3] = {{60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {59, 62, 67}};
    const int melody[] = {76, 79, 76, 72, 76, 72, 69, 72, 77, 76, 72, 69, 71, 74, 79, 74};
    Noise accents;
    for (int bar = 0; bar < 4; ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            const int index = bar * 4 + beat;
            const float t = static_cast<float>(index) * kBeat;
            Add(s, t, {Wave::Sine, 150.0f, 40.0f, 0.22f, 0.001f, 0.9f, 6.0f}, true);
            Add(s, t + kBeat / 2, {Wave::Noise, 9000.0f, 9000.0f, 0.05f, 0.0f, 0.18f, 6.0f}, true);
            const float root = Midi(roots[bar] + (beat == 2 ? 7 : 0));
            Add(s, t, {Wave::Triangle, root, root, 0.45f, 0.005f, 0.55f, 3.0f}, true);
            for (int note : chords[bar]) {
                const float f = Midi(note);
                if (beat % 2 == 1) {
                    Add(s, t, {Wave::Square, f, f, 0.2f, 0.003f, 0.06f, 4.0f}, true);
                }
            }
            const float m = Midi(melody[index]);
            const float swing = 0.01f * accents.Next();  // a hint of a human hand
            Add(s, t + std::max(0.0f, swing), {Wave::Triangle, m, m, 0.4f, 0.01f, 0.35f, 3.5f},
                true);
        }
    }
    return Finish(std::move(s), 0.3f);
}

struct Maker {
    std::string_view name;
    eng::Sound (*make)();
};

constexpr Maker kMakers[] = {
    {"ring", &Ring},    {"gate", &Gate},         {"knock", &Knock}, {"slide", &Slide},
    {"jump", &Jump},    {"finish", &FinishLine}, {"win", &Win},     {"lose", &Lose},
    {"button", &Click}, {"music", &Music},
};

}  // namespace

const std::vector<std::string_view>& SoundNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const Maker& m : kMakers) out.push_back(m.name);
        return out;
    }();
    return names;
}

eng::Sound MakeSound(std::string_view name) {
    for (const Maker& m : kMakers) {
        if (m.name == name) return m.make();
    }
    return {};
}

namespace {

// The sounds PrepareSounds is generating, in the order of kMakers; taken once.
std::future<std::vector<eng::Sound>>& Pending() {
    static std::future<std::vector<eng::Sound>> pending;
    return pending;
}

}  // namespace

void PrepareSounds() {
    auto& pending = Pending();
    if (pending.valid() || eng::Audio::Has(kMakers[0].name)) return;
    // The makers share nothing (each has its own noise source), so they may run anywhere.
    pending = std::async(std::launch::async, [] {
        std::vector<eng::Sound> made;
        for (const Maker& m : kMakers) made.push_back(m.make());
        return made;
    });
}

void RegisterSounds() {
    std::vector<eng::Sound> made;
    if (auto& pending = Pending(); pending.valid()) made = pending.get();
    for (std::size_t i = 0; i < std::size(kMakers); ++i) {
        const Maker& m = kMakers[i];
        if (eng::Audio::Has(m.name)) continue;
        eng::Audio::Register(std::string(m.name), i < made.size() ? std::move(made[i]) : m.make());
    }
}

void InstallClickSound(eng::Engine& engine) {
    eng::ui::EventSystem::Of(engine).onClick = [](eng::ui::Selectable& clicked) {
        if (dynamic_cast<eng::ui::Button*>(&clicked) || dynamic_cast<eng::ui::Toggle*>(&clicked)) {
            eng::Audio::Play("button");
        }
    };
}

}  // namespace content
