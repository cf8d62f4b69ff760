#include "play/search.h"

#include "runtime/agent_record.h"

search_saved_t Saved = {-2, -2, 0, 0, 0};

// placeholder until the ball search is built
int search_ball() {
  agent_record.now_decide = 0;
  return 0;
}
// placeholder until the slow approach is built
int slowly_go_to_ball() {
  agent_record.now_decide = 1;
  return 0;
}

void reset_search() { Saved = {-2, -2, 0, 0, 0}; }
