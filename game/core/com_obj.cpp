/*
 * Keeps the game-wide object that outlives scene loads: escape state, canvas measurements, sound
 * and the fade into the next scene. Only the first copy takes charge in awake(), which measures
 * the canvas, picks the audio sources and fills the state tables. commonSceneJump() merely arms a
 * fade; update() then lowers the music frame by frame and loads the scene when the time runs out.
 * The dump provider exposes the state for as long as the copy in charge lives.
 */
#include "game/core/com_obj.hpp"

#include "engine/core/world.hpp"
#include "engine/res/resources.hpp"
#include "engine/sys/dump.hpp"
#include "engine/sys/log.hpp"
#include "engine/sys/settings.hpp"
#include "engine/sys/system.hpp"
#include "engine/time/time.hpp"
#include "game/core/stage_tables.hpp"
#include "game/core/state_json.hpp"

namespace game {

void ComObj::awake() {
  // A scene loaded again brings its own copy; the first one stays in charge.
  if (!take_charge()) return;
  // Made a root first, so that it does not go down with a parent that belongs to the scene.
  if (object().parent()) object().set_parent(nullptr, true);
  object().survive_loads = true;

  lc_canvas_seize_check();

  // The order of the audio sources on the object matters: the first plays music, the second
  // effects. A missing one stays null, which the audio methods check for.
  auto sources = object().get_all<engine::AudioSource>();
  myAudioSourceBGM = sources.size() > 0 ? sources[0] : nullptr;
  myAudioSourceSE = sources.size() > 1 ? sources[1] : nullptr;

  pu_review_url = "market://details?id=" + engine::settings::get(engine::settings::kStoreId);
  pu_GameID = "QZMRLT35";
  pu_aboutusSetURL1 = engine::settings::get(engine::settings::kWebBaseUrl) + "/webreq/gamemsg_ins01.cgi";
  pu_waitTimeCount_org = 20;

  pu_comvs.actv_gameNo = 0;
  pu_comvs.actv_itemNo = as_int8(255);
  pu_comvs.actv_zoom_itemNo = as_int8(255);
  pu_comvs.actv_inputNo = as_int8(255);
  pu_comvs.actv_zoomNo = as_int8(255);
  pu_comvs.last_click_actNo = as_int8(255);
  pu_comvs.last_click_clickNo = as_int8(255);

  pu_esc_init_inputButton();
  pu_esc_init_escvs();
  pu_esc_init_itemtblvs();
  // Writes into pu_escvs, so it has to follow pu_esc_init_escvs().
  write_stage_tables(pu_escvs);

  // The lambda holds a bare `this`, so the provider must be removed before this object is gone;
  // on_destroy() does that.
  engine::dump::add_provider("ComObj", [this] { return dump_json(); });
}

void ComObj::start() {
  if (!in_charge()) return;
  // The device identifier sent with contact messages, never in the clear.
  pu_myuniid = Enc::EncryptString(engine::sys::device_id());
}

void ComObj::on_destroy() {
  // A duplicate that never took charge must leave the provider alone, as the name is shared with
  // the copy that registered it.
  if (give_up_charge()) engine::dump::remove_provider("ComObj");
}

void ComObj::update() {
  lo_music_fade_step();
  lo_contact_step();
}

// Works out the panel's edges and centre, taking it as centred in the canvas. The start values are
// in canvas units; the UI values are multiplied by the scale. With a canvas 800 wide, a panel 600
// wide and scale 0.5, the margin is 100, so minx is 50, maxx is 350 and centerx is 200.
void ComObj::lc_canvas_seize_check() {
  pu_canv = engine::find("MainCanvas");
  pu_panel = engine::find("MyPanel");
  // Leaves the earlier measurements as they were.
  if (!pu_canv || !pu_panel) return;  // a scene without them cannot be measured
  // The x scale serves for both axes, so the canvas must be scaled evenly.
  const float s = pu_canv->local_scale.x;
  pu_canvas_scale = s;
  const float cw = pu_canv->size.x, ch = pu_canv->size.y;
  lc_canvas_world_width = cw;
  lc_canvas_world_height = ch;
  const float pw = pu_panel->size.x, ph = pu_panel->size.y;
  const float sx = (cw - pw) * 0.5f, sy = (ch - ph) * 0.5f;
  pu_canvas_world_start_x = sx;
  pu_canvas_world_start_y = sy;
  pu_canvas_UI_start_x = sx * s;
  pu_canvas_UI_start_y = sy * s;
  pu_panel_UI_minx = sx * s;
  pu_panel_UI_miny = sy * s;
  pu_panel_UI_maxx = (pw + sx) * s;
  pu_panel_UI_maxy = (ph + sy) * s;
  pu_panel_UI_centerx = (pw * 0.5f + sx) * s;
  pu_panel_UI_centery = (ph * 0.5f + sy) * s;
}

// These undo the scaling above, from the panel's lower edge or its centre, and need a nonzero
// pu_canvas_scale. With the numbers above, ui_x 350 gives 600 from the edge and 300 from the
// centre.
float ComObj::pu_ui2world_leftup_x(float ui_x) const { return (ui_x - pu_panel_UI_minx) / pu_canvas_scale; }
float ComObj::pu_ui2world_leftup_y(float ui_y) const { return (ui_y - pu_panel_UI_miny) / pu_canvas_scale; }
float ComObj::pu_ui2world_center_x(float ui_x) const { return (ui_x - pu_panel_UI_centerx) / pu_canvas_scale; }
float ComObj::pu_ui2world_center_y(float ui_y) const { return (ui_y - pu_panel_UI_centery) / pu_canvas_scale; }

bool ComObj::audioPlayBGM(const std::string& bgmName) {
  myAudioClip = engine::res::load_audio("Audio/" + bgmName);
  if (!myAudioClip) {
    engine::log::write("No Sound File ERROR: Audio/" + bgmName);
    // Returns before stop(), so music that is already playing goes on when the new clip is
    // missing.
    return false;
  }
  if (!myAudioSourceBGM) return false;
  myAudioSourceBGM->stop();
  myAudioSourceBGM->clip = myAudioClip;
  myAudioSourceBGM->loop = true;
  myAudioSourceBGM->play();
  return true;
}

void ComObj::audioStopBGM() {
  if (myAudioSourceBGM) myAudioSourceBGM->stop();
}

void ComObj::audioVolumeBGM(float volume) {
  if (myAudioSourceBGM) myAudioSourceBGM->set_volume(volume);
}

bool ComObj::audioPlaySE(const std::string& seName) {
  if (se_muted) return false;
  // Shares myAudioClip with audioPlayBGM(), so the member holds the result of the latest load, be
  // it music or effect.
  myAudioClip = engine::res::load_audio("Audio/" + seName);
  if (!myAudioClip || !myAudioSourceSE) return false;
  myAudioSourceSE->play_one_shot(*myAudioClip);
  return true;
}

void ComObj::audioStopSE() {
  if (myAudioSourceSE) myAudioSourceSE->stop();
}

void ComObj::audioVolumeSE(float volume) {
  if (myAudioSourceSE) myAudioSourceSE->set_volume(volume);
}

// Only records the target and the starting volume. The load happens in lo_music_fade_step(), which
// needs fadeInOutTime above zero to run at all.
void ComObj::commonSceneJump(const std::string& sceneName) {
  fadeInOutTimeTemp = fadeInOutTime;
  soundVolumeTemp = myAudioSourceBGM ? myAudioSourceBGM->volume() : 0;
  jumpTargetName = sceneName;
}

void ComObj::lo_music_fade_step() {
  // Zero means that no jump is under way.
  if (!(fadeInOutTimeTemp > 0)) return;
  fadeInOutTimeTemp -= engine::time::delta();
  // Linear in the time left: with a fade time of 2, a starting volume of 0.8 and 1 second left,
  // the volume is 0.4. The last frame can overshoot below zero, hence the clamp.
  float v = soundVolumeTemp * fadeInOutTimeTemp / fadeInOutTime;
  audioVolumeBGM(v < 0 ? 0 : v);
  if (fadeInOutTimeTemp <= 0) {
    // The music stops before its volume is restored, or it would be heard at full level for a
    // moment. The restore is needed because the audio source survives the load and the next track
    // plays through it.
    audioStopBGM();
    fadeInOutTimeTemp = 0;
    audioVolumeBGM(soundVolumeTemp);
    engine::World::get().load_scene(jumpTargetName);
  }
}

nlohmann::json ComObj::dump_json() const {
  // Starts from the escape state's own JSON and adds the members of this class on top.
  nlohmann::json j = to_json(static_cast<const EscapeState&>(*this));
  j["pu_canvas_scale"] = pu_canvas_scale;
  j["lc_canvas_world_width"] = lc_canvas_world_width;
  j["lc_canvas_world_height"] = lc_canvas_world_height;
  j["pu_canvas_world_start_x"] = pu_canvas_world_start_x;
  j["pu_canvas_world_start_y"] = pu_canvas_world_start_y;
  j["pu_canvas_UI_start_x"] = pu_canvas_UI_start_x;
  j["pu_canvas_UI_start_y"] = pu_canvas_UI_start_y;
  j["pu_panel_UI_minx"] = pu_panel_UI_minx;
  j["pu_panel_UI_miny"] = pu_panel_UI_miny;
  j["pu_panel_UI_maxx"] = pu_panel_UI_maxx;
  j["pu_panel_UI_maxy"] = pu_panel_UI_maxy;
  j["pu_panel_UI_centerx"] = pu_panel_UI_centerx;
  j["pu_panel_UI_centery"] = pu_panel_UI_centery;
  j["pu_mygmlev"] = pu_mygmlev;
  j["pu_review_url"] = pu_review_url;
  j["pu_GameID"] = pu_GameID;
  j["pu_aboutusSetURL1"] = pu_aboutusSetURL1;
  j["pu_waitTimeCount_org"] = pu_waitTimeCount_org;
  j["pu_waitTimeCount_inst13"] = pu_waitTimeCount_inst13;
  j["pu_webreqjson_inst13"] = {{"sts", pu_webreqjson_inst13.sts}};
  // Without a clip the entry is JSON null, so the key is present either way.
  j["myAudioClip"] = myAudioClip ? nlohmann::json(myAudioClip->name) : nlohmann::json();
  j["fadeInOutTime"] = fadeInOutTime;
  j["soundVolumeTemp"] = soundVolumeTemp;
  j["fadeInOutTimeTemp"] = fadeInOutTimeTemp;
  j["jumpTargetName"] = jumpTargetName;
  j["bgmVolume"] = myAudioSourceBGM ? myAudioSourceBGM->volume() : 0.0f;
  j["seVolume"] = myAudioSourceSE ? myAudioSourceSE->volume() : 0.0f;
  j["bgmPlaying"] = myAudioSourceBGM ? myAudioSourceBGM->is_playing() : false;
  // pu_myuniid is an encrypted identifier; it stays out of dumps and logs all the same.
  return j;
}

}  // namespace game
