// The registry of component types and bindable methods, and the calls that scene files bind
// to buttons and control changes ("GameMgr.pu_Esc_ArrowCtrl" with 3).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/behaviour.hpp"

namespace engine {

// An argument of a bound method: none, int, float, text, bool, or the control that changed.
using Arg = std::variant<std::monostate, int, float, std::string, bool, Component*>;

int arg_int(const Arg& a);
float arg_float(const Arg& a);
bool arg_bool(const Arg& a);
std::string arg_string(const Arg& a);
template <class T>
T* arg_control(const Arg& a) {
  if (auto* c = std::get_if<Component*>(&a)) return dynamic_cast<T*>(*c);
  return nullptr;
}

class Registry {
 public:
  using Factory = std::function<std::unique_ptr<Configurable>()>;
  using Method = std::function<void(Component&, const Arg&)>;

  static Registry& get();

  void add_type(const std::string& name, Factory f);
  template <class T>
  void add_type(const std::string& name) {
    add_type(name, [] { return std::make_unique<T>(); });
  }
  bool has_type(const std::string& name) const { return types_.count(name) > 0; }
  // Makes a component of a registered type and attaches it; nullptr for an unknown type.
  Configurable* create(const std::string& name, Object& on) const;

  void add_method(const std::string& type, const std::string& method, Method m);
  template <class T>
  void add_method(const std::string& type, const std::string& method, std::function<void(T&, const Arg&)> f) {
    add_method(type, method, [f](Component& c, const Arg& a) { f(static_cast<T&>(c), a); });
  }
  const Method* find_method(const std::string& type, const std::string& method) const;

 private:
  std::map<std::string, Factory> types_;
  std::map<std::string, Method> methods_;  // "Type.method"
};

// A call bound in a scene file.
struct Call {
  enum class Pass { kValue, kControl, kArg };
  std::string target_name;
  ObjectRef target;    // resolved when the scene is loaded; finds nothing once the target is freed
  std::string type;    // "GameMgr"
  std::string method;  // "pu_Esc_ArrowCtrl"
  Arg arg;
  Pass pass = Pass::kValue;
};

Call parse_call(const nlohmann::json& j);
// Calls the bound method; for a change, value is the new value and control the control.
// Errors are written to the log; they never leave this function.
void invoke(const Call& call, const Arg& value = {}, Component* control = nullptr);
void invoke_all(const std::vector<Call>& calls, const Arg& value = {}, Component* control = nullptr);

}  // namespace engine
