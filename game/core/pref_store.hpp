// The game's encrypted preferences: the cipher `Enc` that turns key names and values into Base64
// cipher texts, and the typed save/load operations over the engine's preference store.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

// AES-256-CBC under one key and IV derived from the build's password and salt. The IV is fixed on
// purpose: a key name always encrypts to the same store key, which is how entries are found again.
class Enc {
 public:
  // UTF-8 bytes -> AES-256-CBC (PKCS#7) -> Base64.
  static std::string EncryptString(const std::string& sourceString);
  // The inverse; the empty text when `sourceString` is not a cipher text of this key.
  static std::string DecryptString(const std::string& sourceString);
  // As DecryptString, but tells a failure apart from an encrypted empty text.
  static std::optional<std::string> TryDecryptString(const std::string& sourceString);

  // One PBKDF2-HMAC-SHA-1 stream (1000 iterations) over PASS and SALT: `key` gets its first
  // keySize/8 bytes and `iv` the next blockSize/8 (sizes in bits).
  static void GenerateKeyFromPassword(int keySize, std::vector<std::uint8_t>& key, int blockSize,
                                      std::vector<std::uint8_t>& iv);

  // The build's password and salt (settings store.password and store.salt).
  static std::string PASS();
  static std::string SALT();
};

// Typed preferences. Each entry is stored as EncryptString(key) -> EncryptString(header + value),
// the header being a five-digit time stamp and the first five characters of the key name.
class PrefStore {
 public:
  // Saves and flushes to disk before returning. Key names need at least five characters; a shorter
  // one is refused with a log line.
  static void SaveString(const std::string& key, const std::string& value);
  static void SaveInt(const std::string& key, int value);
  static void SaveFloat(const std::string& key, float value);
  static void SaveBool(const std::string& key, bool value);

  // A missing entry stores `defult` and returns it. An entry that cannot be read (not Base64, not a
  // cipher text, shorter than its header) returns `defult` with a log line and is left as it is; so
  // is one that does not parse as the requested type (without the log line).
  static std::string LoadString(const std::string& key, const std::string& defult);
  static int LoadInt(const std::string& key, int defult);
  static float LoadFloat(const std::string& key, float defult);
  static bool LoadBool(const std::string& key, bool defult);

  // The texts values are stored as: decimal integers, floats in general form with at most seven
  // significant digits ("1", "0.5", "0.3333333"), "True"/"False". The same whatever the locale.
  static std::string IntText(int value);
  static std::string FloatText(float value);
  static std::string BoolText(bool value);
  static std::optional<int> ParseInt(const std::string& text);
  static std::optional<float> ParseFloat(const std::string& text);
  static std::optional<bool> ParseBool(const std::string& text);
};

}  // namespace game
