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
#include "engine/sys/log.hpp"
#include "support/harness.hpp"

namespace {

engine::res::AudioClip clip(const std::string& name) {
  return {"Audio/" + name, name, testing_support::fixtures_dir() + "/core/Audio/" + name + ".wav"};
}

// A clip long enough (three seconds of a tone) to be still playing when the test looks.
struct TempFile {
  std::string path;
  ~TempFile() { std::filesystem::remove(path); }
};

engine::res::AudioClip long_clip() {
  static const TempFile file{[] {
    std::string path = (std::filesystem::temp_directory_path() / ("escape-mixer-tone-" + std::to_string(::getpid()) + ".wav")).string();
    const std::uint32_t rate = 22050, samples = rate * 3, bytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate), u32(rate * 2),
        u16(2), u16(16), out.write("data", 4), u32(bytes);
    for (std::uint32_t i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(3000 * std::sin(i * 0.05))));
    return path;
  }()};
  return {"Audio/tone", "tone", file.path};
}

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
  EXPECT_FALSE(dev->is_playing(effects));
  for (int i = 0; i < 3; ++i) dev->play_one_shot(effects, long_clip(), 1);
  EXPECT_EQ(Mix_Playing(-1), 4) << "three one-shots at once, beside the music";
  EXPECT_FALSE(dev->is_playing(effects)) << "one-shots are not the channel's clip";
  for (int i = 0; i < 10; ++i) dev->play_one_shot(effects, long_clip(), 1);  // more than its voices
  EXPECT_EQ(Mix_Playing(-1), 5) << "the oldest one-shots give way; the music plays on";

  dev->stop(effects);
  EXPECT_EQ(Mix_Playing(-1), 1) << "stopping the effects ends their one-shots, not the music";
  dev->set_volume(music, 0.25f);
  EXPECT_TRUE(dev->is_playing(music));
  dev->stop(music);
  EXPECT_FALSE(dev->is_playing(music));

  // A clip that cannot be read is a failed load, reported once; a channel the device never
  // opened is ignored.
  engine::res::AudioClip bad{"Audio/missing", "missing", "/nonexistent/missing.wav"};
  dev->play(music, bad, false, 1);
  dev->play_one_shot(effects, bad, 1);
  EXPECT_FALSE(dev->is_playing(music));
  EXPECT_EQ(log.count("Audio/missing"), 1);
  dev->play(999, long_clip(), false, 1);
  EXPECT_FALSE(dev->is_playing(999));

  dev->close_channel(music);
  EXPECT_EQ(dev->open_channel(), music) << "a closed channel's mixer channels are used again";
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
