// Checks of picture and sound files before a decoder sees them: a picture's size is read from
// its header, so one too large to decode safely (a 30000 x 30000 PNG is a few megabytes on disk
// and gigabytes decoded) is refused with a reason instead of reaching the decoder.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::res {

inline constexpr std::uint32_t kMaxPictureSide = 16384;
inline constexpr std::uint64_t kMaxPicturePixels = 64ull << 20;

struct PictureSize {
  std::uint32_t width = 0, height = 0;
};
// Width and height from a PNG or JPEG header; nullopt when the bytes are neither or are cut short.
std::optional<PictureSize> picture_size(std::string_view bytes);

// "" when the bytes start a picture within the budget above, else why not.
std::string picture_refusal(std::string_view bytes);
// The same for the picture at a content path (only its start is read); the reason names the file.
inline constexpr std::size_t kMaxPictureBytes = 256u << 20;
std::string picture_file_refusal(const std::string& path);

inline constexpr std::size_t kMaxSoundBytes = 64u << 20;
// Music streams from its file, so it may be longer than a clip decoded whole.
inline constexpr std::size_t kMaxMusicBytes = 512u << 20;

// "" when the bytes are a WAV file with a sane format and a data chunk, or an Ogg stream; else why not.
std::string sound_refusal(std::string_view bytes);
// The same for the sound at a content path.
std::string sound_file_refusal(const std::string& path);

}  // namespace engine::res
