#include "play/multikick.h"

multikick_state_t multikick_state;

// placeholder until the multi-kick planner is built
int check_one_kick(polar, double, polar*) { return 0; }
int fast_kick(polar, double) { return 0; }

void reset_multikick() { multikick_state = multikick_state_t{}; }
