// Registers the items folder's listeners under the names the stage scenes use.
#include "engine/core/registry.hpp"
#include "game/items/esc_input_btn_click.hpp"
#include "game/items/esc_item_click.hpp"
#include "game/items/esc_itemtbl_click.hpp"
#include "game/items/esc_zoom_click.hpp"
#include "game/register.hpp"

namespace game {
void register_items() {
  auto& r = engine::Registry::get();
  r.add_type<Esc_ItemTblClickBaseListener>("Esc_ItemTblClickBaseListener");
  r.add_type<Esc_ItemClickBaseListener>("Esc_ItemClickBaseListener");
  r.add_type<Esc_InputBtnClickBaseListener>("Esc_InputBtnClickBaseListener");
  r.add_type<Esc_ZoomClickBaseListener>("Esc_ZoomClickBaseListener");
}
}  // namespace game
