// The Tick of the end-to-end probe: every cycle a turn of a fixed moment
// and a message carrying the cycle the agent believes it is in and the time
// of the last see it applied, so that each decision cycle can be seen,
// dated and told what it knew, on the wire.
#include <cstdio>

#include "play/decide.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "world/field.h"

int Tick() {
  com_turn(0.5);  // "(turn 28.65)"
  // "t<cycle>v<see time>", or "t<cycle>" alone where both do not fit a say
  char text[16];
  int n = std::snprintf(text, sizeof text, "t%dv%d", agent_record.current_time, field.view_time);
  if (n < 0 || n > 9) std::snprintf(text, sizeof text, "t%d", agent_record.current_time);
  Com_Say(text);
  return 1;
}
