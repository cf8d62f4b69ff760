#include "play/cover.h"

#include "runtime/agent_record.h"

cover_print_t cover_print;
int ltt = -1;

// placeholder until the cover behaviours are built
int cover_gate() {
  agent_record.now_decide = 0;
  return 0;
}
int cover_zone() {
  agent_record.now_decide = 0;
  return 0;
}
player_record* find_cover_target() { return nullptr; }
player_record* get_player_for_cover(polar, int, int) { return nullptr; }
void cover_zone_print_params() {}

void reset_cover() {
  cover_print = cover_print_t{};
  ltt = -1;
}
