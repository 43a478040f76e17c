// Engine audio channels on SDL2_mixer channels. Each engine channel owns a block of mixer
// channels: the first plays its clip (looping or not), the others are voices for one-shots so
// that quick effects overlap instead of cutting each other off. Stopping a channel silences
// its one-shots too, as the game expects of "stop the effects".
//
// A looping clip is music: it streams from its file through SDL_mixer's one music stream
// instead of being decoded whole into memory on the frame that starts it. Only one channel
// can hold the stream; a second looping clip meanwhile plays decoded, as any other clip.
#include "engine/backend/sdl/mixer_device.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/asset_rw.hpp"
#include "engine/platform/platform.hpp"
#include "engine/res/media_check.hpp"
#include "engine/sys/log.hpp"

namespace engine::backend {
namespace {

constexpr int kVoicesPerChannel = 4;           // one-shot voices
constexpr int kBlock = 1 + kVoicesPerChannel;  // mixer channels per engine channel

int mixer_volume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

class MixerDevice : public audio::Device {
 public:
  ~MixerDevice() override {
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [file, music] : music_)
      if (music) Mix_FreeMusic(music);
    for (auto& [file, chunk] : chunks_)
      if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  int open_channel() override {
    auto it = std::find(open_.begin(), open_.end(), false);
    std::size_t slot = static_cast<std::size_t>(it - open_.begin());
    if (it == open_.end()) {
      open_.push_back(true);
      Mix_AllocateChannels(static_cast<int>(open_.size()) * kBlock);
    } else {
      *it = true;
    }
    int base = static_cast<int>(slot) * kBlock;
    Mix_GroupChannels(base + 1, base + kVoicesPerChannel, tag(slot));
    for (int c = base; c < base + kBlock; ++c) Mix_Volume(c, MIX_MAX_VOLUME);
    return static_cast<int>(slot) + 1;
  }

  void close_channel(int ch) override {
    if (!valid(ch)) return;
    stop(ch);
    open_[slot(ch)] = false;
  }

  void play(int ch, const res::AudioClip& clip, bool loop, float volume) override {
    if (!valid(ch)) return;
    if (music_channel_ == ch) stop_music();
    if (loop && music_channel_ == 0) {
      if (Mix_Music* m = load_music(clip)) {
        Mix_HaltChannel(base(ch));
        Mix_VolumeMusic(mixer_volume(volume));
        if (Mix_PlayMusic(m, -1) == 0) {
          music_channel_ = ch;
          return;
        }
        log::write("audio: cannot play " + clip.path + ": " + Mix_GetError());
        return;
      }
    }
    Mix_Chunk* chunk = load(clip);
    if (!chunk) return;
    int main = base(ch);
    Mix_Volume(main, mixer_volume(volume));
    Mix_PlayChannel(main, chunk, loop ? -1 : 0);
  }

  void stop(int ch) override {
    if (!valid(ch)) return;
    if (music_channel_ == ch) stop_music();
    for (int c = base(ch); c < base(ch) + kBlock; ++c) Mix_HaltChannel(c);
  }

  void set_volume(int ch, float volume) override {
    if (!valid(ch)) return;
    if (music_channel_ == ch) Mix_VolumeMusic(mixer_volume(volume));
    for (int c = base(ch); c < base(ch) + kBlock; ++c) Mix_Volume(c, mixer_volume(volume));
  }

  void play_one_shot(int ch, const res::AudioClip& clip, float volume) override {
    if (!valid(ch)) return;
    Mix_Chunk* chunk = load(clip);
    if (!chunk) return;
    int t = tag(slot(ch));
    int voice = Mix_GroupAvailable(t);
    if (voice < 0) {
      // Every voice busy: the oldest one gives way.
      voice = Mix_GroupOldest(t);
      if (voice < 0) return;
      Mix_HaltChannel(voice);
    }
    Mix_Volume(voice, mixer_volume(volume));
    Mix_PlayChannel(voice, chunk, 0);
  }

  void set_paused(bool paused) override {
    if (paused) {
      Mix_Pause(-1);
      Mix_PauseMusic();
    } else {
      Mix_Resume(-1);
      Mix_ResumeMusic();
    }
  }

  bool is_playing(int ch) const override {
    if (!valid(ch)) return false;
    if (music_channel_ == ch && Mix_PlayingMusic()) return true;
    return Mix_Playing(base(ch)) != 0;
  }

 private:
  // Channels opened before this device (under the silent one) are not ours: ignored.
  bool valid(int ch) const { return ch >= 1 && static_cast<std::size_t>(ch) <= open_.size() && open_[slot(ch)]; }
  static std::size_t slot(int ch) { return static_cast<std::size_t>(ch - 1); }
  static int base(int ch) { return (ch - 1) * kBlock; }
  static int tag(std::size_t slot) { return static_cast<int>(slot) + 1; }

  // A clip that cannot be read is a failed load: logged once, then silently skipped.
  Mix_Chunk* load(const res::AudioClip& clip) {
    auto it = chunks_.find(clip.file);
    if (it != chunks_.end()) return it->second;
    // The loader trusts the lengths a file gives; one claiming gigabytes is refused before it.
    std::string refusal = "has no file";
    std::optional<std::string> bytes;
    if (!clip.file.empty()) {
      std::string error;
      bytes = platform::current().read_asset(clip.file, res::kMaxSoundBytes, &error);
      refusal = bytes ? res::sound_refusal(*bytes) : "cannot be read: " + error;
      if (!refusal.empty()) refusal = "sound " + platform::current().describe_asset(clip.file) + " " + refusal;
    }
    // The chunk is decoded whole, so the bytes can go once it is made.
    Mix_Chunk* chunk = refusal.empty() ? Mix_LoadWAV_RW(backend::bytes_rw(*bytes), 1) : nullptr;
    if (!chunk) log::write("audio: cannot load " + clip.path + ": " + (refusal.empty() ? Mix_GetError() : refusal));
    chunks_[clip.file] = chunk;
    return chunk;
  }

  // Music opens its file and reads no more than its header here; a file that cannot stream
  // (or any other failure) leaves the clip to the decoded path, which reports it.
  Mix_Music* load_music(const res::AudioClip& clip) {
    auto it = music_.find(clip.file);
    if (it != music_.end()) return it->second;
    SDL_RWops* rw = clip.file.empty() ? nullptr : backend::open_asset_rw(clip.file, res::kMaxMusicBytes, nullptr);
    Mix_Music* m = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    music_[clip.file] = m;
    return m;
  }
  void stop_music() {
    Mix_HaltMusic();
    music_channel_ = 0;
  }

  std::vector<bool> open_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::map<std::string, Mix_Music*> music_;
  int music_channel_ = 0;  // the engine channel streaming music, 0: none
};

}  // namespace

std::unique_ptr<audio::Device> make_mixer_device(std::string* failure) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<audio::Device> {
    std::string line = "audio: no audio device (" + why + "); the game runs silent";
    if (failure)
      *failure = line;
    else
      log::write(line);
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    std::string why = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(why);
  }
  Mix_AllocateChannels(0);
  return std::make_unique<MixerDevice>();
}

}  // namespace engine::backend
