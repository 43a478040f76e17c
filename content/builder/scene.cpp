// Scene format helpers; see scene.hpp.
#include "content/builder/scene.hpp"

#include "content/builder/paint.hpp"

namespace content::scene {

// Rounds to three decimals, halves away from zero: half a unit is added or subtracted before the
// cast drops the fraction. So -0.0016 becomes -1.6, then -2.1, then -2, and comes back as -0.002.
// The value times 1000 must fit a long long.
static double round3(double v) {
  return static_cast<double>(static_cast<long long>(v * 1000 + (v < 0 ? -0.5 : 0.5))) / 1000;
}

json object(const std::string& name, double w, double h, double x, double y) {
  json o;
  o["name"] = name;
  o["size"] = {round3(w), round3(h)};
  // The test sees the unrounded values, so an object at exactly (0, 0) has no "pos" key, while one
  // nonzero coordinate writes both plus a z of 0.
  if (x != 0 || y != 0) o["pos"] = {round3(x), round3(y), 0};
  return o;
}

// The returned reference points into the "children" array. Adding a sibling to the same parent can
// move that array's elements, so finish with one child before adding the next.
json& add(json& parent, json child) {
  if (!parent.contains("children")) parent["children"] = json::array();
  parent["children"].push_back(std::move(child));
  return parent["children"].back();
}

void component(json& obj, json comp) {
  if (!obj.contains("components")) obj["components"] = json::array();
  obj["components"].push_back(std::move(comp));
}

json rgba(const std::string& hex) {
  paint::Color c = paint::hex(hex);
  return {round3(c.r), round3(c.g), round3(c.b), round3(c.a)};
}

json image(const std::string& picture, bool raycast) {
  json c = {{"type", "Image"}, {"picture", picture}};
  if (!raycast) c["raycast"] = false;
  return c;
}

json color_image(double r, double g, double b, double a, bool raycast) {
  json c = {{"type", "Image"}, {"color", {round3(r), round3(g), round3(b), round3(a)}}};
  if (!raycast) c["raycast"] = false;
  return c;
}

json text(const std::string& t, double size, const std::string& hex_color, const std::string& align,
          const std::string& valign) {
  return {{"type", "Text"},           {"text", t},      {"font_size", size},
          {"color", rgba(hex_color)}, {"align", align}, {"valign", valign}};
}

json call(const std::string& target, const std::string& method) { return {{"target", target}, {"method", method}}; }

json call_arg(const std::string& target, const std::string& method, json arg) {
  return {{"target", target}, {"method", method}, {"arg", std::move(arg)}};
}

json button(json calls) { return {{"type", "Button"}, {"on_click", std::move(calls)}}; }

// The hidden state sits 3000 units lower in y, so on_y = 40 gives -2960. "isShow" starts false,
// which selects the "off" pose.
json panel_animator(double on_x, double on_y) {
  return {{"type", "Animator"},
          {"update_mode", "unscaled"},
          {"params", {{"isShow", false}}},
          {"motions", json::array({{{"param", "isShow"},
                                    {"on", {{"pos", {on_x, on_y}}, {"alpha", 1}}},
                                    {"off", {{"pos", {on_x, on_y - 3000}}, {"alpha", 0}}},
                                    {"duration", 0.25}}})}};
}

json behaviour(const std::string& type) { return {{"type", type}}; }

// Returns an array, so passing it to component() would nest it as a single entry.
json listener(const std::string& type) {
  return json::array({{{"type", "InvisibleGraphic"}}, {{"type", "EventTrigger"}}, {{"type", type}}});
}

}  // namespace content::scene
