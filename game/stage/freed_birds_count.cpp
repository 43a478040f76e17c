/*
 * The count is rebuilt from the action states on each update and never stored here, and the label
 * is written only when its text differs.
 */
#include "game/stage/freed_birds_count.hpp"

#include "engine/ui/graphic.hpp"
#include "game/core/com_obj.hpp"
#include "game/core/stage_tables.hpp"
#include "game/rules/stages.hpp"

namespace game {

std::string FreedBirdsCount::count_text() {
  const ComObj* com = ComObj::singleton;
  if (!com) return "";
  const int stage = com->pu_comvs.actv_gameNo;
  // A number that is no stage leaves here, before it serves as an index.
  if (!stage_def(static_cast<std::int8_t>(stage))) return "";
  const pu_EscVars& escv = com->pu_escvs.at(static_cast<std::size_t>(stage));
  int freed = 0;
  // Counters at 4 and 1 give 5; a negative state adds nothing instead of lowering the sum.
  for (const ReleaseCounter& c : release_counters(stage))
    if (const int n = escv.actsvs.at(static_cast<std::size_t>(c.action)).sts; n > 0) freed += n;
  return std::to_string(freed) + " / " + std::to_string(birds_to_free(stage));
}

void FreedBirdsCount::update() {
  engine::Object* label = object().find_child("Count");
  engine::Text* text = label ? label->get<engine::Text>() : nullptr;
  if (!text) return;
  std::string now = count_text();
  if (text->text != now) text->text = std::move(now);
}

}  // namespace game
