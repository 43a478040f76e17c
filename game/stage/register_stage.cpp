// The stage manager's type and the methods a stage scene binds to its buttons and events.
#include <cstdio>
#include <string>

#include "engine/core/registry.hpp"
#include "game/core/esc_state.hpp"
#include "game/register.hpp"
#include "game/stage/freed_birds_count.hpp"
#include "game/stage/game_mgr.hpp"
#include "game/stage/step_hints.hpp"
#include "game/stage/stage_access.hpp"

namespace game {
namespace {

using Fn = std::function<void(GameMgr&, const engine::Arg&)>;

// The GameMgr bindings in this file all go through here, so the type name passed matches the one
// register_stage gives to add_type. The function is taken by value and moved on, so a caller can
// hand over a temporary lambda.
void add_binding(const std::string& method, Fn f) {
  engine::Registry::get().add_method<GameMgr>("GameMgr", method, std::move(f));
}

// The lambda keeps the member pointer by value and drops the argument, so a control that sends a
// value can still be bound to a method that takes none.
void bind_plain(const std::string& method, void (GameMgr::*m)()) {
  add_binding(method, [m](GameMgr& g, const engine::Arg&) { (g.*m)(); });
}

// The argument is read as an int and narrowed by as_int8 before the call, so the method sees the
// narrowed number.
void bind_int8(const std::string& method, void (GameMgr::*m)(std::int8_t)) {
  add_binding(method, [m](GameMgr& g, const engine::Arg& a) { (g.*m)(as_int8(engine::arg_int(a))); });
}

// A button cannot pass two numbers; a text "X,Y" gives the place of the explanation, no argument
// the middle.
void explain(GameMgr& g, const engine::Arg& a) {
  float x = 0, y = 0;
  const std::string s = engine::arg_string(a);
  // The spaces in the format match any run of blanks or none, so "12,-40" and "12 , -40" both give
  // x = 12, y = -40. With "12" alone the scan has already written x, so both are set back to 0
  // rather than leaving half a place. An empty text skips the scan and keeps 0, 0.
  if (!s.empty() && std::sscanf(s.c_str(), "%f , %f", &x, &y) != 2) x = y = 0;
  g.Button_Explain(x, y);
}

// The object to report on: the control that fired, or an object named by the argument.
void esc_test(GameMgr& g, const engine::Arg& a) {
  // Stays null when the argument is neither a control nor a text, or when no object has the given
  // name; pu_Esc_Test is called in those cases too.
  engine::Object* o = nullptr;
  if (auto* c = engine::arg_control<engine::Component>(a))
    o = &c->object();
  else if (std::holds_alternative<std::string>(a))
    o = stage_detail::scene_object(std::get<std::string>(a));
  g.pu_Esc_Test(o);
}

}  // namespace

void register_stage() {
  engine::Registry::get().add_type<GameMgr>("GameMgr");
  engine::Registry::get().add_type<FreedBirdsCount>("FreedBirdsCount");
  engine::Registry::get().add_type<StepHints>("StepHints");
  engine::Registry::get().add_method<StepHints>("StepHints", "Button_HintMore",
                                                [](StepHints& h, const engine::Arg&) { h.Button_HintMore(); });

  // Outside a zoom view the number picks an entry of the current room's arrow list: 2 goes to the
  // room in arrow[2]. Inside a zoom view it is not looked at.
  bind_int8("pu_Esc_ArrowCtrl", &GameMgr::pu_Esc_ArrowCtrl);
  add_binding("pu_Esc_Test", esc_test);

  bind_plain("Button_JumpTitle", &GameMgr::Button_JumpTitle);
  bind_plain("Button_Items", &GameMgr::Button_Items);
  bind_plain("Button_ItemsExit", &GameMgr::Button_ItemsExit);
  bind_plain("Button_Setting", &GameMgr::Button_Setting);
  bind_plain("Button_SettingExit", &GameMgr::Button_SettingExit);
  bind_plain("Button_Pause", &GameMgr::Button_Pause);
  bind_plain("Button_PauseExit", &GameMgr::Button_PauseExit);
  add_binding("Button_Explain", explain);
  bind_plain("Button_ExplainExit", &GameMgr::Button_ExplainExit);
  bind_plain("Button_Review", &GameMgr::Button_Review);
  bind_plain("Button_ReviewExit", &GameMgr::Button_ReviewExit);
  bind_plain("Button_Review_WindowOpen", &GameMgr::Button_Review_WindowOpen);
  add_binding("Button_Msg", [](GameMgr& g, const engine::Arg& a) { g.Button_Msg(engine::arg_string(a)); });
  bind_plain("Button_MsgExit", &GameMgr::Button_MsgExit);

  bind_int8("Button_ItemPanelShow", &GameMgr::Button_ItemPanelShow);
  bind_plain("Button_ItemExit", &GameMgr::Button_ItemExit);
  bind_plain("Button_AboutItem", &GameMgr::Button_AboutItem);

  bind_int8("Button_InputPanelShow", &GameMgr::Button_InputPanelShow);
  bind_plain("Button_InputExit", &GameMgr::Button_InputExit);
}

}  // namespace game
