/*
 * Keeps factories by type name and callables by "Type.method" key, and runs calls read from JSON
 * against them. parse_call turns a JSON object into a Call; invoke then resolves its target, looks
 * up component and method by name, picks the argument and runs the method, which can convert it
 * with the arg functions. The one Registry is shared, so a method must be added before a call
 * needs it.
 */
#include "engine/core/registry.hpp"

#include "engine/core/log_hook.hpp"

namespace engine {

int arg_int(const Arg& a) {
  if (auto* i = std::get_if<int>(&a)) return *i;
  if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
  if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
  // Text that doesn't start with a number makes stoi throw; inside a bound method, invoke catches
  // that and logs it.
  if (auto* s = std::get_if<std::string>(&a)) return std::stoi(*s);
  return 0;
}

float arg_float(const Arg& a) {
  if (auto* f = std::get_if<float>(&a)) return *f;
  if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
  if (auto* s = std::get_if<std::string>(&a)) return std::stof(*s);
  return 0;
}

bool arg_bool(const Arg& a) {
  if (auto* b = std::get_if<bool>(&a)) return *b;
  if (auto* i = std::get_if<int>(&a)) return *i != 0;
  return false;
}

std::string arg_string(const Arg& a) {
  if (auto* s = std::get_if<std::string>(&a)) return *s;
  if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
  // to_string writes six decimals: 0.5 becomes "0.500000".
  if (auto* f = std::get_if<float>(&a)) return std::to_string(*f);
  return {};
}

Registry& Registry::get() {
  static Registry r;
  return r;
}

void Registry::add_type(const std::string& name, Factory f) { types_[name] = std::move(f); }

Configurable* Registry::create(const std::string& name, Object& on) const {
  auto it = types_.find(name);
  if (it == types_.end()) return nullptr;
  std::unique_ptr<Configurable> c = it->second();
  c->type_name_ = name;
  Configurable* raw = c.get();
  // The object owns the component from here on; raw only borrows it.
  on.attach(std::move(c));
  return raw;
}

void Registry::add_method(const std::string& type, const std::string& method, Method m) {
  methods_[type + "." + method] = std::move(m);
}

const Registry::Method* Registry::find_method(const std::string& type, const std::string& method) const {
  auto it = methods_.find(type + "." + method);
  return it == methods_.end() ? nullptr : &it->second;
}

namespace {
Arg json_to_arg(const nlohmann::json& j) {
  if (j.is_boolean()) return j.get<bool>();
  // is_number accepts integers too, so this test comes first: 3 stays an int, 3.5 becomes a float.
  if (j.is_number_integer()) return j.get<int>();
  if (j.is_number()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  return {};
}
}  // namespace

Call parse_call(const nlohmann::json& j) {
  Call c;
  c.target_name = j.value("target", "");
  std::string full = j.value("method", "");
  auto dot = full.find('.');
  // Splits at the first dot: "A.b.c" gives type "A" and method "b.c". Without a dot the type stays
  // empty.
  if (dot != std::string::npos) {
    c.type = full.substr(0, dot);
    c.method = full.substr(dot + 1);
  } else {
    c.method = full;
  }
  if (j.contains("arg")) {
    c.arg = json_to_arg(j["arg"]);
    c.pass = Call::Pass::kArg;
  }
  // An explicit pass overrides the kArg that a given arg implies; an unknown word changes nothing.
  std::string pass = j.value("pass", "");
  if (pass == "value") c.pass = Call::Pass::kValue;
  if (pass == "control") c.pass = Call::Pass::kControl;
  if (pass == "arg") c.pass = Call::Pass::kArg;
  return c;
}

void invoke(const Call& call, const Arg& value, Component* control) {
  std::string what = call.type + "." + call.method;
  Object* target = call.target.get();
  // An object waiting to be freed still resolves, so its flag is checked too.
  if (!target || target->destroy_pending()) {
    core::log_line("call " + what + ": target \"" + call.target_name + "\" is missing");
    return;
  }
  Component* comp = target->find_component(call.type);
  const Registry::Method* m = Registry::get().find_method(call.type, call.method);
  if (!comp || !m) {
    core::log_line("call " + what + ": no such method on \"" + call.target_name + "\"");
    return;
  }
  Arg a = call.arg;
  // With kValue, an empty value leaves call.arg in place: a bound 3 is still passed when invoke
  // gets no value.
  if (call.pass == Call::Pass::kValue && !std::holds_alternative<std::monostate>(value)) a = value;
  if (call.pass == Call::Pass::kControl) a = control;
  try {
    (*m)(*comp, a);
  } catch (const std::exception& e) {
    core::log_line("call " + what + " failed: " + e.what());
  }
}

void invoke_all(const std::vector<Call>& calls, const Arg& value, Component* control) {
  // Copy: a call may load a scene or destroy the control.
  std::vector<Call> copy = calls;
  for (const Call& c : copy) invoke(c, value, control);
}

}  // namespace engine
