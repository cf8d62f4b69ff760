// The Tick of the end-to-end probe: every cycle a turn of a fixed moment
// and a message carrying the cycle the agent believes it is in, so that
// each decision cycle can be seen, and dated, on the wire.
#include <cstdio>

#include "play/decide.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"

int Tick() {
  com_turn(0.5);  // "(turn 28.65)"
  char text[10];
  std::snprintf(text, sizeof text, "t%d", agent_record.current_time);
  Com_Say(text);
  return 1;
}
