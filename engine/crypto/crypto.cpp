// OpenSSL-backed implementation of the store's primitives. Every OpenSSL failure becomes an empty
// or absent result; nothing here throws or logs, the callers decide what a failure means.
#include "engine/crypto/crypto.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace engine::crypto {
namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The deleter travels with the pointer, so each early return in the cipher functions frees the
// context. A failed allocation gives a null holder, which callers test before use.
CipherCtx new_ctx() { return CipherCtx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); }

// OpenSSL takes the key and IV as bare pointers and reads 32 and 16 bytes from them, so this must
// pass before either init call.
bool sizes_ok(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv) {
  return key.size() == kAes256KeySize && iv.size() == kAesBlockSize;
}

// EVP_*Update take int lengths; feed large inputs in pieces that fit.
constexpr std::size_t kChunk = 1 << 20;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of a Base64 character, or -1.
constexpr std::array<int, 256> make_decode_table() {
  std::array<int, 256> t{};
  for (auto& v : t) v = -1;
  // Stops at 64 so the literal's terminating NUL is not entered. 'A' gives 0, 'a' 26 and '/' 63,
  // while '=' keeps -1 and counts as padding only where base64_decode strips it.
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
  return t;
}
constexpr std::array<int, 256> kDecode = make_decode_table();

}  // namespace

std::vector<std::uint8_t> pbkdf2_hmac_sha1(std::string_view password, std::span<const std::uint8_t> salt,
                                           int iterations, std::size_t length) {
  // The upper limits keep the int casts below from overflowing.
  if (iterations < 1 || length == 0 || length > INT_MAX || password.size() > INT_MAX || salt.size() > INT_MAX) {
    return {};
  }
  std::vector<std::uint8_t> out(length);
  int ok =
      PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha1(), static_cast<int>(length), out.data());
  if (ok != 1) return {};
  return out;
}

std::vector<std::uint8_t> aes256_cbc_encrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                             std::span<const std::uint8_t> plaintext) {
  if (!sizes_ok(key, iv)) return {};
  CipherCtx ctx = new_ctx();
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1) {
    return {};
  }
  // Padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes become 16, and 16 become 32.
  std::vector<std::uint8_t> out(plaintext.size() + kAesBlockSize);
  std::size_t written = 0;
  // The context carries the CBC chain from piece to piece, so the split does not change the
  // result. Empty input skips the loop, and the final call still writes one whole block of
  // padding.
  for (std::size_t pos = 0; pos < plaintext.size(); pos += kChunk) {
    std::size_t n = std::min(kChunk, plaintext.size() - pos);
    int len = 0;
    if (EVP_EncryptUpdate(ctx.get(), out.data() + written, &len, plaintext.data() + pos, static_cast<int>(n)) != 1) {
      return {};
    }
    written += static_cast<std::size_t>(len);
  }
  int len = 0;
  if (EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &len) != 1) return {};
  out.resize(written + static_cast<std::size_t>(len));
  return out;
}

std::optional<std::vector<std::uint8_t>> aes256_cbc_decrypt(std::span<const std::uint8_t> key,
                                                            std::span<const std::uint8_t> iv,
                                                            std::span<const std::uint8_t> ciphertext) {
  if (!sizes_ok(key, iv) || ciphertext.empty() || ciphertext.size() % kAesBlockSize != 0) {
    return std::nullopt;
  }
  CipherCtx ctx = new_ctx();
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1) {
    return std::nullopt;
  }
  // The update call may need room for a block beyond its input; the surplus is cut off at the end.
  std::vector<std::uint8_t> out(ciphertext.size() + kAesBlockSize);
  std::size_t written = 0;
  for (std::size_t pos = 0; pos < ciphertext.size(); pos += kChunk) {
    std::size_t n = std::min(kChunk, ciphertext.size() - pos);
    int len = 0;
    if (EVP_DecryptUpdate(ctx.get(), out.data() + written, &len, ciphertext.data() + pos, static_cast<int>(n)) != 1) {
      return std::nullopt;
    }
    written += static_cast<std::size_t>(len);
  }
  int len = 0;
  // The update calls hold back the last block until its padding is checked and removed here. A
  // block of nothing but padding adds 0 bytes, so success can be an empty vector, distinct from
  // nullopt.
  if (EVP_DecryptFinal_ex(ctx.get(), out.data() + written, &len) != 1) return std::nullopt;
  out.resize(written + static_cast<std::size_t>(len));
  return out;
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Rounds up to whole groups: 1 to 3 bytes take 4 characters, 4 bytes take 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  // A multiple of three, so only the last piece carries padding.
  constexpr std::size_t kPiece = 3 * 16384;
  // The extra byte holds the NUL that EVP_EncodeBlock writes after its output and leaves out of
  // the returned length.
  std::array<unsigned char, kPiece / 3 * 4 + 1> buf;
  for (std::size_t pos = 0; pos < bytes.size(); pos += kPiece) {
    std::size_t n = std::min(kPiece, bytes.size() - pos);
    int len = EVP_EncodeBlock(buf.data(), bytes.data() + pos, static_cast<int>(n));
    out.append(reinterpret_cast<const char*>(buf.data()), static_cast<std::size_t>(len));
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t pad = 0;
  // A text that is not empty has at least four characters here, so looking two back stays in
  // range. Empty text passes through and decodes to an empty vector.
  if (!text.empty() && text.back() == '=') pad = (text[text.size() - 2] == '=') ? 2 : 1;
  const std::size_t body = text.size() - pad;
  // Checked here because EVP_DecodeBlock itself tolerates white space at the ends. A stray '='
  // fails too: "Q===" has pad 2, leaving "Q=" as the body.
  for (std::size_t i = 0; i < body; ++i) {
    if (kDecode[static_cast<unsigned char>(text[i])] < 0) return std::nullopt;
  }
  // Unused low bits of the last character before the padding must be zero.
  if (pad > 0) {
    int last = kDecode[static_cast<unsigned char>(text[body - 1])];
    // Two characters carry 12 bits for one byte, leaving 4 unused; three carry 18 for two bytes,
    // leaving 2. "QQ==" passes since Q is 16, but "QR==" fails since 17 & 0x0f is 1.
    int mask = pad == 2 ? 0x0f : 0x03;
    if ((last & mask) != 0) return std::nullopt;
  }
  // The text is now known to be canonical; OpenSSL does the conversion. It decodes padding as zero
  // bytes, which are dropped afterwards.
  std::vector<std::uint8_t> out(text.size() / 4 * 3);
  // A multiple of four, so no group is split between calls and padding can only fall in the last
  // piece.
  constexpr std::size_t kPiece = 4 * 16384;
  std::size_t written = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += kPiece) {
    std::size_t n = std::min(kPiece, text.size() - pos);
    int len = EVP_DecodeBlock(out.data() + written, reinterpret_cast<const unsigned char*>(text.data() + pos),
                              static_cast<int>(n));
    if (len < 0) return std::nullopt;
    written += static_cast<std::size_t>(len);
  }
  // For "QQ==" the decoder writes 3 bytes and pad is 2, so one byte remains.
  out.resize(written - pad);
  return out;
}

}  // namespace engine::crypto
