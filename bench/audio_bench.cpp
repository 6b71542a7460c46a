// The software mixer's cost per frame: a 60 fps frame's worth of output (800 samples at 48 kHz;
// the game's 30 fps frame takes twice as many) with eight effects and the music playing, into
// the device's float stereo and into 16-bit stereo; and the cost of starting an effect by name.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "content/sounds.h"
#include "engine/audio/audio.h"
#include "engine/audio/mixer.h"

namespace {

constexpr std::size_t kFrameSamples = 800;  // 60 fps at 48 kHz
constexpr int kEffects = 8;

// Effects long enough to stay playing through the run, and the game's music.
struct Voices {
    std::vector<float> effect = content::MakeSound("win").samples;
    std::vector<float> music = content::MakeSound("music").samples;

    void KeepPlaying(eng::Mixer& m) {
        while (m.ActiveVoices() < kEffects) m.Play(effect, 0.5f);
        if (!m.MusicPlaying()) m.PlayMusic(music, 0.3f);
    }
};

template <class Sample>
void BM_AudioMixFrame(benchmark::State& state) {
    Voices voices;
    eng::Mixer mixer;
    std::vector<Sample> out(kFrameSamples * 2);
    for (auto _ : state) {
        voices.KeepPlaying(mixer);
        mixer.Mix(out, 2);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kFrameSamples));
}
BENCHMARK(BM_AudioMixFrame<float>)->Name("BM_AudioMixFrame/float_stereo_800");
BENCHMARK(BM_AudioMixFrame<std::int16_t>)->Name("BM_AudioMixFrame/int16_stereo_800");

void BM_AudioPlay(benchmark::State& state) {
    eng::Audio::Reset();
    content::RegisterSounds();
    for (auto _ : state) eng::Audio::Play("ring");
    eng::Audio::Reset();
}
BENCHMARK(BM_AudioPlay);

}  // namespace
