// The sound device of the window backend, over SDL2_mixer.
#pragma once
#include <memory>
#include <string>

#include "engine/audio/audio.hpp"

namespace engine::backend {

// Opens the audio output; nullptr when the system has no audio device, and the game then runs
// silent. The one line saying so goes to the log, or into *failure when given (an opener on
// another thread leaves the logging to the game thread).
std::unique_ptr<audio::Device> make_mixer_device(std::string* failure = nullptr);

}  // namespace engine::backend
