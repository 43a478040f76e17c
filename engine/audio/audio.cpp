/*
 * Routes every source's sound to one replaceable device and keeps a list of live sources so that a
 * new device can take them over. A channel number belongs to the device that opened it, so
 * set_device() gives each source a new one. Volume, loop and the pause flag are kept on this side,
 * which lets them survive the switch. Clip names are logged before the device is called, whichever
 * device is in use.
 */
#include "engine/audio/audio.hpp"

#include <algorithm>
#include <map>

namespace engine::audio {
namespace {

class SilentDevice : public Device {
 public:
  int open_channel() override { return next_++; }
  void close_channel(int ch) override { playing_.erase(ch); }
  void play(int ch, const res::AudioClip&, bool loop, float) override { playing_[ch] = loop; }
  void stop(int ch) override { playing_.erase(ch); }
  void set_volume(int, float) override {}
  void play_one_shot(int, const res::AudioClip&, float) override {}
  // A looping clip "plays" until stopped; a plain one is over at once.
  bool is_playing(int ch) const override {
    auto it = playing_.find(ch);
    return it != playing_.end() && it->second;
  }

 private:
  int next_ = 1;
  std::map<int, bool> playing_;
};

std::unique_ptr<Device>& current() {
  static std::unique_ptr<Device> d = std::make_unique<SilentDevice>();
  return d;
}
std::vector<std::string>& log() {
  static std::vector<std::string> l;
  return l;
}
std::vector<AudioSource*>& sources() {
  static std::vector<AudioSource*> s;
  return s;
}

}  // namespace

Device& device() { return *current(); }
namespace {
bool& paused_flag() {
  static bool p = false;
  return p;
}
}  // namespace

void set_device(std::unique_ptr<Device> d) {
  std::vector<bool> looping;
  for (AudioSource* s : sources()) {
    // Asked before the channel closes, while the old device still knows what plays. A plain clip
    // is not carried over.
    looping.push_back(s->loop && s->clip && current()->is_playing(s->channel_));
    current()->close_channel(s->channel_);
  }
  current() = std::move(d);
  for (std::size_t i = 0; i < sources().size(); ++i) {
    AudioSource* s = sources()[i];
    s->channel_ = current()->open_channel();
    current()->set_volume(s->channel_, s->volume_);
    // Calls the device directly, so the carried-over loop is not logged as a second play.
    // looping[i] is true only with a clip set.
    if (looping[i]) current()->play(s->channel_, *s->clip, true, s->volume_);
  }
  // Goes past audio::set_paused(), which would return early because the flag already matches.
  if (paused_flag()) current()->set_paused(true);
}
std::unique_ptr<Device> make_silent_device() { return std::make_unique<SilentDevice>(); }

void set_paused(bool p) {
  if (paused_flag() == p) return;
  paused_flag() = p;
  current()->set_paused(p);
}
bool paused() { return paused_flag(); }

std::vector<std::string> take_played() {
  std::vector<std::string> out;
  // Swapping hands over the names without copying them and leaves the log empty.
  out.swap(log());
  return out;
}
const std::vector<std::string>& played() { return log(); }
void record_played(const std::string& name) { log().push_back(name); }

}  // namespace engine::audio

namespace engine {

AudioSource::AudioSource() : channel_(audio::device().open_channel()) { audio::sources().push_back(this); }
AudioSource::~AudioSource() {
  auto& all = audio::sources();
  // The constructor listed this source, so find() succeeds; erasing end() would be undefined.
  all.erase(std::find(all.begin(), all.end(), this));
  audio::device().close_channel(channel_);
}

void AudioSource::play() {
  if (!clip) return;
  audio::record_played(clip->name);
  audio::device().play(channel_, *clip, loop, volume_);
}

void AudioSource::stop() { audio::device().stop(channel_); }

bool AudioSource::is_playing() const { return audio::device().is_playing(channel_); }

void AudioSource::set_volume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  audio::device().set_volume(channel_, volume_);
}

void AudioSource::play_one_shot(const res::AudioClip& c) {
  audio::record_played(c.name);
  audio::device().play_one_shot(channel_, c, volume_);
}

void AudioSource::configure(const nlohmann::json& j) {
  // A missing "volume" resets to 1 instead of keeping the current value.
  set_volume(j.value("volume", 1.0f));
  loop = j.value("loop", false);
}

}  // namespace engine
