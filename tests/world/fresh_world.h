// Where most world tests start: an empty world, the agent's record zeroed
// (at the origin, facing along x) and the default parameters.
#pragma once

#include "runtime/agent_record.h"
#include "runtime/server_params.h"
#include "world/field.h"

inline void fresh_world() {
  reset_world();
  agent_record = {};
  set_default_server_params();
}
