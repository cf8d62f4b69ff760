#include "play/attack.h"

#include "runtime/agent_record.h"

attack_state_t attack_state = {0, {0, 0}, 0, -1};

// placeholder until "attack player" is built
int Attack_player() {
  agent_record.now_decide = 0;
  return 0;
}
// placeholder until "attack player" is built
void attack_print_params() {}

void reset_attack() { attack_state = {0, {0, 0}, 0, -1}; }
