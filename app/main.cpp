#include "game/register.hpp"
int main() {
  game::register_all();
  return 0;
}
