// Presses on the code-input panel through the hit test: faces cycling through button_max, the
// answer check right and wrong, and the buttons 5 to 9 that only input 3 takes.
#include <gtest/gtest.h>

#include "engine/time/time.hpp"
#include "game/core/state_json.hpp"
#include "items_fixture.hpp"

namespace game::items_test {
namespace {

std::string button(int input, int b) {
  return "Input_Btn_" + two(input) + "_" + two(b) + "_Mask/Input_BtnAreaObject/Input_Btn_RI";
}
std::string ok_button(int input) { return "Input_Btn_" + two(input) + "_OK_Mask/Input_BtnAreaObject/Input_Btn_RI"; }

void open_input(StageScene& s, int input) {
  s.mgr().Button_InputPanelShow(static_cast<std::int8_t>(input));
  s.settle();
  s.h.sounds();
}

void press(StageScene& s, const std::string& path, int times = 1) {
  for (int i = 0; i < times; ++i) ASSERT_EQ(s.h.tap(path), "") << path;
}

class FaceCycle : public ::testing::TestWithParam<int> {};

TEST_P(FaceCycle, AButtonStepsThroughItsFacesAndBackTo0) {
  const int input = GetParam();
  StageScene s;
  s.begin();
  open_input(s, input);
  const inputsVars& in = s.stage().inputsvs.at(static_cast<std::size_t>(input));
  const int max = in.button_max;
  ASSERT_GT(max, 2);
  engine::Object* faces = s.h.find(button(input, 1))->parent();

  press(s, button(input, 1), max - 1);
  EXPECT_EQ(s.comvs().inputButton[1], max - 1);
  const int col = (max - 1) % in.button_chip_Col_Width, row = (max - 1) / in.button_chip_Col_Width;
  EXPECT_FLOAT_EQ(faces->local_position.x, in.button_initial_x - in.button_width * float(col));
  EXPECT_FLOAT_EQ(faces->local_position.y, in.button_initial_y + in.button_height * float(row));

  press(s, button(input, 1));
  EXPECT_EQ(s.comvs().inputButton[1], 0);
  EXPECT_FLOAT_EQ(faces->local_position.x, in.button_initial_x);
  EXPECT_FLOAT_EQ(faces->local_position.y, in.button_initial_y);
  EXPECT_EQ(s.h.sounds(), std::vector<std::string>(static_cast<std::size_t>(max), "se_NumberSet"));
}

// The fixture's input 0 has ten faces per button, input 1 six.
INSTANTIATE_TEST_SUITE_P(Inputs, FaceCycle, ::testing::Values(0, 1));

TEST(InputButton, TheRightCodeSolvesMarksTheSpotAndClosesThePanel) {
  StageScene s;
  s.begin();
  // The tap on click 8 of action 0 that opened the panel.
  s.comvs().last_click_actNo = 0;
  s.comvs().last_click_clickNo = 8;
  open_input(s, 0);  // answer "04010300000000000000"
  press(s, button(0, 0), 4);
  press(s, button(0, 1), 1);
  press(s, button(0, 2), 3);
  s.h.sounds();

  press(s, ok_button(0));
  EXPECT_EQ(s.h.sounds(), std::vector<std::string>{"se_KeyOpen"});
  EXPECT_EQ(s.stage().inputsvs[0].sts, -1);
  EXPECT_EQ(s.stage().actsvs[0].click_bit_sts, 1 << 8);
  EXPECT_FALSE(s.h.find("Act000_Mask/ActAreaObject/Click08_RI")->active_self());  // redrawn, hidden
  EXPECT_EQ(s.comvs().actv_inputNo, -1);
  EXPECT_FALSE(s.shown("InputPanel"));
  EXPECT_EQ(engine::time::scale(), 1);

  // Solved for good: the panel no longer opens.
  s.mgr().Button_InputPanelShow(0);
  EXPECT_EQ(s.comvs().actv_inputNo, -1);
  EXPECT_FALSE(s.shown("InputPanel"));
}

TEST(InputButton, AWrongCodeOnlySoundsAndKeepsTheFaces) {
  StageScene s;
  s.begin();
  s.comvs().last_click_actNo = 0;
  s.comvs().last_click_clickNo = 8;
  open_input(s, 0);
  press(s, button(0, 0), 4);
  press(s, button(0, 1), 1);
  press(s, button(0, 2), 2);
  s.h.sounds();
  const nlohmann::json before = to_json(static_cast<const EscapeState&>(s.com()));

  press(s, ok_button(0));
  EXPECT_EQ(s.h.sounds(), std::vector<std::string>{"se_NumberSet"});
  EXPECT_EQ(to_json(static_cast<const EscapeState&>(s.com())), before);
  EXPECT_TRUE(s.shown("InputPanel"));
  EXPECT_EQ(engine::time::scale(), 0);

  // Without an answer no code is right, all faces at 0 included.
  s.stage().inputsvs[1].ans.clear();
  open_input(s, 1);
  press(s, ok_button(1));
  EXPECT_EQ(s.h.sounds(), std::vector<std::string>{"se_NumberSet"});
  EXPECT_EQ(s.stage().inputsvs[1].sts, 0);
}

TEST(InputButton, Buttons5To9AreTakenOnlyOnInput3) {
  StageScene s;
  // Windows over the chips of inputs 2 and 3 of the input sheet, measured at the first frame.
  const std::string on_2 = s.add_input_button(2, 5, -100, -100);
  const std::string on_3 = s.add_input_button(3, 5, 100, -100);
  s.begin();

  open_input(s, 2);
  press(s, on_2);
  EXPECT_EQ(s.comvs().inputButton[5], 0);
  EXPECT_TRUE(s.h.sounds().empty());

  open_input(s, 3);
  press(s, on_3);
  press(s, on_3);
  EXPECT_EQ(s.comvs().inputButton[5], 2);
  EXPECT_EQ(s.h.sounds(), (std::vector<std::string>{"se_NumberSet", "se_NumberSet"}));
}

TEST(InputButton, PressesOnAnotherInputOrASolvedOneAreIgnored) {
  StageScene s;
  s.begin();
  open_input(s, 0);
  const nlohmann::json before = to_json(static_cast<const EscapeState&>(s.com()));
  s.fire(button(1, 0));  // input 1's button while the panel shows input 0
  s.stage().inputsvs[0].sts = -1;
  s.fire(button(0, 0));
  s.fire(ok_button(0));
  s.stage().inputsvs[0].sts = 0;
  EXPECT_EQ(to_json(static_cast<const EscapeState&>(s.com())), before);
  EXPECT_TRUE(s.h.sounds().empty());
}

}  // namespace
}  // namespace game::items_test
