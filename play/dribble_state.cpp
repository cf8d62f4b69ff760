#include "play/dribble_state.h"

dribble_task_t dribble_task;
dribble_sector_t dribble_sector[DRIBBLE_SECTORS];

// placeholder until the dribble state is built
void set_dribble_delay_flag() {}
void set_dribble_global_task(polar) {}
void set_dribble_local_task(polar) {}
int wrap10(int) { return 0; }
double sector_to_dir(int) { return 0; }
int dir_to_sector(double) { return 0; }
double estimate_dribble() { return 0.5; }
void dribble_target() {}

void reset_dribble_state() {
  dribble_task = dribble_task_t{};
  for (auto& s : dribble_sector) s = dribble_sector_t{};
}
