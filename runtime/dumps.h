// Structured dumps of the agent's state into the log.
#pragma once

#include "runtime/agent_record.h"

// "Params: simstep=.. ms, pause_after_sense=.. ms, kickable=..".
void dump_params();
// The counts of one command_counters record, each after its name.
void trace_cmd_counters(const command_counters& counters);
// min / avg / max / dev in milliseconds, then the count.
void trace_time_stat(const time_stat& stat);
