// The five controls of the title's settings panel, one small behaviour each: at start each one
// sets its control from the encrypted preferences (the volumes also reach the audio channels),
// and each change of the control is stored at once.
#pragma once

#include "engine/core/behaviour.hpp"
#include "engine/ui/controls.hpp"

namespace game {

class ComObj;

class TitleSetting_DropDown_Level : public engine::Behaviour {
 public:
  ComObj* myComObj = nullptr;
  engine::Dropdown* _dropdown = nullptr;
  void start() override;
  void Changed(int val);
};

class TitleSetting_Slider_SoundBgm : public engine::Behaviour {
 public:
  ComObj* myComObj = nullptr;
  engine::Slider* _slider = nullptr;
  void start() override;
  void Changed(engine::Slider* sl);
};

class TitleSetting_Slider_SoundSE : public engine::Behaviour {
 public:
  ComObj* myComObj = nullptr;
  engine::Slider* _slider = nullptr;
  void start() override;
  void Changed(engine::Slider* sl);
};

// Sits on the group object; its toggles are the object's direct children, each named by the
// number of the background it stands for ("0", "1", ...).
class TitleSetting_ToggleGroup_BackImage : public engine::Behaviour {
 public:
  ComObj* myComObj = nullptr;
  void start() override;
  void ToggleGroup_Changed(bool flag);
};

class TitleSetting_Toggle_GamePad : public engine::Behaviour {
 public:
  ComObj* myComObj = nullptr;
  engine::Toggle* _toggle = nullptr;
  void start() override;
  void Changed(bool val);
};

}  // namespace game
