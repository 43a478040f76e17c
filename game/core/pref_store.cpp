// The preference cipher and the typed store operations.
#include "game/core/pref_store.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/crypto/crypto.hpp"
#include "engine/store/kv_store.hpp"
#include "engine/sys/log.hpp"
#include "engine/sys/settings.hpp"
#include "engine/sys/system.hpp"

namespace game {
namespace {

// A change here changes the key and IV, and so the encrypted entry names as well as the values:
// earlier entries would no longer be found and reads would give the defaults.
constexpr int kIterations = 1000;
constexpr int kKeyBits = 256;
constexpr int kBlockBits = 128;
constexpr std::size_t kKeyChars = 5;      // characters of the key name in the header
// Must stay the five stamp digits plus kKeyChars, because LoadString drops exactly this many
// characters.
constexpr std::size_t kHeaderChars = 10;  // time stamp + those key characters
constexpr int kStampBase = 12345;

// The block cipher's key and IV, derived once on first use.
struct Rijndael {
  std::vector<std::uint8_t> key;
  std::vector<std::uint8_t> iv;
};

// The function-local static runs the slow derivation once per process. Its result, even an empty
// key after a failed derivation, is kept until the program ends, so a later change of the password
// or salt setting has no effect.
const Rijndael& rijndael() {
  static const Rijndael r = [] {
    Rijndael c;
    Enc::GenerateKeyFromPassword(kKeyBits, c.key, kBlockBits, c.iv);
    return c;
  }();
  return r;
}

enum class DecryptFault { kNone, kNotBase64, kNotCipherText };

// Sets `fault` on each path, so LoadString can log which step failed: the Base64 decoding or the
// cipher.
std::optional<std::string> decrypt(const std::string& source, DecryptFault& fault) {
  auto bytes = engine::crypto::base64_decode(source);
  if (!bytes) {
    fault = DecryptFault::kNotBase64;
    return std::nullopt;
  }
  const Rijndael& r = rijndael();
  auto plain = engine::crypto::aes256_cbc_decrypt(r.key, r.iv, *bytes);
  if (!plain) {
    fault = DecryptFault::kNotCipherText;
    return std::nullopt;
  }
  fault = DecryptFault::kNone;
  return engine::crypto::to_string(*plain);
}

// Byte length of the first `count` characters (UTF-8 code points) of `s`, or nullopt when `s` has
// fewer. Counting lead bytes keeps this total even on malformed UTF-8.
std::optional<std::size_t> prefix_bytes(std::string_view s, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character.
    bool lead = (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    if (lead) {
      // Stops at the start of the next character, so the last counted one keeps all its bytes: for
      // a two-byte letter followed by "a", a count of 1 returns 2.
      if (seen == count) return i;
      ++seen;
    }
  }
  // A string of exactly `count` characters has no further lead byte to stop at.
  if (seen == count) return s.size();
  return std::nullopt;
}

void log_unreadable(const std::string& store_key, const char* why) {
  // Only the encrypted store key is named: the key name and value never reach the log in the clear.
  engine::log::write(std::string("preferences: the value stored under ") + store_key + " " + why +
                     "; the default is used");
}

// Drops one leading sign '+' so that from_chars, which only knows '-', accepts it too.
std::string_view without_plus(std::string_view s) {
  // "+5" becomes "5", but "+-5" keeps its plus and is refused later; stripped, it would read as
  // -5. A lone "+" is also left to fail.
  if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  return s;
}

}  // namespace

std::string Enc::PASS() { return engine::settings::get(engine::settings::kStorePassword); }
std::string Enc::SALT() { return engine::settings::get(engine::settings::kStoreSalt); }

void Enc::GenerateKeyFromPassword(int keySize, std::vector<std::uint8_t>& key, int blockSize,
                                  std::vector<std::uint8_t>& iv) {
  const std::size_t key_bytes = keySize > 0 ? static_cast<std::size_t>(keySize) / 8 : 0;
  const std::size_t iv_bytes = blockSize > 0 ? static_cast<std::size_t>(blockSize) / 8 : 0;
  const std::string salt = SALT();
  // One stream serves both parts: with 256 and 128 bits it is 48 bytes, the first 32 for the key
  // and the last 16 for the IV.
  auto stream =
      engine::crypto::pbkdf2_hmac_sha1(PASS(), engine::crypto::as_bytes(salt), kIterations, key_bytes + iv_bytes);
  if (stream.size() != key_bytes + iv_bytes) {
    engine::log::write("preferences: key derivation failed");
    key.clear();
    iv.clear();
    return;
  }
  key.assign(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(key_bytes));
  iv.assign(stream.begin() + static_cast<std::ptrdiff_t>(key_bytes), stream.end());
}

// The same text gives the same result under the fixed key and IV. LoadString depends on this: it
// finds an entry by encrypting its name again.
std::string Enc::EncryptString(const std::string& sourceString) {
  const Rijndael& r = rijndael();
  return engine::crypto::base64_encode(
      engine::crypto::aes256_cbc_encrypt(r.key, r.iv, engine::crypto::as_bytes(sourceString)));
}

std::optional<std::string> Enc::TryDecryptString(const std::string& sourceString) {
  DecryptFault fault;
  return decrypt(sourceString, fault);
}

// A failure and an encrypted empty text both come back empty here; TryDecryptString tells them
// apart.
std::string Enc::DecryptString(const std::string& sourceString) {
  return TryDecryptString(sourceString).value_or(std::string());
}

std::string PrefStore::IntText(int value) {
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::string PrefStore::FloatText(float value) {
  char buf[32];
  // Seven significant digits, so some values come back rounded: 16777216 is written as
  // 1.677722e+07 and reads as 16777220.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
  return std::string(buf, res.ptr);
}

std::string PrefStore::BoolText(bool value) { return value ? "True" : "False"; }

std::optional<int> PrefStore::ParseInt(const std::string& text) {
  std::string_view s = without_plus(text);
  int out = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole text must be consumed, so "12a" and "12 " give no number, nor does a value beyond
  // int.
  if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
  return out;
}

std::optional<float> PrefStore::ParseFloat(const std::string& text) {
  std::string_view s = without_plus(text);
  // A decimal number starts with a digit or a point after its sign; this keeps out "inf" and "nan".
  std::string_view digits = (!s.empty() && s[0] == '-') ? s.substr(1) : s;
  if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '.')) return std::nullopt;
  float out = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
  return out;
}

std::optional<bool> PrefStore::ParseBool(const std::string& text) {
  constexpr std::string_view kBlanks = " \t\r\n\f\v";
  std::string_view s = text;
  // For a text of blanks only, the search gives npos and min cuts the whole view; below, npos + 1
  // wraps to 0, so the view stays empty and matches neither word.
  s.remove_prefix(std::min(s.size(), s.find_first_not_of(kBlanks)));
  s = s.substr(0, s.find_last_not_of(kBlanks) + 1);
  auto equals = [s](std::string_view word) {
    if (s.size() != word.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
      // Only the text is lowered, so the words passed in must be lower case.
      if (std::tolower(static_cast<unsigned char>(s[i])) != word[i]) return false;
    }
    return true;
  };
  if (equals("true")) return true;
  if (equals("false")) return false;
  return std::nullopt;
}

void PrefStore::SaveString(const std::string& key, const std::string& value) {
  auto head = prefix_bytes(key, kKeyChars);
  if (!head) {
    engine::log::write("preferences: a key name needs at least five characters; not saved");
    return;
  }
  // For a millisecond from 0 to 999 the sum runs from 12345 to 13344, which keeps the stamp five
  // digits wide as kHeaderChars needs.
  const std::string stamp = IntText(engine::sys::local_millisecond() + kStampBase).substr(0, 5);
  auto& store = engine::store::preferences();
  // With key "volume", value "7" and millisecond 250, the text encrypted is "12595volum7";
  // dropping ten characters on reading leaves "7".
  store.set(Enc::EncryptString(key), Enc::EncryptString(stamp + key.substr(0, *head) + value));
  store.save();  // failures are logged by the store
}

void PrefStore::SaveInt(const std::string& key, int value) { SaveString(key, IntText(value)); }
void PrefStore::SaveFloat(const std::string& key, float value) { SaveString(key, FloatText(value)); }
void PrefStore::SaveBool(const std::string& key, bool value) { SaveString(key, BoolText(value)); }

// Reading can write: a missing entry is saved with the default. An entry that is present but
// unreadable is left as it is, and the default is only returned.
std::string PrefStore::LoadString(const std::string& key, const std::string& defult) {
  const std::string store_key = Enc::EncryptString(key);
  const std::string stored = engine::store::preferences().get(store_key).value_or(std::string());
  if (stored.empty()) {
    SaveString(key, defult);
    return defult;
  }
  DecryptFault fault;
  auto plain = decrypt(stored, fault);
  if (!plain) {
    log_unreadable(store_key, fault == DecryptFault::kNotBase64 ? "is not Base64" : "does not decrypt");
    return defult;
  }
  // The header is skipped unread: neither its time stamp nor its key characters are checked.
  auto head = prefix_bytes(*plain, kHeaderChars);
  if (!head) {
    log_unreadable(store_key, "is shorter than its header");
    return defult;
  }
  // An empty value was saved as a header alone, so this gives an empty string and not the default.
  return plain->substr(*head);
}

int PrefStore::LoadInt(const std::string& key, int defult) {
  // Text that is no int gives the default, and the stored entry is not rewritten.
  return ParseInt(LoadString(key, IntText(defult))).value_or(defult);
}

float PrefStore::LoadFloat(const std::string& key, float defult) {
  // A default returned for a missing entry also passes through its seven-digit text, so it is
  // rounded just as a saved value would be.
  return ParseFloat(LoadString(key, FloatText(defult))).value_or(defult);
}

bool PrefStore::LoadBool(const std::string& key, bool defult) {
  return ParseBool(LoadString(key, BoolText(defult))).value_or(defult);
}

}  // namespace game
