// The encrypted preferences. Known answers were computed with the openssl command line from the
// default password and salt:
//   openssl kdf -keylen 48 -kdfopt digest:SHA1 -kdfopt pass:<PASS> -kdfopt salt:<SALT>
//       -kdfopt iter:1000 PBKDF2
//   printf '%s' <text> | openssl enc -aes-256-cbc -K <key> -iv <iv> -base64 -A
#include "game/core/pref_store.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/kv_store.hpp"
#include "engine/sys/log.hpp"
#include "engine/sys/system.hpp"

namespace {
namespace fs = std::filesystem;
using game::Enc;
using game::PrefStore;

// Together the two constants are the 48 bytes of the derivation above, cut as 32 bytes of key and
// 16 of IV.
constexpr const char* kKeyHex = "b660acf55912edff34ecf411a0725964c557fdee97f821b823dcb9525fc0e9ec";
constexpr const char* kIvHex = "6fad0ecfc910330371dbcd16da9a164c";

// Writes the high half of a byte first and in lower case, so 0xb6 becomes "b6" and the result
// compares directly with the constants above.
std::string to_hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (auto b : bytes) {
    s += kHex[b >> 4];
    s += kHex[b & 0xF];
  }
  return s;
}

TEST(Enc, DerivesKeyAndIvFromOneStream) {
  std::vector<std::uint8_t> key, iv;
  // Sizes are in bits: 256 gives 32 bytes, or 64 hex digits, and 128 gives 16 bytes.
  Enc::GenerateKeyFromPassword(256, key, 128, iv);
  EXPECT_EQ(to_hex(key), kKeyHex);
  EXPECT_EQ(to_hex(iv), kIvHex);
  // Other sizes cut the same stream at another point.
  Enc::GenerateKeyFromPassword(128, key, 64, iv);
  // The vectors still hold the first call's bytes, so this also checks that a call replaces their
  // content. 128 bits are the first 32 hex digits, and the 64-bit IV is the next 16, which the
  // longer cut counted as key.
  EXPECT_EQ(to_hex(key), std::string(kKeyHex).substr(0, 32));
  EXPECT_EQ(to_hex(iv), std::string(kKeyHex).substr(32, 16));
}

TEST(Enc, StoreKeysOfTheGameKeysAreFixed) {
  // An entry is found by encrypting its name again and looking up the result, so a name must give
  // the same text each time. A change in the derivation or cipher would leave entries already
  // stored unreachable.
  const std::pair<const char*, const char*> cases[] = {
      {"GmLev", "gJtebIOdMZUqpxArTPUelw=="},        {"GameLevel", "idBQ/r9h3xh7ODwSusQetw=="},
      {"SndBgmVolume", "18va0TkA+u3Pjlmh1vFCsg=="}, {"SndSEVolume", "+Mo8C1qbY6L5cNL5XX5diA=="},
      {"BackImage", "BsX8IR67EdiwZQ5Gf7owbA=="},    {"GamePad", "pcBIH78ws+TenBI8Mn5yiQ=="},
  };
  for (const auto& [name, store_key] : cases) {
    EXPECT_EQ(Enc::EncryptString(name), store_key) << name;
    EXPECT_EQ(Enc::DecryptString(store_key), name);
  }
}

TEST(Enc, ValueTextsMatchOutsideEncryption) {
  // A value text is a five-digit stamp, the first five characters of the key name and the value:
  // here "12432", "GameL" and "2".
  EXPECT_EQ(Enc::EncryptString("12432GameL2"), "0qkO55xFAqNTRfN9UN1CSQ==");
  EXPECT_EQ(Enc::DecryptString("0qkO55xFAqNTRfN9UN1CSQ=="), "12432GameL2");
  EXPECT_EQ(Enc::EncryptString(""), "/lYsynAvYcWSRcM8Y+/+OA==");
  EXPECT_EQ(Enc::TryDecryptString("/lYsynAvYcWSRcM8Y+/+OA=="), std::string());
  const std::string text = "multi-block text \xE2\x9C\x93 with UTF-8, longer than one block";
  EXPECT_EQ(Enc::DecryptString(Enc::EncryptString(text)), text);
  // TryDecryptString tells a failure (nullopt) from an empty text, while DecryptString returns ""
  // for both.
  EXPECT_EQ(Enc::TryDecryptString("not base64"), std::nullopt);
  EXPECT_EQ(Enc::DecryptString("not base64"), "");
}

// Each test gets its own data folder for the process-wide preference store.
class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "pref-store-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs the mutable string, and
    // dir_ is taken only afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ASSERT_TRUE(engine::store::open_preferences(dir_.string()));
    // Added after the store is open, so log_ holds only what the test itself causes.
    sink_ = engine::log::add_sink([this](std::string_view l) { log_.emplace_back(l); });
  }
  // The sink goes first because its lambda captures this fixture. The store is closed before its
  // folder is removed, and the error_code overload keeps a failed removal from throwing.
  void TearDown() override {
    engine::log::remove_sink(sink_);
    engine::store::preferences().close();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The next run of the game: the store is read back from its file.
  void reopen() { ASSERT_TRUE(engine::store::open_preferences(dir_.string())); }
  // Reads past PrefStore and returns the value still encrypted, or nullopt if there is no entry.
  // Unlike a Load call, it never stores a default.
  std::optional<std::string> stored(const std::string& key) {
    return engine::store::preferences().get(Enc::EncryptString(key));
  }
  // Encrypts only the key. The value goes in as given, so a test can plant cipher text made
  // elsewhere or plain garbage.
  void store_raw(const std::string& key, const std::string& value) {
    engine::store::preferences().set(Enc::EncryptString(key), value);
  }

  fs::path dir_;
  int sink_ = 0;
  std::vector<std::string> log_;
};

TEST_F(PrefStoreTest, EveryTypeRoundTripsThroughTheFile) {
  const std::string long_text(5000, 'x');
  PrefStore::SaveString("EmptyText", "");
  PrefStore::SaveString("LongText", long_text);
  PrefStore::SaveString("Unicode\xC3\xA9", "line\nbreak \xE3\x81\x82");
  PrefStore::SaveInt("IntMin", INT_MIN);
  PrefStore::SaveInt("IntMax", INT_MAX);
  PrefStore::SaveInt("Negative", -1);
  PrefStore::SaveFloat("Third", 1.0f / 3.0f);
  PrefStore::SaveFloat("Small", -1.5e-7f);
  PrefStore::SaveBool("FlagOn", true);
  PrefStore::SaveBool("FlagOff", false);
  reopen();  // every save was flushed before it returned

  // Each default below differs from the saved value, so a lost entry can't pass as a round trip.
  EXPECT_EQ(PrefStore::LoadString("EmptyText", "default"), "");
  EXPECT_EQ(PrefStore::LoadString("LongText", ""), long_text);
  EXPECT_EQ(PrefStore::LoadString("Unicode\xC3\xA9", ""), "line\nbreak \xE3\x81\x82");
  EXPECT_EQ(PrefStore::LoadInt("IntMin", 0), INT_MIN);
  EXPECT_EQ(PrefStore::LoadInt("IntMax", 0), INT_MAX);
  EXPECT_EQ(PrefStore::LoadInt("Negative", 0), -1);
  // Floats are kept as text of seven significant digits, so 1.0f / 3.0f comes back as the float
  // nearest 0.3333333, which is a neighbour of the one saved.
  EXPECT_EQ(PrefStore::LoadFloat("Third", 0), 0.3333333f);
  EXPECT_EQ(PrefStore::LoadFloat("Small", 0), -1.5e-7f);
  EXPECT_TRUE(PrefStore::LoadBool("FlagOn", false));
  EXPECT_FALSE(PrefStore::LoadBool("FlagOff", true));
  EXPECT_TRUE(log_.empty());
}

TEST_F(PrefStoreTest, StoredValueCarriesTimeStampAndKeyHeader) {
  PrefStore::SaveInt("GameLevel", 2);
  const std::string plain = Enc::DecryptString(*stored("GameLevel"));
  // Five digits of stamp, five characters of "GameL" and the single digit "2" make 11.
  ASSERT_EQ(plain.size(), 11u) << plain;
  const int stamp = std::stoi(plain.substr(0, 5));
  // The range holds 1000 values, one for each millisecond of a second, and all have five digits,
  // so the header length stays fixed.
  EXPECT_GE(stamp, 12345);
  EXPECT_LE(stamp, 13344);
  EXPECT_EQ(plain.substr(5), "GameL2");

  PrefStore::SaveString("BackImage", "");
  EXPECT_EQ(Enc::DecryptString(*stored("BackImage")).substr(5), "BackI");

  // Non-ASCII key names give their first five characters, not bytes.
  PrefStore::SaveString("\xC3\xA9t\xC3\xA9s!", "v");
  // The name has five characters in seven bytes. A cut after five bytes would lose "s!" from the
  // header. Skipping five bytes of the plain text is still right, as the stamp is ASCII.
  EXPECT_EQ(Enc::DecryptString(*stored("\xC3\xA9t\xC3\xA9s!")).substr(5), "\xC3\xA9t\xC3\xA9s!v");
  EXPECT_EQ(PrefStore::LoadString("\xC3\xA9t\xC3\xA9s!", ""), "v");
}

TEST_F(PrefStoreTest, SameValueInAnotherMillisecondIsAnotherCipherText) {
  PrefStore::SaveFloat("SndSEVolume", 0.5f);
  const std::string first = *stored("SndSEVolume");
  const int ms = engine::sys::local_millisecond();
  // Waits for the millisecond to change, since the stamp is all that differs between two saves of
  // the same value.
  while (engine::sys::local_millisecond() == ms) {}
  PrefStore::SaveFloat("SndSEVolume", 0.5f);
  EXPECT_NE(*stored("SndSEVolume"), first);
  EXPECT_EQ(PrefStore::LoadFloat("SndSEVolume", 1), 0.5f);
}

TEST_F(PrefStoreTest, FirstLoadStoresItsDefault) {
  EXPECT_EQ(PrefStore::LoadFloat("SndBgmVolume", 1), 1.0f);
  auto entry = engine::store::preferences().get("18va0TkA+u3Pjlmh1vFCsg==");
  ASSERT_TRUE(entry.has_value());
  // The header part "SndBg" is followed by "1", the text form of 1.0f.
  EXPECT_EQ(Enc::DecryptString(*entry).substr(5), "SndBg1");
  reopen();
  EXPECT_EQ(PrefStore::LoadFloat("SndBgmVolume", 0.25f), 1.0f);  // the stored one, not the new default
  EXPECT_EQ(stored("SndBgmVolume"), entry);                      // and not rewritten

  EXPECT_EQ(PrefStore::LoadBool("GamePad", false), false);
  EXPECT_EQ(Enc::DecryptString(*stored("GamePad")).substr(5), "GamePFalse");
  EXPECT_EQ(PrefStore::LoadString("Missing", "fallback"), "fallback");
  EXPECT_EQ(PrefStore::LoadString("Missing", "other"), "fallback");
}

TEST_F(PrefStoreTest, EntryMadeOutsideTheGameLoads) {
  // 13344GameLabc, encrypted by openssl.
  store_raw("GameLevel", "JT/3sA6kPTgVhLJdAMZqYw==");
  EXPECT_EQ(PrefStore::LoadString("GameLevel", "x"), "abc");
  // A wrong type reads as the default and stays as it is.
  EXPECT_EQ(PrefStore::LoadInt("GameLevel", 7), 7);
  EXPECT_EQ(PrefStore::LoadFloat("GameLevel", 0.75f), 0.75f);
  EXPECT_EQ(PrefStore::LoadBool("GameLevel", true), true);
  EXPECT_EQ(stored("GameLevel"), "JT/3sA6kPTgVhLJdAMZqYw==");
  // 12345GameL: a header with an empty value is an empty text, not a missing one.
  store_raw("GameLevel", "fGM2ci/YTdR9gR8No7IaYg==");
  EXPECT_EQ(PrefStore::LoadString("GameLevel", "x"), "");
  // A value of the wrong type is not logged, unlike one that can't be decrypted.
  EXPECT_TRUE(log_.empty());
}

TEST_F(PrefStoreTest, UnreadableStoredValueGivesDefaultAndOneLogLine) {
  struct Case {
    const char* what;
    const char* stored;
  };
  // Each case fails one step later than the one before: decoding, whole 16-byte blocks, padding,
  // then the ten-character header, for which nine characters are too few.
  const Case cases[] = {
      {"not Base64", "not*base64"},
      {"Base64 of 15 bytes", "AAAAAAAAAAAAAAAAAAAA"},
      {"bad padding", "228lqD54It8qwDf51Lu16A=="},          // a block ending in 0x00
      {"shorter than header", "+f+TngR6of/91GrjTTb4jA=="},  // "123456789"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    store_raw("BackImage", c.stored);
    EXPECT_EQ(PrefStore::LoadInt("BackImage", 3), 3);
    // The default is returned but not saved here, whereas a missing entry would be filled with it.
    EXPECT_EQ(stored("BackImage"), c.stored);
    ASSERT_EQ(log_.size(), 1u);
    // The log line must reveal neither the key name nor the stored text.
    EXPECT_EQ(log_[0].find("BackImage"), std::string::npos) << log_[0];
    EXPECT_EQ(log_[0].find(c.stored), std::string::npos) << log_[0];
  }
}

// The header needs five characters of the name, so a shorter one is neither saved nor given a
// default entry on load.
TEST_F(PrefStoreTest, KeyNamesShorterThanFiveCharactersAreRefused) {
  PrefStore::SaveString("Lev", "1");
  EXPECT_EQ(stored("Lev"), std::nullopt);
  EXPECT_EQ(log_.size(), 1u);
  EXPECT_EQ(PrefStore::LoadInt("Lev", 4), 4);
  EXPECT_EQ(stored("Lev"), std::nullopt);
  PrefStore::SaveString("GmLev", "1");  // five is enough
  EXPECT_EQ(PrefStore::LoadInt("GmLev", 0), 1);
}

TEST(PrefStoreText, NumbersAndBooleansHaveOneInvariantForm) {
  EXPECT_EQ(PrefStore::FloatText(1.0f), "1");
  EXPECT_EQ(PrefStore::FloatText(0.5f), "0.5");
  EXPECT_EQ(PrefStore::FloatText(1.0f / 3.0f), "0.3333333");
  EXPECT_EQ(PrefStore::FloatText(0.1f), "0.1");
  // Seven significant digits round 123456789 to 1.234568e+08; large values switch to an exponent
  // of at least two digits.
  EXPECT_EQ(PrefStore::FloatText(123456789.0f), "1.234568e+08");
  EXPECT_EQ(PrefStore::IntText(-42), "-42");
  EXPECT_EQ(PrefStore::BoolText(true), "True");
  EXPECT_EQ(PrefStore::BoolText(false), "False");
}

TEST(PrefStoreText, ParsingAcceptsOnlyItsType) {
  // The whole text must be a number with at most one sign, and spaces are not trimmed. 2147483648
  // is one above INT_MAX and is refused, not wrapped.
  const std::pair<const char*, std::optional<int>> ints[] = {
      {"2", 2},
      {"-1", -1},
      {"+5", 5},
      {"", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"1.0", std::nullopt},
      {"0x10", std::nullopt},
      {"+-1", std::nullopt},
      {"2147483648", std::nullopt},
  };
  for (const auto& [text, value] : ints) EXPECT_EQ(PrefStore::ParseInt(text), value) << text;

  // The decimal mark is a point whatever the locale. Texts for nan and infinity are refused, as is
  // 1e99, which is too large for a float.
  const std::pair<const char*, std::optional<float>> floats[] = {
      {"0.5", 0.5f},           {"1", 1.0f},           {"-.25", -0.25f},      {"+2", 2.0f},       {"1e-07", 1e-7f},
      {"0,5", std::nullopt},   {"nan", std::nullopt}, {"inf", std::nullopt}, {"", std::nullopt}, {"1e99", std::nullopt},
      {"0x1p3", std::nullopt},
  };
  for (const auto& [text, value] : floats) EXPECT_EQ(PrefStore::ParseFloat(text), value) << text;

  // Letter case and outer white space are ignored here, unlike in ParseInt, but a space inside the
  // word is refused and "1" does not count as true.
  const std::pair<const char*, std::optional<bool>> bools[] = {
      {"True", true},        {"False", false},    {" TRUE\t", true},  {"\nfalse  ", false},    {"tRuE", true},
      {"yes", std::nullopt}, {"1", std::nullopt}, {"", std::nullopt}, {"Tru e", std::nullopt},
  };
  for (const auto& [text, value] : bools) EXPECT_EQ(PrefStore::ParseBool(text), value) << text;
}

}  // namespace
