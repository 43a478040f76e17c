// Pictures and sounds are checked before a decoder sees them: sizes come from the header, and a
// picture over the budget is refused by name instead of being decoded.
#include "engine/res/media_check.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/backend/backend.hpp"
#include "engine/res/resources.hpp"
#include "shot_support.hpp"
#include "support/harness.hpp"

namespace {
namespace fs = std::filesystem;
using engine::res::picture_refusal;

std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
// The start of a PNG that claims the given size; nothing after its header is valid.
std::string png_header(std::uint32_t w, std::uint32_t h) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5);
}
std::string jpeg_header(std::uint16_t w, std::uint16_t h) {
  std::string app0 = std::string("\xFF\xE0\x00\x10JFIF", 8) + std::string(10, 0);
  std::string sof = std::string("\xFF\xC0\x00\x11\x08", 5) + char(h >> 8) + char(h) + char(w >> 8) + char(w);
  return std::string("\xFF\xD8", 2) + app0 + sof + std::string(12, '\0');
}

struct PictureCase {
  const char* name;
  std::string bytes;
  const char* refusal;  // "" for a picture within the budget
};
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }
class PictureHeader : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureHeader, IsReadBeforeDecoding) {
  const std::string why = picture_refusal(GetParam().bytes);
  if (*GetParam().refusal == '\0') {
    EXPECT_EQ(why, "");
  } else {
    EXPECT_NE(why.find(GetParam().refusal), std::string::npos) << why;
  }
}

INSTANTIATE_TEST_SUITE_P(Headers, PictureHeader,
                         ::testing::Values(PictureCase{"RoomSheet", png_header(1600, 5760), ""},
                                           PictureCase{"ThirtyThousandSquare", png_header(30000, 30000),
                                                       "30000 x 30000"},
                                           PictureCase{"WideStrip", png_header(20000, 10), "over the limit"},
                                           PictureCase{"NinetyMegapixel", png_header(9500, 9500), "over the limit"},
                                           PictureCase{"NoPixels", png_header(0, 10), "no pixels"},
                                           PictureCase{"CutShort", png_header(10, 10).substr(0, 20), "not a PNG"},
                                           PictureCase{"Jpeg", jpeg_header(640, 480), ""},
                                           PictureCase{"HugeJpeg", jpeg_header(60000, 60000), "60000 x 60000"},
                                           PictureCase{"Text", "hello", "not a PNG"}));

TEST(SoundFile, FormatIsCheckedBeforeLoading) {
  const std::string fixture = testing_support::fixtures_dir() + "/core/Audio/se_ItemGet.wav";
  engine::res::set_content_dir(testing_support::fixtures_dir() + "/core");
  EXPECT_EQ(engine::res::sound_file_refusal("Audio/se_ItemGet.wav"), "");
  EXPECT_NE(engine::res::sound_file_refusal("../core/Audio/se_ItemGet.wav"), "");
  std::ifstream in(fixture, std::ios::binary);
  std::string wav((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(wav.size(), 44u);
  std::string no_channels = wav;
  no_channels[22] = no_channels[23] = 0;
  EXPECT_NE(engine::res::sound_refusal(no_channels).find("0 channels"), std::string::npos);
  EXPECT_NE(engine::res::sound_refusal(wav.substr(0, 30)), "");
  // A data chunk that claims four gigabytes made the loader try to allocate them (found by fuzzing).
  std::string claims_more = wav.substr(0, wav.find("data") + 8) + std::string(16, '\0');
  claims_more.replace(claims_more.size() - 20, 4, "\xff\xff\xff\xff");
  EXPECT_NE(engine::res::sound_refusal(claims_more).find("more than it holds"), std::string::npos);
  EXPECT_NE(engine::res::sound_refusal("RIFF"), "");
}

// The picture reaches the painter as it would from the content folder: it is refused with a line
// naming it, the frame is drawn, and nothing is decoded.
TEST(PictureBudget, AnOversizedPictureIsRefusedByNameWhenDrawn) {
  const fs::path content = fs::temp_directory_path() / ("picture-budget-" + std::to_string(::getpid()));
  fs::create_directories(content / "Scenes");
  fs::create_directories(content / "Pictures");
  std::ofstream(content / "Pictures" / "huge.png", std::ios::binary)
      << png_header(30000, 30000) << std::string(4096, 'x');
  std::ofstream(content / "Scenes" / "Huge.json") << R"({"objects":[{"name":"MainCanvas","size":[400,300],
    "components":[{"type":"Canvas","reference":[400,300]}],
    "children":[{"name":"Wall","size":[400,300],"components":[{"type":"Image","picture":"Pictures/huge"}]}]}]})";
  {
    testing_support::Harness h(content.string(), "Huge", 400, 300);
    auto backend = engine::backend::make_headless({400, 300, false});
    h.frames(1);
    std::string error;
    EXPECT_TRUE(backend->save_shot((content / "shot.png").string(), &error)) << error;
    bool named = false;
    for (const auto& line : h.log_lines()) named = named || line.find("huge.png is 30000 x 30000") != std::string::npos;
    EXPECT_TRUE(named);
  }
  fs::remove_all(content);
}

}  // namespace
