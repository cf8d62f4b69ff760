#include "play/dribble.h"

#include "runtime/agent_record.h"

// placeholder until the dribble behaviour is built
int dribble() {
  agent_record.now_decide = 0;
  return 0;
}
