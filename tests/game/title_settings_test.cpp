// The five settings controls of the title: their state on a fresh data folder, a change stored and
// restored on the next start, the volumes on the audio channels, and the background toggles' rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/world.hpp"
#include "engine/store/kv_store.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "game/core/com_obj.hpp"
#include "game/core/pref_store.hpp"
#include "game/title/title_settings.hpp"
#include "support/harness.hpp"

namespace {

using game::ComObj;
using game::PrefStore;
using testing_support::Harness;

std::string title_content() { return testing_support::fixtures_dir() + "/title"; }

const std::string kPanel = "MainCanvas/SettingPanel/";

template <class T>
T& control(Harness& h, const std::string& name) {
  engine::Object* o = h.find(kPanel + name);
  EXPECT_NE(o, nullptr) << name;
  return *o->get<T>();
}

bool background_on(Harness& h, const char* n) {
  return control<engine::Toggle>(h, std::string("Set_ToggleGroup_BackImage/") + n).is_on();
}

float dumped(const char* field) { return ComObj::singleton->dump_json().at(field).get<float>(); }

long count(const std::vector<std::string>& v, const std::string& s) { return std::count(v.begin(), v.end(), s); }

TEST(TitleSettings, FreshDataFolderShowsTheDefaultsAndStoresThem) {
  Harness h(title_content(), "Title", 540, 960);
  h.frames(1);

  EXPECT_EQ(control<engine::Dropdown>(h, "Set_Dropdown_Level").value(), 0);
  EXPECT_EQ(h.find(kPanel + "Set_Dropdown_Level/Label")->get<engine::Text>()->text, "Easy");
  EXPECT_EQ(control<engine::Slider>(h, "Set_Slider_SoundBgm").value(), 1);
  EXPECT_EQ(control<engine::Slider>(h, "Set_Slider_SoundSE").value(), 1);
  EXPECT_FALSE(control<engine::Toggle>(h, "Set_Toggle_GamePad").is_on());
  EXPECT_TRUE(background_on(h, "0"));
  EXPECT_FALSE(background_on(h, "1"));
  EXPECT_FALSE(background_on(h, "2"));
  EXPECT_EQ(dumped("bgmVolume"), 1);
  EXPECT_EQ(dumped("seVolume"), 1);

  // The first load wrote each default through; a sentinel default is therefore not returned.
  EXPECT_EQ(PrefStore::LoadString("GameLevel", "unset"), "0");
  EXPECT_EQ(PrefStore::LoadString("SndBgmVolume", "unset"), "1");
  EXPECT_EQ(PrefStore::LoadString("SndSEVolume", "unset"), "1");
  EXPECT_EQ(PrefStore::LoadString("BackImage", "unset"), "0");
  EXPECT_EQ(PrefStore::LoadString("GamePad", "unset"), "False");
  // Nothing differed from the scene, so no sample sound was played.
  EXPECT_EQ(count(h.sounds(), "se_ItemGet"), 0);
}

TEST(TitleSettings, ChangesAreStoredAndRestoredOnTheNextStart) {
  Harness h(title_content(), "Title", 540, 960);
  h.frames(1);
  ASSERT_EQ(h.tap("MainCanvas/MyPanel/SettingButton"), "");
  h.frames(20);
  ASSERT_EQ(h.tap(kPanel + "Set_ToggleGroup_BackImage/2"), "");
  ASSERT_EQ(h.tap(kPanel + "Set_Toggle_GamePad"), "");
  control<engine::Dropdown>(h, "Set_Dropdown_Level").set_value(2);
  control<engine::Slider>(h, "Set_Slider_SoundBgm").set_value(0.25f);
  control<engine::Slider>(h, "Set_Slider_SoundSE").set_value(0.5f);
  EXPECT_EQ(dumped("bgmVolume"), 0.25f);
  EXPECT_EQ(dumped("seVolume"), 0.5f);
  h.sounds();

  // A new run: everything goes, and the preferences are read back from the disk.
  engine::World::get().clear();
  ASSERT_TRUE(engine::store::open_preferences(h.data_dir()));
  ASSERT_TRUE(engine::World::get().load_scene_now("Title"));
  h.frames(1);

  EXPECT_EQ(control<engine::Dropdown>(h, "Set_Dropdown_Level").value(), 2);
  EXPECT_EQ(h.find(kPanel + "Set_Dropdown_Level/Label")->get<engine::Text>()->text, "Hard");
  EXPECT_EQ(control<engine::Slider>(h, "Set_Slider_SoundBgm").value(), 0.25f);
  EXPECT_EQ(control<engine::Slider>(h, "Set_Slider_SoundSE").value(), 0.5f);
  EXPECT_TRUE(control<engine::Toggle>(h, "Set_Toggle_GamePad").is_on());
  EXPECT_FALSE(background_on(h, "0"));
  EXPECT_TRUE(background_on(h, "2"));
  // The volumes reach the new common object's channels.
  EXPECT_EQ(dumped("bgmVolume"), 0.25f);
  EXPECT_EQ(dumped("seVolume"), 0.5f);
  // Setting the effects slider from the store notified it like a player's change: one sample.
  EXPECT_EQ(count(h.sounds(), "se_ItemGet"), 1);
  EXPECT_EQ(PrefStore::LoadInt("BackImage", -1), 2);
}

TEST(TitleSettings, EffectsSliderPlaysItsSampleAtEveryChange) {
  Harness h(title_content(), "Title", 540, 960);
  h.frames(1);
  h.sounds();
  auto& se = control<engine::Slider>(h, "Set_Slider_SoundSE");
  se.set_value(0.4f);
  EXPECT_EQ(h.sounds(), std::vector<std::string>{"se_ItemGet"});
  EXPECT_FLOAT_EQ(dumped("seVolume"), 0.4f);
  EXPECT_EQ(dumped("bgmVolume"), 1);  // the music channel is left alone
  se.set_value(0.4f);                 // no change, no notification
  EXPECT_TRUE(h.sounds().empty());
  se.set_value(0.7f);
  EXPECT_EQ(h.sounds(), std::vector<std::string>{"se_ItemGet"});
  EXPECT_FLOAT_EQ(PrefStore::LoadFloat("SndSEVolume", -1), 0.7f);
}

TEST(TitleSettings, StoredBackgroundThatNoToggleCarriesSwitchesNothingOn) {
  Harness h(title_content(), "Title", 540, 960);
  PrefStore::SaveInt("BackImage", 7);
  h.frames(1);
  // The scene's own choice stays, and the stored number is not overwritten by it.
  EXPECT_TRUE(background_on(h, "0"));
  EXPECT_FALSE(background_on(h, "1"));
  EXPECT_FALSE(background_on(h, "2"));
  EXPECT_EQ(PrefStore::LoadInt("BackImage", -1), 7);
}

TEST(TitleSettings, SwitchingABackgroundOffStoresNothing) {
  Harness h(title_content(), "Title", 540, 960);
  h.frames(1);
  auto* group = h.find(kPanel + "Set_ToggleGroup_BackImage")->get<game::TitleSetting_ToggleGroup_BackImage>();
  control<engine::Toggle>(h, "Set_ToggleGroup_BackImage/1").set_is_on_without_notify(true);
  group->ToggleGroup_Changed(false);
  EXPECT_EQ(PrefStore::LoadInt("BackImage", -1), 0);
  group->ToggleGroup_Changed(true);  // now "0" and "1" are on: each is stored in turn, the last wins
  EXPECT_EQ(PrefStore::LoadInt("BackImage", -1), 1);
}

// A group whose children are not all numbers: a small tree made here, outside the fixture scene.
TEST(TitleSettings, BackgroundChildThatIsNotANumberIsLoggedAndSkipped) {
  Harness h(title_content(), "Title", 540, 960);
  h.frames(1);
  PrefStore::SaveInt("BackImage", 1);
  h.log_lines();
  const auto tree = nlohmann::json::parse(R"({
    "name": "OddGroup",
    "components": [{"type": "ToggleGroup"}, {"type": "TitleSetting_ToggleGroup_BackImage"}],
    "children": [
      {"name": "Night", "components": [{"type": "Toggle", "is_on": true}]},
      {"name": "1", "components": [{"type": "Toggle", "group": "OddGroup",
        "on_changed": [{"target": "OddGroup", "method": "TitleSetting_ToggleGroup_BackImage.ToggleGroup_Changed"}]}]}
    ]})");
  engine::Object* odd = engine::World::get().instantiate(tree, {});
  h.frames(1);

  // "Night" stays on outside the exclusive group: it is logged at start and again when the
  // switch-on of "1" is stored.
  const std::string line = "TitleSetting_ToggleGroup_BackImage  ERROR: child.name is not INTNight";
  auto lines = h.log_lines();
  EXPECT_EQ(count(lines, line), 2) << "one at start, one for the change notification of \"1\"";
  EXPECT_TRUE(odd->find_child("1")->get<engine::Toggle>()->is_on());
  EXPECT_TRUE(odd->find_child("Night")->get<engine::Toggle>()->is_on());
  EXPECT_EQ(PrefStore::LoadInt("BackImage", -1), 1);
}

}  // namespace

namespace {

// Counts the copies of effects sounding at once on each channel (none ever ends by itself here).
class VoiceCounter : public engine::audio::Device {
 public:
  explicit VoiceCounter(int* most) : most_(most) {}
  int open_channel() override { return next_++; }
  void close_channel(int ch) override { voices_.erase(ch); }
  void play(int, const engine::res::AudioClip&, bool, float) override {}
  void stop(int ch) override { voices_[ch] = 0; }
  void set_volume(int, float) override {}
  void play_one_shot(int ch, const engine::res::AudioClip&, float) override {
    *most_ = std::max(*most_, ++voices_[ch]);
  }
  bool is_playing(int ch) const override { return voices_.count(ch) && voices_.at(ch) > 0; }

 private:
  int* most_;
  int next_ = 1;
  std::map<int, int> voices_;
};

}  // namespace

TEST(TitleSettings, DraggingTheEffectsSliderRestartsItsSampleInsteadOfPilingCopiesUp) {
  Harness h(title_content(), "Title", 540, 960);
  h.frames(1);
  int most = 0;
  engine::audio::set_device(std::make_unique<VoiceCounter>(&most));
  auto& slider = control<engine::Slider>(h, "Set_Slider_SoundSE");
  for (int step = 1; step <= 37; ++step) slider.set_value(1.0f - step / 40.0f);
  engine::audio::set_device(engine::audio::make_silent_device());
  EXPECT_EQ(count(h.sounds(), "se_ItemGet"), 37) << "every change plays the sample";
  EXPECT_EQ(most, 1) << "a new change restarts it";
}
