// Known answers for the store's primitives. Expected values come from RFC 4648 / RFC 6070 and from
// the openssl command line (`openssl kdf ... PBKDF2`, `openssl enc -aes-256-cbc [-nopad]`).
#include "engine/crypto/crypto.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace engine::crypto;

// Each pair of digits becomes one byte: "616263" gives 0x61, 0x62, 0x63. The bound is written as i
// + 1 < size() because size() - 1 would wrap around for the empty string, which the tables do use.
std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// Writes the high half of each byte first, in lowercase like the expected strings, so results
// compare as text and a mismatch prints readably.
std::string to_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (auto b : bytes) {
    s += kHex[b >> 4];
    s += kHex[b & 0xF];
  }
  return s;
}

// The length counts bytes, so expected_hex holds twice as many digits: 20 bytes are 40 digits.
struct KdfCase {
  const char* password;
  const char* salt;
  int iterations;
  std::size_t length;
  const char* expected_hex;
};

TEST(Pbkdf2HmacSha1, MatchesKnownAnswers) {
  // SHA-1 yields 20 bytes a block, so the lengths 25 and 48 also test the joining of blocks: 48
  // takes three blocks (60 bytes) and drops the last 12.
  const KdfCase cases[] = {
      {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      // The preference store's own derivation: 48 bytes, key then IV.
      {"Tq8vWmZ2cLr5NbKx7HdP", "Jd4RwX9pGe2MkT7sYb3C", 1000, 48,
       "b660acf55912edff34ecf411a0725964c557fdee97f821b823dcb9525fc0e9ec"
       "6fad0ecfc910330371dbcd16da9a164c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(to_hex(pbkdf2_hmac_sha1(c.password, as_bytes(c.salt), c.iterations, c.length)), c.expected_hex);
  }
}

// Each call spoils one parameter and keeps the other valid. Refusal shows as an empty result, so a
// caller has to check for it.
TEST(Pbkdf2HmacSha1, RejectsMeaninglessParameters) {
  EXPECT_TRUE(pbkdf2_hmac_sha1("pw", as_bytes("salt"), 0, 20).empty());
  EXPECT_TRUE(pbkdf2_hmac_sha1("pw", as_bytes("salt"), 1, 0).empty());
}

// AES-256 takes a 32-byte key (64 digits) and CBC a 16-byte IV (32 digits). The AES tests below
// share both.
const std::vector<std::uint8_t> kKey = from_hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const std::vector<std::uint8_t> kIv = from_hex("000102030405060708090a0b0c0d0e0f");

TEST(Aes256Cbc, MatchesKnownAnswersWithPadding) {
  struct Case {
    const char* plain_hex;
    const char* cipher_hex;
  };
  const Case cases[] = {
      {"", "7e9248e5d829ca7593f0c549db2f5b8c"},
      {"616263", "83286afe49594ce405a251bdb203750f"},
      // A full block gains a whole block of padding.
      {"6bc1bee22e409f96e93d7e117393172a", "f58c4c04d6e5f1ba779eabfb5f7bfbd6485a5c81519cf378fa36d42b8547edc0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain_hex);
    auto plain = from_hex(c.plain_hex);
    auto cipher = aes256_cbc_encrypt(kKey, kIv, plain);
    EXPECT_EQ(to_hex(cipher), c.cipher_hex);
    auto back = aes256_cbc_decrypt(kKey, kIv, cipher);
    // Must be an ASSERT: the next line dereferences the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, plain);
  }
}

// The plaintext grows by one byte after the checks, so round n tests exactly n bytes, on both
// sides of the block edges at 16 and 32.
TEST(Aes256Cbc, EveryLengthRoundTripsWithPkcs7Size) {
  std::vector<std::uint8_t> plain;
  for (std::size_t n = 0; n <= 40; ++n) {
    auto cipher = aes256_cbc_encrypt(kKey, kIv, plain);
    // Padding adds 1 to 16 bytes: n = 15 gives 16, n = 16 gives 32, n = 40 gives 48.
    EXPECT_EQ(cipher.size(), 16 * (n / 16 + 1)) << n;
    // An empty optional compares unequal to a vector, so a refused decryption fails here without
    // being dereferenced.
    EXPECT_EQ(aes256_cbc_decrypt(kKey, kIv, cipher), plain) << n;
    plain.push_back(static_cast<std::uint8_t>(n * 37));
  }
}

TEST(Aes256Cbc, DecryptRefusesBadInput) {
  // The valid encryption of "abc" from the known answers, so that the short key below is the one
  // thing wrong in its call.
  const std::vector<std::uint8_t> good = from_hex("83286afe49594ce405a251bdb203750f");
  struct Case {
    const char* what;
    std::vector<std::uint8_t> cipher;
  };
  const Case cases[] = {
      {"empty", {}},
      {"short block", from_hex("83286afe49594ce405a251bdb20375")},
      {"block and a byte", from_hex("83286afe49594ce405a251bdb203750f00")},
      // Blocks that decrypt to a final byte of 0x00, of 0x11, and to "03 02" (pad 2 wants "02 02").
      {"pad byte zero", from_hex("730b53a89b738005e108b0c9147f89fd")},
      {"pad byte above 16", from_hex("29b78d2efb0d1bc3f1b1afddd8552ff8")},
      {"inconsistent pad", from_hex("900f4753d0ade3e76ca0271f296db214")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(aes256_cbc_decrypt(kKey, kIv, c.cipher).has_value()) << c.what;
  }
  EXPECT_FALSE(aes256_cbc_decrypt(std::span(kKey).first(16), kIv, good).has_value());
  // Encryption reports a bad IV length by an empty result, which no valid call gives, since even
  // an empty plaintext yields one block. Here "good" merely serves as plaintext.
  EXPECT_TRUE(aes256_cbc_encrypt(kKey, std::span(kIv).first(8), good).empty());
}

TEST(Base64, MatchesRfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64_encode(as_bytes(plain)), encoded);
    auto decoded = base64_decode(encoded);
    ASSERT_TRUE(decoded.has_value()) << encoded;
    EXPECT_EQ(to_string(*decoded), plain);
  }
}

TEST(Base64, AllByteValuesAndLongInputRoundTrip) {
  std::vector<std::uint8_t> bytes;
  // The factor 7 is odd, so each run of 256 indices takes every byte value; i / 256 shifts the
  // pattern from one run to the next.
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7 + i / 256));
  std::string text = base64_encode(bytes);
  // Every started group of three bytes takes four characters: 200000 bytes give 66667 groups and
  // 266668 characters.
  EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(base64_decode(text), bytes);
  // These bits split into 62, 63 and 60, which reaches the last two characters of the alphabet,
  // "+" and "/".
  EXPECT_EQ(base64_encode(from_hex("fbff")), "+/8=");
}

TEST(Base64, StrictDecodingRefusesEverythingElse) {
  const char* bad[] = {
      "Zg",        // not a multiple of four
      "Zg=",       // padding cut short
      "Zm9vY",     // one character too many
      "Z===",      // three padding characters
      "====",      // padding only
      "=Zg=",      // padding in front
      "Zg==Zg==",  // padding in the middle
      "Zh==",      // unused bits set: not the canonical form of "f"
      "Zm9=",      // likewise for "fo"
      "Zm-v",      // URL-safe alphabet
      "Zm9v\n",    // line break
      "Zm 9v",     // blank
  };
  for (const char* text : bad) {
    EXPECT_FALSE(base64_decode(text).has_value()) << text;
  }
  // The explicit length 8 keeps the zero bytes in the view; without it the view would end after
  // "Zm9v", which is valid.
  EXPECT_FALSE(base64_decode(std::string_view("Zm9v\0\0\0\0", 8)).has_value());
}

}  // namespace
