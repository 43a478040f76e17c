/*
 * Judges picture and sound files by their header bytes, answering with an empty string or with the
 * end of a sentence that says what is wrong. The functions that take bytes do the judging and
 * touch no file. Those that take a path read through the platform, pass the bytes on and put the
 * kind and the described file before the reason. Pictures are judged on the first 256 KiB, sounds
 * on the whole file.
 */
#include "engine/res/media_check.hpp"

#include "engine/platform/platform.hpp"

namespace engine::res {
namespace {

// None of these readers checks bounds: the caller makes sure the bytes exist. Each byte passes
// through uint8_t because a signed char of 0xFF would widen to 0xFFFFFFFF. Bytes 01 2C read as
// 300.
std::uint32_t be16(std::string_view b, std::size_t at) {
  return (std::uint32_t(std::uint8_t(b[at])) << 8) | std::uint8_t(b[at + 1]);
}
std::uint32_t be32(std::string_view b, std::size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }
std::uint32_t le16(std::string_view b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) | (std::uint32_t(std::uint8_t(b[at + 1])) << 8);
}
std::uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

// How much of a file the checks read: a JPEG's size may follow its metadata.
constexpr std::size_t kHeadBytes = 256 * 1024;

// On success *why is left alone, so the caller passes it in empty and tells failure by it: the
// returned text is empty for an empty file too.
std::string head_of(const std::string& path, std::string* why) {
  std::string error;
  auto stream = platform::current().open_asset(path, kMaxPictureBytes, &error);
  if (!stream) {
    *why = "cannot be read: " + error;
    return {};
  }
  std::string head(kHeadBytes, '\0');
  std::size_t got = 0;
  // A read may give fewer bytes than asked, so this goes on until the buffer is full or a read
  // gives 0, the end. The resize below then cuts off the unused zeros.
  while (got < head.size()) {
    const std::int64_t n = stream->read(head.data() + got, head.size() - got);
    if (n < 0) {
      *why = "cannot be read";
      return {};
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  head.resize(got);
  return head;
}

}  // namespace

std::optional<PictureSize> picture_size(std::string_view b) {
  static constexpr std::string_view kPng = "\x89PNG\r\n\x1a\n";
  if (b.substr(0, 8) == kPng) {
    // The size test comes first because substr throws when it starts past the end. The chunk type
    // sits at 12, the width at 16 and the height at 20, hence 24 bytes.
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
    return PictureSize{be32(b, 16), be32(b, 20)};
  }
  if (b.size() >= 4 && std::uint8_t(b[0]) == 0xFF && std::uint8_t(b[1]) == 0xD8) {
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
      if (std::uint8_t(b[at]) != 0xFF) return std::nullopt;
      const std::uint8_t marker = std::uint8_t(b[at + 1]);
      if (marker == 0xFF) {  // fill byte
        ++at;
        continue;
      }
      // These markers stand alone, with no length after them.
      if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
        at += 2;
        continue;
      }
      const std::uint32_t length = be16(b, at + 2);
      // The length counts its own two bytes, so a smaller one is malformed.
      if (length < 2) return std::nullopt;
      // Start-of-frame markers carry the size; C4 (tables), C8 and CC are not frames.
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        // After marker and length comes one byte of precision, then the height at 5 and the width
        // at 7: height is stored first.
        if (at + 9 > b.size()) return std::nullopt;
        return PictureSize{be16(b, at + 7), be16(b, at + 5)};
      }
      if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // image data before any frame
      // The marker's two bytes are not in the length: a segment of length 16 at offset 2 leads to
      // offset 20.
      at += 2 + length;
    }
  }
  return std::nullopt;
}

std::string picture_refusal(std::string_view bytes) {
  auto size = picture_size(bytes);
  if (!size) return "is not a PNG or JPEG picture";
  if (size->width == 0 || size->height == 0) return "has no pixels";
  // Both limits matter: 16384 x 16384 keeps to the side limit but is 256 Mpixel and refused, while
  // 8192 x 8192 is exactly 64 Mpixel and passes.
  if (size->width > kMaxPictureSide || size->height > kMaxPictureSide ||
      std::uint64_t(size->width) * size->height > kMaxPicturePixels)
    return "is " + std::to_string(size->width) + " x " + std::to_string(size->height) + " pixels, over the limit of " +
           std::to_string(kMaxPictureSide) + " a side and " + std::to_string(kMaxPicturePixels >> 20) + " Mpixel";
  return {};
}

std::string picture_file_refusal(const std::string& path) {
  std::string why;
  const std::string head = head_of(path, &why);
  if (why.empty()) why = picture_refusal(head);
  return why.empty() ? why : "picture " + platform::current().describe_asset(path) + " " + why;
}

std::string sound_refusal(std::string_view b) {
  // An Ogg file is accepted on these four bytes alone.
  if (b.substr(0, 4) == "OggS") return {};
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return "is not a WAV or Ogg file";
  bool format = false;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string_view id = b.substr(at, 4);
    const std::uint64_t length = le32(b, at + 4);
    if (id == "fmt ") {
      if (length < 16 || at + 8 + 16 > b.size()) return "has a short format chunk";
      // The chunk's body starts at 8, and the 16 bytes checked above cover the last field read
      // here, the bits at 22.
      const std::uint32_t channels = le16(b, at + 10), rate = le32(b, at + 12), bits = le16(b, at + 22);
      if (channels < 1 || channels > 8) return "has " + std::to_string(channels) + " channels";
      if (rate < 1000 || rate > 384000) return "has a sample rate of " + std::to_string(rate);
      if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return "has " + std::to_string(bits) + "-bit samples";
      format = true;
    } else if (id == "data") {
      if (!format) return "has its data before its format";
      // The loader allocates what the chunk claims: a claim past the end of the file is refused.
      if (length > b.size() - (at + 8))
        return "claims " + std::to_string(length) + " bytes of sound data, more than it holds";
      // The data chunk ends the walk, so chunks after it are not looked at.
      return "";
    }
    at += 8 + length + (length & 1);
  }
  return format ? "has no data chunk" : "has no format chunk";
}

std::string sound_file_refusal(const std::string& path) {
  // Read whole: the data chunk's claimed length is checked against what the file holds.
  std::string error;
  auto bytes = platform::current().read_asset(path, kMaxSoundBytes, &error);
  const std::string why = bytes ? sound_refusal(*bytes) : "cannot be read: " + error;
  return why.empty() ? why : "sound " + platform::current().describe_asset(path) + " " + why;
}

}  // namespace engine::res
