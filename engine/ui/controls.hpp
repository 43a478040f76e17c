// The controls: button, slider, drop-down, toggle with toggle group, text input field.
// Each sends the change notification that scene bindings and code listeners expect; setting a
// value from code notifies when the value differs.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"

namespace engine {

// Base of the controls that take a press: pressed state, interactable flag, pointer hooks.
class Selectable : public Configurable {
 public:
  bool interactable() const { return interactable_; }
  virtual void set_interactable(bool on) { interactable_ = on; }
  bool pressed() const { return pressed_; }

  // Called by the pointer dispatch. inside: the release is over this control.
  virtual void pointer_down(const PointerEvent& e);
  virtual void pointer_move(const PointerEvent& /*e*/) {}
  virtual void pointer_up(const PointerEvent& e, bool inside);
  // The tint that the drawing applies to the control's own graphic.
  Color visual_tint() const;
  void configure(const nlohmann::json& j) override;

 protected:
  bool interactable_ = true;
  bool pressed_ = false;
};

class Button : public Selectable {
 public:
  std::vector<Call> on_click;
  std::vector<std::function<void()>> click_listeners;
  void click();  // as a full press and release
  void pointer_up(const PointerEvent& e, bool inside) override;
  void configure(const nlohmann::json& j) override;
  void resolve(const std::function<Object*(const std::string&)>& lookup) override;
};

class Slider : public Selectable {
 public:
  float min = 0, max = 1;
  bool whole_numbers = false;
  std::vector<Call> on_changed;
  std::vector<std::function<void(float)>> change_listeners;

  float value() const { return value_; }
  // Clamped (and rounded for whole numbers); notifies when the value changes.
  void set_value(float v);
  void set_value_without_notify(float v);
  void pointer_down(const PointerEvent& e) override;
  void pointer_move(const PointerEvent& e) override;
  void configure(const nlohmann::json& j) override;
  void resolve(const std::function<Object*(const std::string&)>& lookup) override;

 private:
  void set_from_pointer(Vec2 p);
  void sync_visuals();
  float value_ = 0;
};

class ToggleGroup;

class Toggle : public Selectable {
 public:
  std::vector<Call> on_changed;
  std::vector<std::function<void(bool)>> change_listeners;
  ToggleGroup* group = nullptr;

  bool is_on() const { return is_on_; }
  void set_is_on(bool on);  // notifies when it changes; keeps a group exclusive
  void set_is_on_without_notify(bool on);
  void pointer_up(const PointerEvent& e, bool inside) override;
  void configure(const nlohmann::json& j) override;
  void resolve(const std::function<Object*(const std::string&)>& lookup) override;
  ~Toggle() override;

 private:
  void sync_visuals();
  bool is_on_ = false;
  std::string group_name_;
};

class ToggleGroup : public Configurable {
 public:
  bool allow_switch_off = false;
  std::vector<Toggle*> toggles;
  void configure(const nlohmann::json& j) override { allow_switch_off = j.value("allow_switch_off", false); }
  // Switches every other toggle of the group off.
  void notify_on(Toggle& t);
  ~ToggleGroup() override;
};

class Dropdown : public Selectable {
 public:
  std::vector<std::string> options;
  std::vector<Call> on_changed;
  std::vector<std::function<void(int)>> change_listeners;

  int value() const { return value_; }
  void set_value(int v);  // notifies when it changes
  void set_value_without_notify(int v);
  bool is_open() const { return static_cast<bool>(list_); }
  void open();
  void close();
  void pointer_up(const PointerEvent& e, bool inside) override;
  void configure(const nlohmann::json& j) override;
  void resolve(const std::function<Object*(const std::string&)>& lookup) override;
  ~Dropdown() override;

 private:
  void sync_visuals();
  int value_ = 0;
  ObjectRef list_;  // the open list, a root of its own that may go before the control does
};

// The drop-down whose list is open, if any (Escape closes it).
Dropdown* open_dropdown();

class InputField : public Selectable {
 public:
  // The most characters (code points) a field holds: the contact server takes a message of 16 KiB,
  // and a character may take four bytes. Longer text is cut at that many characters.
  static constexpr std::size_t kDefaultCharacterLimit = 4096;
  bool multiline = false;
  std::size_t character_limit = kDefaultCharacterLimit;
  std::vector<Call> on_changed;
  std::vector<Call> on_end_edit;
  std::vector<std::function<void(const std::string&)>> change_listeners;

  const std::string& text() const { return text_; }
  void set_text(const std::string& t);  // notifies when it changes
  bool focused() const;
  void focus();
  void blur();
  // Keyboard input for the focused field. Typing replaces the selection (if any) at the caret.
  void type_text(const std::string& utf8);
  void backspace();
  void delete_forward();
  void line_break();  // a line break where multi-line, else the end of editing
  // The caret, a byte offset at a character boundary; the selection runs from the anchor to it.
  // Setting the text from code puts the caret at its end.
  std::size_t caret() const { return caret_; }
  std::size_t anchor() const { return anchor_; }
  // One character left (-1) or right (+1); `extend` keeps the anchor (Shift held).
  void move_caret(int direction, bool extend);
  // To the start or end of the caret's line.
  void caret_home(bool extend);
  void caret_end(bool extend);
  void select_all();

  void pointer_down(const PointerEvent& e) override;
  void configure(const nlohmann::json& j) override;
  void resolve(const std::function<Object*(const std::string&)>& lookup) override;
  ~InputField() override;

 private:
  void sync_visuals();
  // Replaces bytes [from, to) by `with` (within the character limit); the caret follows it.
  void replace(std::size_t from, std::size_t to, const std::string& with);
  std::string text_;
  std::size_t caret_ = 0, anchor_ = 0;
};

// The field that has the keyboard, if any.
InputField* focused_input_field();

}  // namespace engine
