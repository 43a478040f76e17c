// The engine core: look-ups, deferred destroy, hit testing with masks, bindings, routines.
#include <gtest/gtest.h>

#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/res/scene_reader.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/sys/log.hpp"
#include "engine/time/routine.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input.hpp"

namespace {
using engine::Object;
using engine::World;

// Records what the engine calls.
struct Probe : engine::Behaviour {
  std::vector<std::string>* events = nullptr;
  int value = 0;
  void awake() override {
    if (events) events->push_back(object().name() + ".awake");
  }
  void start() override {
    if (events) events->push_back(object().name() + ".start");
  }
  void on_destroy() override {
    if (events) events->push_back(object().name() + ".destroy");
  }
  void update() override {
    if (events) events->push_back(object().name() + ".update");
  }
};

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::get().clear();
    engine::connect_world(World::get());
    engine::time::reset();
    World::get().set_screen_size({400, 300});
    engine::ui::install();
  }
  void TearDown() override { World::get().clear(); }

  // A root of 400 x 300 whose centre is the screen centre, so local = screen - (200, 150).
  Object& root() {
    nlohmann::json j = {{"name", "Root"}, {"size", {400, 300}}};
    Object* r = World::get().instantiate(j, {200, 150, 0});
    return *r;
  }
  static Object& box(Object& parent, const std::string& name, float x, float y, float w, float h) {
    Object& o = parent.add_child(name);
    o.local_position = {x, y, 0};
    o.size = {w, h};
    o.add<engine::Image>();
    return o;
  }
};

TEST_F(WorldTest, FindSkipsInactiveButChildPathsIncludeThem) {
  Object& r = root();
  Object& a = box(r, "A", 0, 0, 10, 10);
  box(a, "B", 0, 0, 5, 5);
  a.set_active(false);
  EXPECT_EQ(World::get().find("A"), nullptr);
  EXPECT_EQ(World::get().find("B"), nullptr);
  EXPECT_NE(r.find_child("A/B"), nullptr);
  EXPECT_EQ(World::get().find_path("Root/A/B"), r.find_child("A/B"));
  EXPECT_EQ(r.find_child("A/C"), nullptr);
}

TEST_F(WorldTest, DestroyIsDeferredToTheEndOfTheFrame) {
  std::vector<std::string> events;
  Object& r = root();
  Object& a = box(r, "A", 0, 0, 10, 10);
  a.add<Probe>().events = &events;
  World::get().wake_subtree(r);
  a.destroy();
  EXPECT_EQ(r.find_child("A"), nullptr);  // gone for look-ups at once
  EXPECT_EQ(r.children().size(), 1u);     // but still alive until the frame ends
  World::get().frame(1 / 60.0f);
  EXPECT_TRUE(r.children().empty());
  EXPECT_EQ(events.back(), "A.destroy");
}

// The frame keeps its lists of behaviours between frames; every change of the tree reaches
// them: a behaviour added later, one moved to another parent (tree order), a subtree switched
// off and on, and one destroyed.
TEST_F(WorldTest, FramesFollowEveryChangeOfTheTree) {
  std::vector<std::string> events;
  Object& r = root();
  Object& a = box(r, "A", 0, 0, 10, 10);
  Object& b = box(r, "B", 0, 0, 10, 10);
  a.add<Probe>().events = &events;
  World::get().wake_subtree(r);
  auto frame = [&] {
    events.clear();
    World::get().frame(1 / 60.0f);
    return events;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(frame(), (V{"A.start", "A.update"}));
  EXPECT_EQ(frame(), (V{"A.update"}));

  b.add<Probe>().events = &events;  // a component added to a woken object
  World::get().wake_subtree(b);
  EXPECT_EQ(frame(), (V{"B.start", "A.update", "B.update"}));

  a.set_parent(&b);  // now after B in tree order
  EXPECT_EQ(frame(), (V{"B.update", "A.update"}));

  b.set_active(false);
  EXPECT_EQ(frame(), V{});
  b.set_active(true);
  Object& c = r.add_child("C");  // a new object woken by its own activation
  c.set_active(false);
  c.add<Probe>().events = &events;
  c.set_active(true);
  EXPECT_EQ(frame(), (V{"C.start", "B.update", "A.update", "C.update"}));

  b.destroy();  // goes at the end of this frame, with its child
  EXPECT_EQ(frame(), (V{"A.update", "C.update", "B.destroy", "A.destroy"}));
  EXPECT_EQ(frame(), (V{"C.update"}));
  // C's destroy hook writes to `events`: the tree goes while the list still exists.
  World::get().clear();
}

// Re-parenting moves an object only within the world that holds it. An object no world holds (a
// tree just read, owned by its reader), or a move into another world, is refused with a log line
// and changes nothing: the parent gains no empty child and look-ups go on working.
TEST_F(WorldTest, ReparentingOutsideItsWorldIsRefusedAndChangesNothing) {
  Object& r = root();
  Object& kept = box(r, "Kept", 5, 0, 10, 10);
  World other;
  engine::connect_world(other);
  Object& foreign = *other.instantiate({{"name", "Foreign"}}, {});
  std::unique_ptr<Object> loose = engine::read_object({{"name", "Loose"}});
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(kept.world(), &World::get());
  EXPECT_EQ(foreign.world(), &other);
  EXPECT_EQ(loose->world(), nullptr);

  std::vector<std::string> lines;
  const int sink = engine::log::add_sink([&](std::string_view l) { lines.emplace_back(l); });
  const std::uint64_t version = World::get().tree_version();
  struct Case {
    Object* moved;
    Object* new_parent;
    const char* says;
  };
  for (const Case& c :
       {Case{loose.get(), &r, "\"Loose\" not moved under \"Root\": it is in no world"},
        Case{loose.get(), nullptr, "\"Loose\" not moved under \"the roots\": it is in no world"},
        Case{&kept, &foreign, "\"Kept\" not moved under \"Foreign\": the new parent is in another world"},
        Case{&kept, loose.get(), "\"Kept\" not moved under \"Loose\": the new parent is in no world"},
        Case{&foreign, &r, "\"Foreign\" not moved under \"Root\": the new parent is in another world"}}) {
    SCOPED_TRACE(c.says);
    Object* const parent_before = c.moved->parent();
    const engine::Vec3 position_before = c.moved->local_position;
    lines.clear();
    EXPECT_FALSE(c.moved->set_parent(c.new_parent));
    EXPECT_EQ(lines, std::vector<std::string>{c.says});
    EXPECT_EQ(c.moved->parent(), parent_before);
    EXPECT_EQ(c.moved->local_position.x, position_before.x);
  }
  engine::log::remove_sink(sink);
  EXPECT_EQ(World::get().tree_version(), version);
  ASSERT_EQ(r.children().size(), 1u);
  EXPECT_EQ(r.children()[0].get(), &kept);
  EXPECT_TRUE(foreign.children().empty());
  EXPECT_TRUE(loose->children().empty());
  EXPECT_EQ(World::get().find_path("Root/Kept"), &kept);
  EXPECT_EQ(other.find("Foreign"), &foreign);
  World::get().frame(1 / 60.0f);
  other.clear();
}

// An object is named by an id that resolves in constant time; once the object is freed the id finds
// nothing, also after its slot holds a new object, and bound calls and presses held by id go quiet.
TEST_F(WorldTest, AnIdOfAFreedObjectResolvesToNothingEvenOnceItsSlotIsReused) {
  Object& r = root();
  Object& a = box(r, "A", 0, 0, 10, 10);
  const engine::ObjectId id = a.id();
  const engine::ObjectRef ref = &a;
  EXPECT_EQ(Object::resolve(id), &a);
  EXPECT_EQ(ref.get(), &a);
  EXPECT_EQ(Object::resolve({}), nullptr);  // a default id names nothing

  a.destroy();
  EXPECT_EQ(ref.get(), &a);  // still there until the end of the frame
  World::get().frame(1 / 60.0f);
  EXPECT_EQ(Object::resolve(id), nullptr);
  EXPECT_FALSE(ref);

  // The freed slot is the next one given out: the new object shares the index, not the id.
  Object& b = r.add_child("B");
  EXPECT_EQ(b.id().index, id.index);
  EXPECT_NE(b.id(), id);
  EXPECT_EQ(Object::resolve(id), nullptr);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(Object::resolve(b.id()), &b);

  // A call bound to a target that has been freed logs that it is missing and calls nothing.
  engine::Call call = engine::parse_call({{"target", "A"}, {"method", "Probe.poke"}});
  call.target = ref;
  std::vector<std::string> lines;
  const int sink = engine::log::add_sink([&](std::string_view l) { lines.emplace_back(l); });
  engine::invoke(call);
  engine::log::remove_sink(sink);
  EXPECT_EQ(lines, std::vector<std::string>{"call Probe.poke: target \"A\" is missing"});
}

// A scene's manager binds its objects when it starts; a tap that arrives in the first frame of a
// scene must find it started, or the handler works on nothing bound.
TEST_F(WorldTest, ATapInTheFirstFrameFindsTheBehavioursStarted) {
  Object& r = root();
  std::vector<std::string> events;
  r.add<Probe>().events = &events;
  World::get().wake_subtree(r);
  World::get().set_input_handler([&](const engine::PointerEvent&) { events.push_back("tap"); });
  World::get().queue_pointer({engine::PointerEvent::Kind::kDown, {200, 150}, 0});
  World::get().frame(1 / 60.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"Root.awake", "Root.start", "tap", "Root.update"}));
  World::get().clear();  // while `events` still lives: the probe writes to it when it goes
  engine::ui::install();
}

TEST_F(WorldTest, HitTestTakesTheTopmostGraphicAndRespectsNestedMasks) {
  Object& r = root();
  Object& low = box(r, "Low", 0, 0, 100, 100);
  Object& high = box(r, "High", 20, 0, 100, 100);  // later sibling: on top where they overlap
  // A window of 50 x 50 at the left, inside a second window that cuts its left half away.
  Object& outer = box(r, "Outer", -150, 0, 50, 50);
  outer.add<engine::Mask>();
  Object& inner = box(outer, "Inner", 25, 0, 50, 50);  // spans x -150..-100 in local root units
  inner.add<engine::Mask>();
  Object& sheet = box(inner, "Sheet", 0, 0, 200, 50);
  auto at = [](float x, float y) { return engine::ui::hit_test({x + 200, y + 150}); };
  EXPECT_EQ(&at(30, 0)->object(), &high);
  EXPECT_EQ(&at(-40, 0)->object(), &low);
  EXPECT_EQ(&at(-140, 0)->object(), &sheet);  // inside both masks
  EXPECT_EQ(at(-90, 0), nullptr);             // the sheet goes on, but the inner mask clips it
  EXPECT_EQ(&at(-160, 0)->object(), &outer);  // outside the inner mask: the outer window itself
  engine::WorldRect v = engine::ui::visible_rect(sheet);
  EXPECT_FLOAT_EQ(v.min_x, -150 + 200);
  EXPECT_FLOAT_EQ(v.max_x, -125 + 200);
  // The walk for many points at once answers each as the walk for one does.
  std::vector<engine::Vec2> points;
  for (float x : {30.f, -40.f, -140.f, -90.f, -160.f, 300.f}) points.push_back({x + 200, 150});
  const std::vector<engine::Graphic*> all = engine::ui::hit_test_all(points);
  for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(all[i], engine::ui::hit_test(points[i])) << points[i].x;
  // A graphic that takes no pointer events lets the one below have it.
  high.get<engine::Image>()->raycast_target = false;
  EXPECT_EQ(&at(30, 0)->object(), &low);
}

TEST_F(WorldTest, PointerDownGoesToTheNearestTriggerOrButtonAbove) {
  Object& r = root();
  Object& button = box(r, "Button", 0, 0, 100, 100);
  auto& b = button.add<engine::Button>();
  int clicks = 0;
  b.click_listeners.push_back([&] { ++clicks; });
  Object& label = box(button, "Label", 0, 0, 50, 50);
  Object& spot = box(r, "Spot", 150, 0, 40, 40);
  int downs = 0;
  spot.add<engine::EventTrigger>().add_pointer_down([&](const engine::PointerEvent&) { ++downs; });
  (void)label;
  auto tap = [](float x, float y) {
    World::get().queue_pointer({engine::PointerEvent::Kind::kDown, {x + 200, y + 150}, 0});
    World::get().frame(1 / 60.0f);
    World::get().queue_pointer({engine::PointerEvent::Kind::kUp, {x + 200, y + 150}, 0});
    World::get().frame(1 / 60.0f);
  };
  tap(0, 0);  // on the label, inside the button
  EXPECT_EQ(clicks, 1);
  b.set_interactable(false);
  tap(0, 0);
  EXPECT_EQ(clicks, 1);
  tap(150, 0);
  EXPECT_EQ(downs, 1);
  // Pressing the button and releasing elsewhere is no click.
  b.set_interactable(true);
  World::get().queue_pointer({engine::PointerEvent::Kind::kDown, {200, 150}, 0});
  World::get().queue_pointer({engine::PointerEvent::Kind::kUp, {350, 150}, 0});
  World::get().frame(1 / 60.0f);
  EXPECT_EQ(clicks, 1);
}

TEST_F(WorldTest, ReparentingKeepsTheWorldPosition) {
  Object& r = root();
  Object& a = box(r, "A", 50, 20, 10, 10);
  a.local_scale = {2, 2, 1};
  Object& b = box(r, "B", -30, 10, 10, 10);
  Object& c = box(a, "C", 5, 5, 10, 10);
  engine::Vec3 before = c.world_position();
  c.set_parent(&b, true);
  EXPECT_EQ(c.parent(), &b);
  EXPECT_FLOAT_EQ(c.world_position().x, before.x);
  EXPECT_FLOAT_EQ(c.world_position().y, before.y);
  EXPECT_FLOAT_EQ(c.world_scale().x, 2);
}

struct Target : engine::Behaviour {
  std::vector<std::string> got;
};

// Throws from the one hook it is told to.
struct Thrower : engine::Behaviour {
  static inline std::string hook;
  static inline int updates = 0;
  void fail(const char* h) {
    if (hook == h) throw std::runtime_error("broken " + hook);
  }
  void awake() override { fail("awake"); }
  void start() override { fail("start"); }
  void update() override {
    ++updates;
    fail("update");
  }
  void on_destroy() override { fail("on_destroy"); }
};

TEST_F(WorldTest, AThrowingHookIsLoggedOnceAndTheFrameGoesOn) {
  engine::Registry::get().add_type<Thrower>("Thrower");
  std::vector<std::string> lines;
  const int sink = engine::log::add_sink([&](std::string_view l) { lines.emplace_back(l); });
  for (const char* hook : {"awake", "start", "update", "on_destroy"}) {
    Thrower::hook = hook;
    Thrower::updates = 0;
    lines.clear();
    Object* o = World::get().instantiate({{"name", "T"}, {"components", {{{"type", "Thrower"}}}}}, {0, 0, 0});
    ASSERT_NE(o, nullptr);
    Object* other = World::get().instantiate({{"name", "Other"}, {"components", {{{"type", "Thrower"}}}}}, {0, 0, 0});
    World::get().frame(1.0f / 60);
    World::get().frame(1.0f / 60);
    // Both objects have their frames whatever threw; an update throws again each frame.
    EXPECT_EQ(Thrower::updates, 4) << hook;
    o->destroy();
    other->destroy();
    World::get().frame(1.0f / 60);
    EXPECT_EQ(Thrower::updates, 4) << "a destroyed object has no more frames";
    const std::size_t expected = std::string(hook) == "update" ? 4 : 2;
    EXPECT_EQ(lines.size(), expected) << hook;
    for (const std::string& l : lines)
      EXPECT_NE(l.find(std::string(hook) + " failed: broken " + hook), std::string::npos) << l;
    EXPECT_NE(lines.front().find("Thrower on \"T\""), std::string::npos) << lines.front();
  }
  engine::log::remove_sink(sink);
  Thrower::hook.clear();
}

TEST_F(WorldTest, SceneBindingsCallMethodsWithTheirArguments) {
  engine::Registry& reg = engine::Registry::get();
  reg.add_type<Target>("Target");
  reg.add_method<Target>("Target", "Int", [](Target& t, const engine::Arg& a) {
    t.got.push_back("i" + std::to_string(engine::arg_int(a)));
  });
  reg.add_method<Target>("Target", "Float", [](Target& t, const engine::Arg& a) {
    t.got.push_back("f" + std::to_string(engine::arg_float(a)));
  });
  reg.add_method<Target>("Target", "Text",
                         [](Target& t, const engine::Arg& a) { t.got.push_back("s" + engine::arg_string(a)); });
  reg.add_method<Target>("Target", "Slider", [](Target& t, const engine::Arg& a) {
    auto* s = engine::arg_control<engine::Slider>(a);
    t.got.push_back(s ? "c" + std::to_string(s->value()) : "none");
  });
  nlohmann::json j = {
      {"name", "Root"},
      {"size", {400, 300}},
      {"children",
       {{{"name", "Mgr"}, {"components", {{{"type", "Target"}}}}},
        {{"name", "B"},
         {"components",
          {{{"type", "Image"}},
           {{"type", "Button"},
            {"on_click",
             {{{"target", "Mgr"}, {"method", "Target.Int"}, {"arg", 3}},
              {{"target", "Mgr"}, {"method", "Target.Float"}, {"arg", 0.5}},
              {{"target", "Mgr"}, {"method", "Target.Text"}, {"arg", "hi"}}}}}}}},
        {{"name", "S"},
         {"components",
          {{{"type", "Slider"},
            {"value", 0.25},
            {"on_changed", {{{"target", "Mgr"}, {"method", "Target.Slider"}, {"pass", "control"}}}}}}}}}}};
  Object* r = World::get().instantiate(j, {200, 150, 0});
  auto* t = r->find_child("Mgr")->get<Target>();
  r->find_child("B")->get<engine::Button>()->click();
  auto* s = r->find_child("S")->get<engine::Slider>();
  s->set_value(0.25f);  // unchanged: no notification
  s->set_value(0.75f);
  EXPECT_EQ(t->got, (std::vector<std::string>{"i3", "f0.500000", "shi", "c0.750000"}));
}

engine::Routine count_steps(int* steps) {
  for (;;) {
    co_await engine::wait_seconds(0.05f);
    ++*steps;
  }
}

TEST_F(WorldTest, RoutinesWaitInGameTimeAndEndWithTheirObject) {
  Object& r = root();
  Object& a = box(r, "A", 0, 0, 10, 10);
  auto& p = a.add<Probe>();
  World::get().wake_subtree(r);
  int steps = 0;
  p.start_routine(count_steps(&steps));
  for (int i = 0; i < 30; ++i) World::get().frame(1 / 60.0f);  // 0.5 s: 10 steps of 0.05 s
  EXPECT_EQ(steps, 10);
  engine::time::set_scale(0);
  for (int i = 0; i < 60; ++i) World::get().frame(1 / 60.0f);
  EXPECT_EQ(steps, 10);  // frozen while game time stands still
  engine::time::set_scale(1);
  a.destroy();
  for (int i = 0; i < 30; ++i) World::get().frame(1 / 60.0f);
  EXPECT_EQ(steps, 10);
}

engine::Routine wait_then_mark(float seconds, bool* done) {
  co_await engine::wait_seconds(seconds);
  *done = true;
}

// A wait of s seconds ends in the first frame whose game time brings the total to s: exactly s is
// enough (>=, not >: 0.05 s in frames of 0.05 s is one frame, not two), and a sum of frame times
// that misses s by a rounding error (3 x 1/60 for 0.05) counts as reaching it.
TEST_F(WorldTest, AWaitEndsInTheFrameThatReachesItsTime) {
  struct Case {
    float wait, frame;
    int frames;  // frames until it ends, the one it starts in first
  };
  const Case cases[] = {
      {0.05f, 0.05f, 1},      {0.06f, 0.05f, 2}, {0.1f, 0.05f, 2},     {0.05f, 1 / 60.0f, 3},
      {0.051f, 1 / 60.0f, 4}, {1.5f, 0.5f, 3},   {0.0f, 1 / 60.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("wait " + std::to_string(c.wait) + " s in frames of " + std::to_string(c.frame) + " s");
    Object& r = root();
    auto& p = box(r, "W", 0, 0, 10, 10).add<Probe>();
    World::get().wake_subtree(r);
    bool done = false;
    p.start_routine(wait_then_mark(c.wait, &done));
    int frames = 0;
    while (!done && frames < 100) {
      World::get().frame(c.frame);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    r.destroy();
    World::get().frame(c.frame);
  }
}

engine::Routine name_frames(std::vector<std::string>* events, std::string name) {
  for (int i = 0;; ++i) {
    events->push_back(name + std::to_string(i));
    co_await engine::next_frame();
  }
}

engine::Routine begin_on(std::vector<engine::Behaviour*> others, std::vector<std::string>* events) {
  co_await engine::next_frame();
  for (engine::Behaviour* o : others) o->start_routine(name_frames(events, o->object().name()));
}

// A routine begun during the frame's routine pass (it runs at once to its first wait) is stepped
// again in that pass when its behaviour comes later in the tree, and only in the next frame when
// it comes earlier.
TEST_F(WorldTest, ARoutineBegunDuringTheRoutinePassIsSteppedInTreeOrder) {
  Object& r = root();
  auto& a = box(r, "A", 0, 0, 10, 10).add<Probe>();
  auto& b = box(r, "B", 0, 0, 10, 10).add<Probe>();
  auto& c = box(r, "C", 0, 0, 10, 10).add<Probe>();
  World::get().wake_subtree(r);
  World::get().frame(1 / 60.0f);
  std::vector<std::string> events;
  b.start_routine(begin_on({&a, &c}, &events));
  World::get().frame(1 / 60.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"A0", "C0", "C1"}));
  events.clear();
  World::get().frame(1 / 60.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"A1", "C2"}));
}

TEST_F(WorldTest, ToggleGroupStaysExclusive) {
  Object& r = root();
  Object& g = box(r, "Group", 0, 0, 10, 10);
  auto& group = g.add<engine::ToggleGroup>();
  std::vector<engine::Toggle*> ts;
  for (int i = 0; i < 3; ++i) {
    auto& t = box(g, std::to_string(i), 0, 0, 10, 10).add<engine::Toggle>();
    t.group = &group;
    group.toggles.push_back(&t);
    ts.push_back(&t);
  }
  std::vector<std::string> changes;
  for (auto* t : ts)
    t->change_listeners.push_back([&, t](bool on) { changes.push_back(t->object().name() + (on ? "+" : "-")); });
  ts[0]->set_is_on(true);
  ts[2]->set_is_on(true);
  EXPECT_FALSE(ts[0]->is_on());
  EXPECT_EQ(changes, (std::vector<std::string>{"0+", "0-", "2+"}));
}

}  // namespace
