// A text field keeps its text inside itself: the contact message field with 2,000 characters
// shows the end of the message within its frame and changes no pixel outside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/backend/backend.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/controls.hpp"
#include "shot_support.hpp"
#include "support/harness.hpp"

namespace {
namespace fs = std::filesystem;

TEST(FieldText, ALongMessageStaysInsideTheContactField) {
  testing_support::Harness h(testing_support::built_content_dir(), "Title", 1280, 720);
  auto backend = engine::backend::make_headless({1280, 720, false});
  h.frames(1);
  ASSERT_EQ(h.tap("MainCanvas/MyPanel/Btn_AboutUs"), "");
  h.frames(40);
  engine::Object* field = h.find("MainCanvas/MyPanel/AboutUsPanel/Abo_InputField_ContactMsg");
  ASSERT_NE(field, nullptr);
  const fs::path dir = fs::temp_directory_path() / ("escape-field-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string error;
  ASSERT_TRUE(backend->save_shot((dir / "empty.png").string(), &error)) << error;
  std::string message;
  while (message.size() < 2000) message += "The red box will not open. ";
  field->get<engine::InputField>()->set_text(message);
  h.frames(1);
  ASSERT_TRUE(backend->save_shot((dir / "full.png").string(), &error)) << error;
  testing_support::Shot empty((dir / "empty.png").string()), full((dir / "full.png").string());
  fs::remove_all(dir);
  ASSERT_TRUE(empty.ok() && full.ok());

  const engine::WorldRect r = field->world_rect();
  int outside = 0, inside = 0;
  for (int y = 0; y < full.height(); ++y)
    for (int x = 0; x < full.width(); ++x) {
      const engine::Vec2 p{x + 0.5f, y + 0.5f};  // Shot::at counts rows from the bottom, as the world does
      const bool in = p.x >= r.min_x - 1 && p.x <= r.max_x + 1 && p.y >= r.min_y - 1 && p.y <= r.max_y + 1;
      const bool differs = empty.at(x, y) != full.at(x, y);
      (in ? inside : outside) += differs;
    }
  EXPECT_GT(inside, 0) << "the message shows in the field";
  EXPECT_EQ(outside, 0) << "no pixel outside the field changes";
}

}  // namespace
