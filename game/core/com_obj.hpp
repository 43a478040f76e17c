// The common object: the one instance that lives across all scenes. It owns the escape state of
// the three stages, the canvas geometry, the encrypted preferences, the two audio channels with
// the scene jump, the inventory operations and the contact request.
#pragma once
#include <string_view>
#include <optional>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "game/core/esc_state.hpp"
#include "game/core/pref_store.hpp"
#include "game/core/single_instance.hpp"

namespace game {

// The reply of the contact service.
struct pu_webreqjson_t00 {
  int sts = 0;
};

// The contact service's reply as a record; nullopt for a body that is not a JSON object or whose
// "sts" is not an integer within int (the record is then left as it was).
std::optional<pu_webreqjson_t00> read_contact_reply(std::string_view body);

// What the inventory operations ask of the stage scene running now; the stage manager's
// registration fills it in. Outside a stage scene each call does nothing.
struct StageCalls {
  std::function<void(const std::string&)> message;  // the message panel over the stage
  std::function<void(std::int8_t)> draw_slot;       // one inventory slot drawn again
  std::function<void()> draw_all_slots;
};

// The About form that the contact step reports into, as the title scene binds it; every part is
// null outside the title.
struct ContactForm {
  engine::Text* status = nullptr;
  engine::InputField* mail = nullptr;
  engine::InputField* message = nullptr;
  engine::Object* waiting_panel = nullptr;
};

class ComObj : public SingleInstance<ComObj>, public EscapeState {
 public:
  static constexpr const char* kInstanceName = "common object";
  using Enc = game::Enc;

  // Filled in by the stage's and the title's registration, so that this object needs neither.
  inline static StageCalls stage_calls;
  inline static std::function<ContactForm()> contact_form;

  // Canvas geometry (canvas units unless "UI", which are screen units). The canvas and panel are
  // the scene's, bound again by each scene's manager: held by id, they go null with their scene.
  engine::ObjectRef pu_canv;
  engine::ObjectRef pu_panel;
  float pu_canvas_scale = 0;
  float lc_canvas_world_width = 0;
  float lc_canvas_world_height = 0;
  float pu_canvas_world_start_x = 0;
  float pu_canvas_world_start_y = 0;
  float pu_canvas_UI_start_x = 0;
  float pu_canvas_UI_start_y = 0;
  float pu_panel_UI_minx = 0, pu_panel_UI_miny = 0;
  float pu_panel_UI_maxx = 0, pu_panel_UI_maxy = 0;
  float pu_panel_UI_centerx = 0, pu_panel_UI_centery = 0;

  std::string pu_myuniid;
  std::int32_t pu_mygmlev = 0;
  std::string pu_review_url;
  std::string pu_GameID;
  std::string pu_aboutusSetURL1;
  float pu_waitTimeCount_org = 0;
  float pu_waitTimeCount_inst13 = 0;
  pu_webreqjson_t00 pu_webreqjson_inst13;

  engine::AudioSource* myAudioSourceBGM = nullptr;
  engine::AudioSource* myAudioSourceSE = nullptr;
  std::shared_ptr<const engine::res::AudioClip> myAudioClip;
  // Sound effects neither looked up nor played: the solver plays a stage thousands of times a
  // second and hears none of it.
  bool se_muted = false;
  float fadeInOutTime = 0.1f;
  float soundVolumeTemp = 0;
  float fadeInOutTimeTemp = 0;
  std::string jumpTargetName;

  // Engine hooks: creation, first run, frame update, destroy.
  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

  // Canvas measuring and the conversions from screen to canvas units.
  void lc_canvas_seize_check();
  float pu_ui2world_leftup_x(float ui_x) const;
  float pu_ui2world_leftup_y(float ui_y) const;
  float pu_ui2world_center_x(float ui_x) const;
  float pu_ui2world_center_y(float ui_y) const;

  // Encrypted preferences.
  void SaveString(const std::string& key, const std::string& value) { PrefStore::SaveString(key, value); }
  void SaveInt(const std::string& key, int value) { PrefStore::SaveInt(key, value); }
  void SaveFloat(const std::string& key, float value) { PrefStore::SaveFloat(key, value); }
  void SaveBool(const std::string& key, bool value) { PrefStore::SaveBool(key, value); }
  std::string LoadString(const std::string& key, const std::string& defult) {
    return PrefStore::LoadString(key, defult);
  }
  int LoadInt(const std::string& key, int defult) { return PrefStore::LoadInt(key, defult); }
  float LoadFloat(const std::string& key, float defult) { return PrefStore::LoadFloat(key, defult); }
  bool LoadBool(const std::string& key, bool defult) { return PrefStore::LoadBool(key, defult); }

  // Audio and the scene jump.
  bool audioPlayBGM(const std::string& bgmName);
  void audioStopBGM();
  void audioVolumeBGM(float volume);
  bool audioPlaySE(const std::string& seName);
  void audioStopSE();
  void audioVolumeSE(float volume);
  void commonSceneJump(const std::string& sceneName);

  // Inventory operations on the current stage (inventory.cpp).
  std::int8_t pu_esc_item_get(std::int8_t my_itemno);
  std::int8_t pu_esc_item_del(std::int8_t my_itemno);

  // The contact message (contact.cpp): the step of the frame update, the request
  // routine and the text encoding of the form fields.
  void lo_contact_step();
  engine::Routine lo_urlreq13_post(std::string my_url, std::string my_gameid, std::string my_mladr, std::string my_msg);
  static std::string lo_encodingForCGI(const std::string& text);

  // The record of the stage being played.
  pu_EscVars& current_stage() { return pu_escvs.at(at_index(pu_comvs.actv_gameNo)); }

  // Everything the state dump shows under "ComObj".
  nlohmann::json dump_json() const;

 private:
  void lo_music_fade_step();
};

// The common object; throws when there is none.
inline ComObj& com_obj() { return ComObj::instance(); }

}  // namespace game
