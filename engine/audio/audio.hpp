// Audio channels. An AudioSource on an object is one channel: a clip with loop, play, stop and
// volume, and one-shots that overlap. The backend's device does the sound; every play is also
// recorded by clip name so tests and replays can check what was heard.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/res/resources.hpp"

namespace engine::audio {

class Device {
 public:
  virtual ~Device() = default;
  virtual int open_channel() = 0;
  virtual void close_channel(int ch) = 0;
  virtual void play(int ch, const res::AudioClip& clip, bool loop, float volume) = 0;
  virtual void stop(int ch) = 0;
  virtual void set_volume(int ch, float volume) = 0;
  virtual void play_one_shot(int ch, const res::AudioClip& clip, float volume) = 0;
  virtual bool is_playing(int ch) const = 0;
  // Holds every sound where it is (the window is hidden) and goes on from there.
  virtual void set_paused(bool /*paused*/) {}
};

// The device in use; by default a silent one that keeps no sound (headless).
Device& device();
// Switches devices at any time (a sound device that opens after the first frame): every
// audio source takes a channel on the new device and goes on with its looping clip there.
void set_device(std::unique_ptr<Device> d);
std::unique_ptr<Device> make_silent_device();
// Pauses or resumes all sound, on this device and on any that replaces it.
void set_paused(bool paused);
bool paused();

// Names of the clips played (music and effects), oldest first; take_played() empties it.
std::vector<std::string> take_played();
const std::vector<std::string>& played();
void record_played(const std::string& name);

}  // namespace engine::audio

namespace engine {

class AudioSource : public Configurable {
 public:
  AudioSource();
  ~AudioSource() override;

  std::shared_ptr<const res::AudioClip> clip;
  bool loop = false;

  void play();
  void stop();
  bool is_playing() const;
  float volume() const { return volume_; }
  void set_volume(float v);
  void play_one_shot(const res::AudioClip& c);

  void configure(const nlohmann::json& j) override;

 private:
  friend void audio::set_device(std::unique_ptr<audio::Device> d);
  int channel_;
  float volume_ = 1;
};

}  // namespace engine
