// The common object: single instance across scene loads, canvas geometry, the music fade and
// the scene jump, sounds by name.
#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "engine/res/resources.hpp"
#include "engine/time/time.hpp"
#include "game/core/com_obj.hpp"
#include "support/harness.hpp"

namespace {
using game::ComObj;
using testing_support::Harness;

// The fixture folder handed to the harness; CoreA and CoreB are loaded from it.
std::string core() { return testing_support::fixtures_dir() + "/core"; }
// Asks the world anew at each call, so a loop can poll it while a jump is still pending.
std::string scene() { return engine::World::get().scene_name(); }

// The value 5 written into the stage before the jump is the marker. It can be read back through
// the old pointer only if the first instance, with its data, outlives the scene load.
TEST(ComObj, ASecondCopyDestroysItselfAndTheFirstStaysInCharge) {
  Harness h(core(), "CoreA", 1080, 1920);
  h.frames();
  ComObj* first = ComObj::singleton;
  ASSERT_NE(first, nullptr);
  first->current_stage().actsvs[3].sts = 5;
  first->commonSceneJump("CoreB");
  // The jump waits for a 0.1 s fade, about six frames of 1/60 s, so ten frames leave room for the
  // load as well.
  h.frames(10);
  ASSERT_EQ(scene(), "CoreB");
  EXPECT_EQ(ComObj::singleton, first);
  EXPECT_EQ(first->current_stage().actsvs[3].sts, 5);
  int copies = 0;
  engine::World::get().visit([&](engine::Object& o) {
    copies += o.get<ComObj>() != nullptr;
    return true;
  });
  EXPECT_EQ(copies, 1);
  // The new scene's canvas and panel are measured again by whoever asks.
  first->lc_canvas_seize_check();
  EXPECT_EQ(first->pu_canv, engine::find("MainCanvas"));
}

// On a 1080x1920 screen the panel leaves 240 units free at the top and at the bottom: 1920 - 240 =
// 1680 is its upper edge and 960 its middle. The conversions are checked at the points that must
// map to 0, namely the centre (540, 960) and the edge at 240.
TEST(ComObj, CanvasGeometryAndConversions) {
  Harness h(core(), "CoreA", 1080, 1920);
  h.frames();
  ComObj& c = *ComObj::singleton;
  c.lc_canvas_seize_check();
  EXPECT_FLOAT_EQ(c.pu_canvas_world_start_x, 0);
  EXPECT_FLOAT_EQ(c.pu_canvas_world_start_y, 240);
  EXPECT_FLOAT_EQ(c.pu_panel_UI_maxy, 1680);
  EXPECT_FLOAT_EQ(c.pu_panel_UI_centerx, 540);
  EXPECT_FLOAT_EQ(c.pu_ui2world_center_x(540), 0);
  EXPECT_FLOAT_EQ(c.pu_ui2world_center_y(960), 0);
  EXPECT_FLOAT_EQ(c.pu_ui2world_leftup_y(240), 0);
  // Half the screen: every screen-unit value halves, canvas units stay.
  engine::World::get().set_screen_size({540, 960});
  h.frames();
  // The geometry is cached in fields, so it has to be measured again after the screen size changes
  // and a frame has run.
  c.lc_canvas_seize_check();
  EXPECT_FLOAT_EQ(c.pu_canvas_scale, 0.5f);
  // Still 240 because this field is in canvas units, while the same edge in screen units is 240 *
  // 0.5 = 120 in the next check.
  EXPECT_FLOAT_EQ(c.pu_canvas_world_start_y, 240);
  EXPECT_FLOAT_EQ(c.pu_panel_UI_miny, 120);
  EXPECT_FLOAT_EQ(c.pu_panel_UI_centery, 480);
}

TEST(ComObj, TheJumpFadesTheMusicOverATenthOfASecondOfGameTime) {
  Harness h(core(), "CoreA", 1080, 1920);
  h.frames();
  ComObj& c = *ComObj::singleton;
  ASSERT_TRUE(c.audioPlayBGM("bgm_test"));
  c.audioVolumeBGM(0.8f);
  c.commonSceneJump("CoreB");
  std::vector<float> volumes;
  // One volume is recorded after every frame, including the frame in which the scene changes, so
  // the last entry is the volume after the fade. The limit of 10 ends the loop if the jump never
  // comes.
  for (int i = 0; i < 10 && scene() == "CoreA"; ++i) {
    h.frames();
    volumes.push_back(c.myAudioSourceBGM->volume());
  }
  EXPECT_EQ(scene(), "CoreB");
  // 0.1 s holds six frames of 1/60 s; a rounding remainder in the float countdown may cost a
  // seventh.
  ASSERT_GE(volumes.size(), 6u);
  ASSERT_LE(volumes.size(), 7u);
  // The fade is linear in the time left: after one frame 0.0833 of 0.1 s remains, so 0.8 drops to
  // about 0.667.
  EXPECT_NEAR(volumes[0], 0.8f * (0.1f - 1 / 60.0f) / 0.1f, 1e-4);
  EXPECT_FLOAT_EQ(volumes.back(), 0.8f);  // restored once the fade is over
  EXPECT_FALSE(c.myAudioSourceBGM->is_playing());
  EXPECT_FLOAT_EQ(c.fadeInOutTimeTemp, 0);
}

// The fade counts game time, so at scale 0 even 120 frames do not advance it and the scene stays.
// Once time runs again, eight frames are enough for the six or seven the fade takes.
TEST(ComObj, AJumpWaitsWhileGameTimeStandsStill) {
  Harness h(core(), "CoreA", 1080, 1920);
  h.frames();
  engine::time::set_scale(0);
  ComObj::singleton->commonSceneJump("CoreB");
  h.frames(120);
  EXPECT_EQ(scene(), "CoreA");
  engine::time::set_scale(1);
  h.frames(8);
  EXPECT_EQ(scene(), "CoreB");
}

// A jump stores the volume it finds in soundVolumeTemp and restores that one at the end. Three
// frames into the first fade the volume is about half, so the second jump stores this half, and
// the 1 set at the start does not come back.
TEST(ComObj, ASecondJumpRestartsTheFadeFromTheLoweredVolume) {
  Harness h(core(), "CoreA", 1080, 1920);
  h.frames();
  ComObj& c = *ComObj::singleton;
  c.audioPlayBGM("bgm_test");
  c.audioVolumeBGM(1);
  c.commonSceneJump("CoreB");
  h.frames(3);
  float lowered = c.myAudioSourceBGM->volume();
  EXPECT_LT(lowered, 1);
  c.commonSceneJump("CoreA");
  EXPECT_FLOAT_EQ(c.soundVolumeTemp, lowered);
  h.frames(10);
  EXPECT_EQ(scene(), "CoreA");
  EXPECT_FLOAT_EQ(c.myAudioSourceBGM->volume(), lowered);
}

TEST(ComObj, SoundsByName) {
  Harness h(core(), "CoreA", 1080, 1920);
  h.frames();
  ComObj& c = *ComObj::singleton;
  // Reading the log also empties it, so this call drops the lines of the scene start and the
  // comparison below sees only its own.
  h.log_lines();
  EXPECT_FALSE(c.audioPlayBGM("no_such_music"));
  EXPECT_EQ(c.myAudioClip, nullptr);
  const std::string content = engine::res::content_dir();
  // Music logs two lines for a missing file, one from the resource lookup and one from the music
  // call itself. The sound effect below logs only the first kind.
  EXPECT_EQ(h.log_lines(), (std::vector<std::string>{"missing sound Audio/no_such_music: no Audio/no_such_music.wav or "
                                                     "Audio/no_such_music.ogg in " +
                                                         content,
                                                     "No Sound File ERROR: Audio/no_such_music"}));
  EXPECT_FALSE(c.audioPlaySE("no_such_sound"));
  EXPECT_EQ(h.log_lines(), std::vector<std::string>{"missing sound Audio/no_such_sound: no Audio/no_such_sound.wav "
                                                    "or Audio/no_such_sound.ogg in " +
                                                    content});
  EXPECT_FALSE(c.audioPlaySE("no_such_sound"));
  EXPECT_TRUE(h.log_lines().empty()) << "a missing file is named once";
  // Empties the list of played sounds, so that exactly the two plays below are counted.
  h.sounds();
  EXPECT_TRUE(c.audioPlaySE("se_ItemGet"));
  EXPECT_TRUE(c.audioPlaySE("se_ItemGet"));
  EXPECT_EQ(h.sounds(), (std::vector<std::string>{"se_ItemGet", "se_ItemGet"}));
}

}  // namespace
