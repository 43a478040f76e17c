// The SDL_mixer sound device on SDL's dummy audio output: looping music, overlapping one-shots,
// stop, bad clips, and running silent without an audio device.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/backend/sdl/mixer_device.hpp"
#include "engine/res/resources.hpp"
#include "engine/sys/log.hpp"
#include "support/harness.hpp"

namespace {

// The clips are read through the platform from a content folder of their own: the fixture's
// music and a tone long enough (three seconds) to be still playing when the test looks.
struct TempContent {
  std::string dir;
  ~TempContent() { std::filesystem::remove_all(dir); }
};

const std::string& content() {
  static const TempContent folder{[] {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("escape-mixer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Audio");
    std::filesystem::copy_file(testing_support::fixtures_dir() + "/core/Audio/bgm_test.wav", dir / "Audio/bgm_test.wav",
                               std::filesystem::copy_options::overwrite_existing);
    const std::uint32_t rate = 22050, samples = rate * 3, bytes = samples * 2;
    std::ofstream out(dir / "Audio/tone.wav", std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate), u32(rate * 2),
        u16(2), u16(16), out.write("data", 4), u32(bytes);
    for (std::uint32_t i = 0; i < samples; ++i)
      u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(3000 * std::sin(i * 0.05))));
    return dir.string();
  }()};
  engine::res::set_content_dir(folder.dir);
  return folder.dir;
}

engine::res::AudioClip clip(const std::string& name) {
  content();
  return {"Audio/" + name, name, "Audio/" + name + ".wav"};
}

engine::res::AudioClip long_clip() { return clip("tone"); }

class LogLines {
 public:
  LogLines() : id_(engine::log::add_sink([this](std::string_view l) { lines.emplace_back(l); })) {}
  ~LogLines() { engine::log::remove_sink(id_); }
  int count(const std::string& part) const {
    int n = 0;
    for (auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;

 private:
  int id_;
};

TEST(MixerDevice, MusicLoopsOneShotsOverlapAndStopSilencesAChannel) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  LogLines log;
  auto dev = engine::backend::make_mixer_device();
  ASSERT_NE(dev, nullptr) << (log.lines.empty() ? "" : log.lines.back());
  int music = dev->open_channel(), effects = dev->open_channel();
  EXPECT_NE(music, effects);

  dev->play(music, clip("bgm_test"), true, 0.5f);
  EXPECT_TRUE(dev->is_playing(music));
  EXPECT_TRUE(Mix_PlayingMusic()) << "a looping clip streams as music";
  EXPECT_EQ(Mix_Playing(-1), 0) << "and is not decoded into a channel";
  EXPECT_FALSE(dev->is_playing(effects));
  for (int i = 0; i < 3; ++i) dev->play_one_shot(effects, long_clip(), 1);
  EXPECT_EQ(Mix_Playing(-1), 3) << "three one-shots at once, beside the music";
  EXPECT_FALSE(dev->is_playing(effects)) << "one-shots are not the channel's clip";
  for (int i = 0; i < 10; ++i) dev->play_one_shot(effects, long_clip(), 1);  // more than its voices
  EXPECT_EQ(Mix_Playing(-1), 4) << "the oldest one-shots give way";
  EXPECT_TRUE(Mix_PlayingMusic()) << "the music plays on";

  // A second looping clip while the music streams plays decoded on its own channel.
  dev->play(effects, long_clip(), true, 1);
  EXPECT_TRUE(dev->is_playing(effects));
  EXPECT_TRUE(Mix_PlayingMusic());
  dev->stop(effects);
  EXPECT_EQ(Mix_Playing(-1), 0) << "stopping the effects ends their one-shots and clip";
  EXPECT_TRUE(dev->is_playing(music)) << "not the music";
  dev->set_volume(music, 0.25f);
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 4);
  dev->play(music, long_clip(), false, 1);  // a plain clip in place of the music
  EXPECT_FALSE(Mix_PlayingMusic());
  EXPECT_TRUE(dev->is_playing(music));
  dev->play(music, clip("bgm_test"), true, 1);
  dev->stop(music);
  EXPECT_FALSE(dev->is_playing(music));
  EXPECT_FALSE(Mix_PlayingMusic());

  // A clip that cannot be read is a failed load, reported once; a channel the device never
  // opened is ignored.
  engine::res::AudioClip bad{"Audio/missing", "missing", "Audio/missing.wav"};
  dev->play(music, bad, false, 1);
  dev->play_one_shot(effects, bad, 1);
  EXPECT_FALSE(dev->is_playing(music));
  EXPECT_EQ(log.count("Audio/missing"), 1);
  dev->play(999, long_clip(), false, 1);
  EXPECT_FALSE(dev->is_playing(999));

  dev->close_channel(music);
  EXPECT_EQ(dev->open_channel(), music) << "a closed channel's mixer channels are used again";
}

// The window opens its sound device after the first frame: sources made before it take
// channels on it, and the music that "played" on the silent device goes on there.
TEST(MixerDevice, SourcesMoveToADeviceThatOpensLater) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    engine::AudioSource bgm, se;
    bgm.clip = std::make_shared<engine::res::AudioClip>(clip("bgm_test"));
    bgm.loop = true;
    bgm.set_volume(0.5f);
    bgm.play();
    se.clip = std::make_shared<engine::res::AudioClip>(long_clip());
    se.play();  // a plain clip is over at once on the silent device: nothing to carry over
    auto dev = engine::backend::make_mixer_device();
    ASSERT_NE(dev, nullptr);
    engine::audio::set_device(std::move(dev));
    EXPECT_TRUE(bgm.is_playing());
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    EXPECT_FALSE(se.is_playing());
    se.play_one_shot(long_clip());
    EXPECT_EQ(Mix_Playing(-1), 1) << "the effects channel works on the new device";
    engine::audio::set_device(engine::audio::make_silent_device());
    EXPECT_TRUE(bgm.is_playing()) << "and back on the silent one";
  }
  engine::audio::take_played();
}

TEST(MixerDevice, NoAudioDeviceMeansSilenceAndOneLogLine) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogLines log;
  EXPECT_EQ(engine::backend::make_mixer_device(), nullptr);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.count("runs silent"), 1);
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
