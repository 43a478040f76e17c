// The sound device of the window backend, over SDL2_mixer.
#pragma once
#include <memory>

#include "engine/audio/audio.hpp"

namespace engine::backend {

// Opens the audio output; nullptr (after one log line) when the system has no audio device,
// and the game then runs silent.
std::unique_ptr<audio::Device> make_mixer_device();

}  // namespace engine::backend
