/*
 * Turns pointer and text input into state changes of buttons, sliders, toggles, drop-downs and
 * text fields, and reports those changes. configure reads the state and the calls from JSON;
 * resolve has to follow it, because it binds the call targets by name and brings the child objects
 * in line with the state. Buttons, toggles and drop-downs act on a release inside that ends a
 * press they accepted. The notifying value setters store the value, sync the visuals, then run the
 * code listeners and last the configured calls. Focus and the open list are each tracked by one
 * pointer shared by the whole file.
 */
#include "engine/ui/controls.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {
namespace {

// Both pointers are non-owning; the destructors of InputField and Dropdown clear them, so they
// don't outlive their control.
InputField* g_focused = nullptr;
Dropdown* g_open_dropdown = nullptr;

// A missing key or a value that isn't an array gives an empty list, so a control without calls
// needs no entry.
std::vector<Call> parse_calls(const nlohmann::json& j, const char* key) {
  std::vector<Call> out;
  if (j.contains(key) && j[key].is_array())
    for (auto& c : j[key]) out.push_back(parse_call(c));
  return out;
}

void resolve_calls(std::vector<Call>& calls, const std::function<Object*(const std::string&)>& lookup) {
  for (Call& c : calls) c.target = lookup(c.target_name);
}

Object* root_of(Object& o) {
  Object* r = &o;
  while (r->parent()) r = r->parent();
  return r;
}

// Parts of the drop-down's open list: an option, and the blocker that closes the list.
class DropdownOption : public Selectable {
 public:
  std::function<void()> pick;
  void pointer_up(const PointerEvent& e, bool inside) override {
    Selectable::pointer_up(e, inside);
    if (inside && pick) pick();
  }
};
class DropdownBlocker : public Selectable {
 public:
  std::function<void()> dismiss;
  // Acts on the press, not the release, so the list closes as soon as the pointer goes down
  // outside the options.
  void pointer_down(const PointerEvent&) override {
    if (dismiss) dismiss();
  }
};

}  // namespace

InputField* focused_input_field() { return g_focused; }
Dropdown* open_dropdown() { return g_open_dropdown; }

// ---- Selectable

void Selectable::configure(const nlohmann::json& j) { interactable_ = j.value("interactable", true); }

void Selectable::pointer_down(const PointerEvent&) {
  if (interactable_) pressed_ = true;
}

void Selectable::pointer_up(const PointerEvent&, bool) { pressed_ = false; }

Color Selectable::visual_tint() const {
  // Checked before pressed_, so a disabled control stays half transparent even if it was disabled
  // during a press.
  if (!interactable_) return {0.78f, 0.78f, 0.78f, 0.5f};
  if (pressed_) return {0.78f, 0.78f, 0.78f, 1};
  return {1, 1, 1, 1};
}

// ---- Button

void Button::click() {
  if (!interactable_) return;
  // Iterates over a copy, because a listener may add or remove listeners and so invalidate the
  // iteration; the other setters do the same.
  auto listeners = click_listeners;
  for (auto& l : listeners) l();
  invoke_all(on_click);
}

void Button::pointer_up(const PointerEvent& e, bool inside) {
  // Read before the base call, which clears pressed_; afterwards a release that ends a press here
  // would look like any other release.
  bool was_pressed = pressed_;
  Selectable::pointer_up(e, inside);
  if (inside && was_pressed) click();
}

void Button::configure(const nlohmann::json& j) {
  Selectable::configure(j);
  on_click = parse_calls(j, "on_click");
}

void Button::resolve(const std::function<Object*(const std::string&)>& lookup) { resolve_calls(on_click, lookup); }

// ---- Slider

void Slider::set_value_without_notify(float v) {
  // std::clamp passes NaN through, and NaN compares unequal to itself, so set_value would report a
  // change each time.
  if (std::isnan(v)) v = min;
  // The bounds are sorted first because std::clamp needs low <= high; a reversed slider, with min
  // above max, still works.
  v = std::clamp(v, std::min(min, max), std::max(min, max));
  if (whole_numbers) v = std::round(v);
  value_ = v;
  sync_visuals();
}

void Slider::set_value(float v) {
  float before = value_;
  set_value_without_notify(v);
  // Compares the stored value, not the argument: with whole_numbers, dragging from 3 to 3.4 rounds
  // back to 3 and notifies nobody.
  if (value_ == before) return;
  auto listeners = change_listeners;
  for (auto& l : listeners) l(value_);
  invoke_all(on_changed, value_, this);
}

void Slider::set_from_pointer(Vec2 p) {
  WorldRect r = object().world_rect();
  // A rect without width would make the division below meaningless, so the value stays.
  if (r.max_x <= r.min_x) return;
  // The clamp lets a drag run past either end. Example: a rect from 100 to 300 with the pointer at
  // 150 gives t = 0.25, which is 2.5 on a 0..10 slider.
  float t = std::clamp((p.x - r.min_x) / (r.max_x - r.min_x), 0.0f, 1.0f);
  set_value(min + (max - min) * t);
}

void Slider::pointer_down(const PointerEvent& e) {
  Selectable::pointer_down(e);
  if (interactable_) set_from_pointer(e.position);
}

void Slider::pointer_move(const PointerEvent& e) {
  // pressed_ stays set until the release, so only a drag that began on this slider moves it.
  if (pressed_) set_from_pointer(e.position);
}

void Slider::sync_visuals() {
  // Equal bounds would divide by zero; the handle then rests at the left end.
  float t = max != min ? (value_ - min) / (max - min) : 0;
  float w = object().size.x;
  if (Object* h = object().find_child("Handle")) h->local_position.x = (t - 0.5f) * w;
  if (Object* f = object().find_child("Fill")) {
    // Positions count from the centre, so the fill is shifted to keep its left edge fixed. With w
    // = 200 and t = 0.25 the handle sits at -50, and the fill is 50 wide, centred at -75, spanning
    // -100 to -50.
    f->size.x = t * w;
    f->local_position.x = (t * w - w) * 0.5f;
  }
}

void Slider::configure(const nlohmann::json& j) {
  Selectable::configure(j);
  min = j.value("min", 0.0f);
  max = j.value("max", 1.0f);
  whole_numbers = j.value("whole_numbers", false);
  value_ = j.value("value", min);
  on_changed = parse_calls(j, "on_changed");
}

void Slider::resolve(const std::function<Object*(const std::string&)>& lookup) {
  resolve_calls(on_changed, lookup);
  sync_visuals();
}

// ---- Toggle and group

Toggle::~Toggle() {
  // The group holds raw pointers to its members, so a toggle has to take itself out before it
  // goes.
  if (group) std::erase(group->toggles, this);
}

void Toggle::set_is_on_without_notify(bool on) {
  // The group isn't told either, so other toggles that are on stay on.
  is_on_ = on;
  sync_visuals();
}

void Toggle::set_is_on(bool on) {
  if (on == is_on_) return;
  is_on_ = on;
  sync_visuals();
  // Runs after is_on_ is set and before this toggle's own listeners, so the others have already
  // switched off and reported it when this one reports being on.
  if (on && group) group->notify_on(*this);
  auto listeners = change_listeners;
  for (auto& l : listeners) l(on);
  invoke_all(on_changed, on, this);
}

void Toggle::pointer_up(const PointerEvent& e, bool inside) {
  bool was_pressed = pressed_;
  Selectable::pointer_up(e, inside);
  if (!inside || !was_pressed || !interactable_) return;
  // In an exclusive group a tap on the toggle that is on changes nothing.
  if (is_on_ && group && !group->allow_switch_off) return;
  set_is_on(!is_on_);
}

void Toggle::sync_visuals() {
  if (Object* c = object().find_child("Checkmark")) c->set_active(is_on_);
}

void Toggle::configure(const nlohmann::json& j) {
  Selectable::configure(j);
  is_on_ = j.value("is_on", false);
  group_name_ = j.value("group", "");
  on_changed = parse_calls(j, "on_changed");
}

void Toggle::resolve(const std::function<Object*(const std::string&)>& lookup) {
  resolve_calls(on_changed, lookup);
  if (!group_name_.empty())
    if (Object* g = lookup(group_name_))
      if (auto* tg = g->get<ToggleGroup>()) {
        // Membership is recorded on both sides, and each destructor undoes the other's half.
        group = tg;
        tg->toggles.push_back(this);
      }
  sync_visuals();
}

ToggleGroup::~ToggleGroup() {
  for (Toggle* t : toggles) t->group = nullptr;
}

void ToggleGroup::notify_on(Toggle& t) {
  auto list = toggles;
  // Switching off doesn't call back into notify_on, since set_is_on only does so for on; the
  // recursion ends there.
  for (Toggle* other : list)
    if (other != &t && other->is_on()) other->set_is_on(false);
}

// ---- Dropdown

void Dropdown::set_value_without_notify(int v) {
  // With no options there is no valid index to clamp to, so the value is kept as given and the
  // label shows empty text.
  if (!options.empty()) v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  value_ = v;
  sync_visuals();
}

void Dropdown::set_value(int v) {
  int before = value_;
  set_value_without_notify(v);
  if (value_ == before) return;
  auto listeners = change_listeners;
  for (auto& l : listeners) l(value_);
  invoke_all(on_changed, value_, this);
}

void Dropdown::sync_visuals() {
  if (Object* l = object().find_child("Label"))
    if (auto* t = l->get<Text>())
      t->text = (value_ >= 0 && value_ < static_cast<int>(options.size())) ? options[value_] : "";
}

void Dropdown::pointer_up(const PointerEvent& e, bool inside) {
  bool was_pressed = pressed_;
  Selectable::pointer_up(e, inside);
  if (inside && was_pressed && interactable_) open();
}

void Dropdown::open() {
  if (list_) return;
  Object* root = root_of(object());
  Vec3 rs = root->world_scale();
  Vec3 rp = root->world_position();
  // Converts a screen position to the root's local units by undoing its position and scale; the
  // rects below are in screen pixels.
  auto to_root = [&](Vec2 w) { return Vec3{(w.x - rp.x) / rs.x, (w.y - rp.y) / rs.y, 0}; };
  // The list hangs on the root rather than on the control, so a Mask on an object between them
  // doesn't clip it.
  Object& list = root->add_child("Dropdown List");
  list.size = root->size;
  list_ = &list;
  // At most one list is open: the previous owner closes its own before this one is recorded.
  if (g_open_dropdown && g_open_dropdown != this) g_open_dropdown->close();
  g_open_dropdown = this;

  Object& blocker = list.add_child("Blocker");
  // Covers the whole root, so a press anywhere beside the options lands on it.
  blocker.size = root->size;
  auto& bg = blocker.add<Image>();
  bg.color = {0, 0, 0, 0.25f};
  blocker.add<DropdownBlocker>().dismiss = [this] { close(); };

  WorldRect r = object().world_rect();
  // Sizes are in root units, while row and needed stay in pixels to compare with the screen.
  float w = (r.max_x - r.min_x) / rs.x, h = (r.max_y - r.min_y) / rs.y;
  // The list opens below the control, or above it where there is no room below.
  const float row = r.max_y - r.min_y;
  const float needed = row * static_cast<float>(options.size());
  // Opens upward only if the list misses the bottom edge and fits above. With the control at
  // 100..140 and five options, needed is 200: below would reach -100, so it goes up if the screen
  // is at least 340 high. If neither side fits, it opens below.
  const bool upward = r.min_y - needed < 0 && r.max_y + needed <= World::get().screen_size().y;
  for (std::size_t i = 0; i < options.size(); ++i) {
    Object& item = list.add_child("Item" + std::to_string(i));
    item.size = {w, h};
    // The half puts the centre of item 0 half a row beyond the control's edge, so the rows touch
    // without overlapping.
    const float k = static_cast<float>(i) + 0.5f;
    item.local_position = to_root({r.center().x, upward ? r.max_y + k * row : r.min_y - k * row});
    auto& img = item.add<Image>();
    img.color = static_cast<int>(i) == value_ ? Color{0.80f, 0.86f, 0.95f, 1} : Color{0.97f, 0.97f, 0.97f, 1};
    Object& label = item.add_child("Label");
    label.size = {w * 0.9f, h};
    auto& t = label.add<Text>();
    t.text = options[i];
    t.color = {0.15f, 0.15f, 0.15f, 1};
    t.font_size = h * 0.5f;
    int index = static_cast<int>(i);
    item.add<DropdownOption>().pick = [this, index] {
      // Closing first means the change listeners run with this list no longer registered as open.
      close();
      set_value(index);
    };
  }
}

void Dropdown::close() {
  // Cleared only if it is this drop-down, so closing one never forgets another that has opened
  // since.
  if (g_open_dropdown == this) g_open_dropdown = nullptr;
  if (Object* list = list_.get()) list->destroy();
  list_.reset();
}

Dropdown::~Dropdown() {
  if (g_open_dropdown == this) g_open_dropdown = nullptr;
}

void Dropdown::configure(const nlohmann::json& j) {
  Selectable::configure(j);
  options.clear();
  if (j.contains("options"))
    for (auto& o : j["options"]) options.push_back(o.get<std::string>());
  value_ = j.value("value", 0);
  on_changed = parse_calls(j, "on_changed");
}

void Dropdown::resolve(const std::function<Object*(const std::string&)>& lookup) {
  resolve_calls(on_changed, lookup);
  sync_visuals();
}

// ---- InputField

InputField::~InputField() {
  if (g_focused == this) g_focused = nullptr;
}

namespace {

// `t` cut after `limit` code points (a cut never splits a character).
std::string within_limit(const std::string& t, std::size_t limit) {
  // Counts lead bytes and cuts at the first one over the limit: "aéb" with limit 2 stops at the b,
  // byte 3, and keeps "aé".
  std::size_t chars = 0;
  for (std::size_t i = 0; i < t.size(); ++i)
    if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80 && chars++ == limit) return t.substr(0, i);
  return t;
}

}  // namespace

void InputField::set_text(const std::string& whole) {
  const std::string t = within_limit(whole, character_limit);
  // The caret goes to the end and the selection is dropped even when the text is unchanged and
  // nobody is notified.
  caret_ = anchor_ = t.size();
  if (t == text_) return;
  text_ = t;
  sync_visuals();
  auto listeners = change_listeners;
  for (auto& l : listeners) l(text_);
  invoke_all(on_changed, text_, this);
}

bool InputField::focused() const { return g_focused == this; }

void InputField::focus() {
  if (g_focused == this || !interactable_) return;
  // The old field's on_end_edit calls run before this field takes the focus.
  if (g_focused) g_focused->blur();
  g_focused = this;
}

void InputField::blur() {
  if (g_focused != this) return;
  // Cleared before the calls run, so they see the field as unfocused and a nested blur returns at
  // once.
  g_focused = nullptr;
  invoke_all(on_end_edit, text_, this);
}

namespace {
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
// The character boundary before or after byte i (UTF-8 continuation bytes are stepped over).
std::size_t prev_char(const std::string& t, std::size_t i) {
  if (i == 0) return 0;
  --i;
  while (i > 0 && continuation(t[i])) --i;
  return i;
}
std::size_t next_char(const std::string& t, std::size_t i) {
  if (i >= t.size()) return t.size();
  ++i;
  while (i < t.size() && continuation(t[i])) ++i;
  return i;
}
}  // namespace

// Typing and deleting all come through here; from and to are byte offsets on character boundaries,
// with from <= to.
void InputField::replace(std::size_t from, std::size_t to, const std::string& with) {
  const std::string before = text_.substr(0, from), after = text_.substr(to);
  // What does not fit the limit is cut from the inserted text, never from what follows it.
  std::size_t kept = 0;
  for (char c : before + after) kept += !continuation(c);
  // With limit 5, text "abcd" and the caret at 2, typing "xyz" leaves room for one character: the
  // result is "abxcd" with the caret at 3.
  const std::string inserted = within_limit(with, kept < character_limit ? character_limit - kept : 0);
  set_text(before + inserted + after);
  // set_text left the caret at the end, so it is put back behind the insertion; the min covers a
  // listener that shortened the text meanwhile.
  caret_ = anchor_ = std::min(before.size() + inserted.size(), text_.size());
}

void InputField::type_text(const std::string& utf8) {
  replace(std::min(caret_, anchor_), std::max(caret_, anchor_), utf8);
}

void InputField::backspace() {
  // A selection is deleted as a whole; only without one does the key remove a single character.
  if (caret_ != anchor_) return replace(std::min(caret_, anchor_), std::max(caret_, anchor_), "");
  if (caret_ == 0) return;
  replace(prev_char(text_, caret_), caret_, "");
}

void InputField::delete_forward() {
  if (caret_ != anchor_) return replace(std::min(caret_, anchor_), std::max(caret_, anchor_), "");
  if (caret_ >= text_.size()) return;
  replace(caret_, next_char(text_, caret_), "");
}

void InputField::move_caret(int direction, bool extend) {
  if (!extend && caret_ != anchor_) {
    // Without Shift an arrow ends the selection at its side.
    caret_ = anchor_ = direction < 0 ? std::min(caret_, anchor_) : std::max(caret_, anchor_);
  } else {
    caret_ = direction < 0 ? prev_char(text_, caret_) : next_char(text_, caret_);
    // With extend the anchor stays, and the selection is what lies between it and the caret.
    if (!extend) anchor_ = caret_;
  }
  sync_visuals();
}

void InputField::caret_home(bool extend) {
  // Searches from the byte before the caret, so a line break right at the caret isn't taken for
  // the start of its line. In "ab\ncd" with the caret at 4 it finds byte 2 and moves to 3. At 0
  // the subtraction would wrap around.
  const std::size_t nl = caret_ == 0 ? std::string::npos : text_.rfind('\n', caret_ - 1);
  caret_ = nl == std::string::npos ? 0 : nl + 1;
  if (!extend) anchor_ = caret_;
  sync_visuals();
}

void InputField::caret_end(bool extend) {
  // Stops in front of the line break, so the caret stays on its line.
  const std::size_t nl = text_.find('\n', caret_);
  caret_ = nl == std::string::npos ? text_.size() : nl;
  if (!extend) anchor_ = caret_;
  sync_visuals();
}

void InputField::select_all() {
  anchor_ = 0;
  caret_ = text_.size();
  sync_visuals();
}

void InputField::line_break() {
  if (multiline)
    type_text("\n");
  else
    blur();
}

void InputField::pointer_down(const PointerEvent& e) {
  Selectable::pointer_down(e);
  // focus refuses a field that isn't interactable, so no check is needed here.
  focus();
}

void InputField::sync_visuals() {
  if (Object* t = object().find_child("Text"))
    if (auto* txt = t->get<Text>()) txt->text = text_;
  if (Object* p = object().find_child("Placeholder")) p->set_active(text_.empty());
}

void InputField::configure(const nlohmann::json& j) {
  Selectable::configure(j);
  multiline = j.value("multiline", false);
  character_limit = j.value("character_limit", kDefaultCharacterLimit);
  // The initial text obeys the same limit as typed text, so the limit has to be read first; no
  // change is reported.
  text_ = within_limit(j.value("text", ""), character_limit);
  caret_ = anchor_ = text_.size();
  on_changed = parse_calls(j, "on_changed");
  on_end_edit = parse_calls(j, "on_end_edit");
}

void InputField::resolve(const std::function<Object*(const std::string&)>& lookup) {
  resolve_calls(on_changed, lookup);
  resolve_calls(on_end_edit, lookup);
  sync_visuals();
}

}  // namespace engine
