/*
 * Checks voice mixing on hand-made sample buffers, then the static Audio calls that play sounds by
 * name. The mixer tests start voices from local buffers, pull samples out with Mix and compare
 * levels. The Audio tests share one process-wide state of registered sounds, started names, music
 * and the on/off switch, which the fixture resets around each test. They listen through Render,
 * which stays silent while an open device does the mixing.
 */
#include "engine/audio/audio.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/base/log.h"

namespace eng {
namespace {

using ::testing::ElementsAre;

std::vector<float> Constant(std::size_t n, float v) { return std::vector<float>(n, v); }

// One channel makes the output index equal the frame index. Each call moves the mixer's voices on
// by that many frames, so successive calls continue the same sounds.
std::vector<float> MixMono(Mixer& m, std::size_t frames) {
    std::vector<float> out(frames, 9.0f);  // garbage the mix must overwrite
    m.Mix(out, 1);
    return out;
}

TEST(MixerTest, VoicesSumAndTheSumSaturatesInsteadOfWrapping) {
    struct Case {
        float a, b, sum;
        std::int16_t pcm;
    };
    // 0.75 + 0.75 is 1.5 and is held at 1.0. In 16 bits full scale is 32767 on both sides, so -1.0
    // gives -32767, and 0.5 gives 16383.5, which rounds to 16384.
    const Case cases[] = {
        {0.25f, 0.25f, 0.5f, 16384},     {0.5f, -0.5f, 0.0f, 0},    {0.75f, 0.75f, 1.0f, 32767},
        {-0.75f, -0.75f, -1.0f, -32767}, {1.0f, 1.0f, 1.0f, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " + " << c.b);
        const auto a = Constant(64, c.a);
        const auto b = Constant(64, c.b);
        Mixer floats;
        floats.Play(a, 1.0f);
        floats.Play(b, 1.0f);
        std::vector<float> stereo(2 * 8, 9.0f);
        floats.Mix(stereo, 2);
        for (float v : stereo) EXPECT_FLOAT_EQ(v, c.sum);

        Mixer ints;
        ints.Play(a, 1.0f);
        ints.Play(b, 1.0f);
        std::vector<std::int16_t> pcm(2 * 8, 123);
        ints.Mix(pcm, 2);
        for (std::int16_t v : pcm) EXPECT_EQ(v, c.pcm);
    }
}

TEST(MixerTest, PerVoiceGainScalesItsSamples) {
    const auto a = Constant(16, 0.5f);
    Mixer m;
    m.Play(a, 0.5f);
    m.Play(a, 0.0f);
    EXPECT_FLOAT_EQ(MixMono(m, 4)[0], 0.25f);
}

TEST(MixerTest, AFinishedOneShotFreesItsVoiceAndFallsSilent) {
    // 300 samples: longer than one internal chunk, so the end falls inside the second one.
    const auto a = Constant(300, 0.5f);
    Mixer m;
    m.Play(a, 1.0f);
    auto out = MixMono(m, 200);
    EXPECT_EQ(m.ActiveVoices(), 1);
    EXPECT_FLOAT_EQ(out[199], 0.5f);
    // 200 of the 300 samples are used up, so the last one lands at out[99] and silence starts at
    // out[100].
    out = MixMono(m, 500);
    EXPECT_FLOAT_EQ(out[99], 0.5f);
    EXPECT_FLOAT_EQ(out[100], 0.0f);
    EXPECT_FLOAT_EQ(out[499], 0.0f);
    EXPECT_EQ(m.ActiveVoices(), 0);
}

TEST(MixerTest, TheMusicLoopWrapsAcrossMixCalls) {
    std::vector<float> ramp(10);
    // Ten distinct values, so a skipped or repeated sample at the wrap shows up as a mismatch.
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 10.0f;
    Mixer m;
    m.PlayMusic(ramp, 1.0f);
    std::vector<float> heard;
    // The first two calls stop after 8 of the 10 samples, so the third has to resume at ramp[8] in
    // the middle of the loop.
    for (std::size_t frames : {7u, 1u, 300u, 13u}) {  // 300 crosses a chunk boundary
        const auto out = MixMono(m, frames);
        heard.insert(heard.end(), out.begin(), out.end());
    }
    for (std::size_t i = 0; i < heard.size(); ++i) {
        ASSERT_FLOAT_EQ(heard[i], ramp[i % ramp.size()]) << "frame " << i;
    }
    EXPECT_TRUE(m.MusicPlaying());
    EXPECT_EQ(m.ActiveVoices(), 0);  // the music takes no effect voice
    m.StopMusic();
    EXPECT_FLOAT_EQ(MixMono(m, 1)[0], 0.0f);
}

TEST(MixerTest, BeyondTheCapTheOldestVoiceIsStolen) {
    // Each voice holds its own constant, small enough that the sum never saturates.
    std::vector<std::vector<float>> buffers;
    for (int i = 0; i <= Mixer::kVoices; ++i) {
        buffers.push_back(Constant(1000, 0.001f * static_cast<float>(i + 1)));
    }
    Mixer m;
    for (int i = 0; i < Mixer::kVoices; ++i) m.Play(buffers[i], 1.0f);
    MixMono(m, 10);  // the first voice freeing up would make the check below meaningless
    const int stolen = m.Play(buffers[Mixer::kVoices], 1.0f);
    EXPECT_EQ(stolen, 0);
    EXPECT_EQ(m.ActiveVoices(), Mixer::kVoices);
    float expected = 0.0f;
    // Starts at 1 because buffer 0 belonged to the stolen voice; the new buffer at index kVoices
    // is part of the sum.
    for (int i = 1; i <= Mixer::kVoices; ++i) expected += buffers[i][0];
    EXPECT_NEAR(MixMono(m, 1)[0], expected, 1e-6f);

    // The next one takes the second oldest, not the one just started.
    EXPECT_EQ(m.Play(buffers[0], 1.0f), 1);
}

TEST(MixerTest, StoppingABufferSilencesOnlyTheVoicesReadingIt) {
    const auto a = Constant(100, 0.25f);
    const auto b = Constant(100, 0.5f);
    Mixer m;
    m.Play(a, 1.0f);
    m.Play(a, 1.0f);
    m.Play(b, 1.0f);
    m.PlayMusic(a, 1.0f);
    // The buffer's address picks out what to stop: two effect voices and the music read a, which
    // leaves b alone at 0.5.
    m.StopUsing(a.data());
    EXPECT_EQ(m.ActiveVoices(), 1);
    EXPECT_FALSE(m.MusicPlaying());
    EXPECT_FLOAT_EQ(MixMono(m, 1)[0], 0.5f);
}

TEST(MixerTest, BadInputIsSilentNotLoud) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto ok = Constant(8, 0.5f);
    const std::vector<float> broken = {nan, nan, nan, nan};
    Mixer m;
    EXPECT_EQ(m.Play({}, 1.0f), -1);
    // A gain that is not finite must count as silence, since a NaN in the sum would spoil every
    // other voice in it.
    m.Play(ok, nan);
    m.Play(ok, std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(MixMono(m, 1)[0], 0.0f);

    Mixer n;
    n.Play(broken, 1.0f);
    std::vector<std::int16_t> pcm(4, 7);
    n.Mix(pcm, 1);
    EXPECT_THAT(pcm, ElementsAre(0, 0, 0, 0));

    std::vector<float> odd(3, 9.0f);  // no channels, or a partial frame: silence, no overrun
    n.Mix(odd, 0);
    n.Mix(odd, 2);
    EXPECT_THAT(odd, ElementsAre(0.0f, 0.0f, 0.0f));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Audio::Reset();
        Audio::ClearSounds();
        Log::Clear();
        Audio::Register("beep", Sound{Constant(100, 0.25f), 1.0f});
        Audio::Register("tune", Sound{Constant(10, 0.5f), 1.0f});
    }
    void TearDown() override {
        // Goes first, so that no device callback is still mixing while the sounds are cleared.
        Audio::CloseDevice();
        Audio::Reset();
        Audio::ClearSounds();
    }
    static float Heard() {
        std::vector<float> out(4);
        Audio::Render(out);
        return out[0];
    }
};

TEST_F(AudioTest, PlayRecordsTheNameAndTheSoundIsHeard) {
    Audio::Play("beep");
    Audio::Play("missing");  // recorded, silent
    Audio::PlayMusic("tune");
    EXPECT_THAT(Audio::Started(), ElementsAre("beep", "missing", "tune"));
    EXPECT_FLOAT_EQ(Heard(), 0.75f);
    EXPECT_EQ(Audio::ActiveVoices(), 1);
}

TEST_F(AudioTest, SoundOffIsSilenceAndRecordsNothing) {
    Audio::PlayMusic("tune");
    Audio::Play("beep");
    Audio::SetEnabled(false);  // what was playing stops at once
    EXPECT_FLOAT_EQ(Heard(), 0.0f);
    Audio::Play("beep");
    Audio::PlayMusic("tune");
    EXPECT_FLOAT_EQ(Heard(), 0.0f);
    EXPECT_THAT(Audio::Started(), ElementsAre("tune", "beep"));

    // Back on, the music asked for comes back; the one-shots do not.
    Audio::SetEnabled(true);
    // The restart counts as a new start, hence the second tune.
    EXPECT_THAT(Audio::Started(), ElementsAre("tune", "beep", "tune"));
    EXPECT_FLOAT_EQ(Heard(), 0.5f);
    EXPECT_EQ(Audio::ActiveVoices(), 0);
}

TEST_F(AudioTest, MusicKeepsPlayingWhenAskedAgainAndStopsWhenStopped) {
    Audio::PlayMusic("tune");
    Audio::PlayMusic("tune");
    EXPECT_THAT(Audio::Started(), ElementsAre("tune"));
    // Also drops the remembered request; otherwise switching the sound back on below would restart
    // the tune.
    Audio::StopMusic();
    EXPECT_FALSE(Audio::MusicPlaying());
    EXPECT_FLOAT_EQ(Heard(), 0.0f);
    Audio::SetEnabled(false);
    Audio::SetEnabled(true);  // stopped music stays stopped
    EXPECT_FALSE(Audio::MusicPlaying());
}

TEST_F(AudioTest, MusicAskedForBeforeItsSoundExistsStartsWhenRegistered) {
    Audio::PlayMusic("later");
    EXPECT_FALSE(Audio::MusicPlaying());
    Audio::Register("later", Sound{Constant(10, 0.125f), 1.0f});
    EXPECT_FLOAT_EQ(Heard(), 0.125f);
}

TEST_F(AudioTest, ReplacingAPlayingSoundStopsTheVoicesReadingTheOldOne) {
    Audio::Play("beep");
    Audio::PlayMusic("tune");
    Audio::Register("beep", Sound{Constant(50, 0.125f), 1.0f});
    Audio::Register("tune", Sound{Constant(20, 0.25f), 1.0f});
    EXPECT_EQ(Audio::ActiveVoices(), 0);
    // An old beep voice left running would add 0.25 and make this 0.5.
    EXPECT_FLOAT_EQ(Heard(), 0.25f);  // the music restarts on its new sound
}

TEST_F(AudioTest, ResetSilencesForgetsAndTurnsTheSoundBackOn) {
    Audio::Play("beep");
    Audio::PlayMusic("tune");
    // Switched off first, so that Enabled() below proves Reset turned it on, and the silence
    // proves the tune was forgotten.
    Audio::SetEnabled(false);
    Audio::Reset();
    EXPECT_TRUE(Audio::Enabled());
    EXPECT_TRUE(Audio::Started().empty());
    EXPECT_FLOAT_EQ(Heard(), 0.0f);
    EXPECT_TRUE(Audio::Has("beep"));  // the sounds are content: they stay
}

TEST_F(AudioTest, ALongSessionKeepsOnlyTheLatestNames) {
    for (std::size_t i = 0; i < Audio::kMaxStarted; ++i) Audio::Play("beep");
    EXPECT_EQ(Audio::Started().size(), Audio::kMaxStarted);
    // One name past the limit cuts the full list to half, then adds this one, which gives
    // kMaxStarted / 2 + 1.
    Audio::Play("tune");
    EXPECT_EQ(Audio::Started().size(), Audio::kMaxStarted / 2 + 1);
    EXPECT_EQ(Audio::Started().back(), "tune");
}

TEST_F(AudioTest, WithoutAnAudioDeviceOpeningFailsQuietlyAndSoundsAreStillRecorded) {
    // SDL reads this variable to choose its driver; an unknown name makes opening fail even on a
    // machine with a sound card.
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "no-such-driver", 1), 0);
    EXPECT_FALSE(Audio::OpenDevice());
    // Removed before the checks, since the environment is shared with the tests that follow.
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(Audio::DeviceOpen());
    const auto lines = Log::Entries();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_THAT(lines[0].text, ::testing::StartsWith("Audio: no sound device"));
    Audio::Play("beep");
    EXPECT_THAT(Audio::Started(), ElementsAre("beep"));
}

TEST_F(AudioTest, WithADeviceOpenTheMainThreadHandsOverUnderTheDeviceLock) {
    // SDL's dummy driver runs the callback on its own thread like real hardware would.
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
    const bool open = Audio::OpenDevice();
    unsetenv("SDL_AUDIODRIVER");
    if (!open) GTEST_SKIP() << "SDL has no dummy audio driver here";
    EXPECT_TRUE(Audio::OpenDevice());  // a second open keeps the device
    for (int i = 0; i < 200; ++i) {
        Audio::Play("beep");
        // Alternating names make every call a real change of music, so each turn records two
        // names: 200 * 2 = 400 below.
        Audio::PlayMusic(i % 2 ? "tune" : "beep");
        // Replaces beep's samples while the device thread may be reading them, each time with a
        // new length.
        Audio::Register("beep", Sound{Constant(100 + i, 0.25f), 1.0f});
    }
    EXPECT_FLOAT_EQ(Heard(), 0.0f);  // the device owns the mix
    Audio::ClearSounds();
    Audio::CloseDevice();
    EXPECT_FALSE(Audio::DeviceOpen());
    EXPECT_EQ(Audio::Started().size(), 400u);
}

}  // namespace
}  // namespace eng
