// Cryptographic primitives the game needs for its preference store: PBKDF2 with HMAC-SHA-1,
// AES-256 in CBC mode with PKCS#7 padding, and strict Base64. Backed by OpenSSL's libcrypto.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::crypto {

inline constexpr std::size_t kAes256KeySize = 32;
inline constexpr std::size_t kAesBlockSize = 16;

// PBKDF2 (RFC 2898) with HMAC-SHA-1: `length` bytes of the derived stream. Returns an empty vector
// when iterations < 1, length is 0 or the library fails.
std::vector<std::uint8_t> pbkdf2_hmac_sha1(std::string_view password, std::span<const std::uint8_t> salt,
                                           int iterations, std::size_t length);

// AES-256-CBC with PKCS#7 padding: n bytes of plain text give 16 * (n / 16 + 1) bytes.
// The key must be 32 bytes and the IV 16; otherwise (or if the library fails) the result is empty,
// which no valid encryption ever is.
std::vector<std::uint8_t> aes256_cbc_encrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                             std::span<const std::uint8_t> plaintext);

// The inverse. nullopt when the key or IV has the wrong size, the cipher text is empty or not a
// whole number of blocks, or the padding is not valid PKCS#7.
std::optional<std::vector<std::uint8_t>> aes256_cbc_decrypt(std::span<const std::uint8_t> key,
                                                            std::span<const std::uint8_t> iv,
                                                            std::span<const std::uint8_t> ciphertext);

// Standard Base64 (RFC 4648 alphabet, '=' padding, no line breaks).
std::string base64_encode(std::span<const std::uint8_t> bytes);

// Strict decoding: the length must be a multiple of four, only the alphabet may appear, '=' only as
// one or two final characters, and the unused bits before the padding must be zero (so every text
// has exactly one encoding). No white space is skipped. Anything else gives nullopt.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

// Views a text as its bytes (UTF-8 in, UTF-8 out: no conversion is made).
inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string to_string(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace engine::crypto
