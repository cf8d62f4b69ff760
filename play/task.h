// This player's task in the formation in use.
#pragma once

#include "runtime/agent_record.h"
#include "runtime/team_config.h"

// The current formation's task; the neutral one while none is chosen, and
// an all-zero task when not even that was loaded.
inline const formation& current_task() {
  static const formation none{};
  if (agent_record.current_formation) return *agent_record.current_formation;
  if (agent_record.formations[NEUTRAL]) return *agent_record.formations[NEUTRAL];
  return none;
}
