/*
 * Writes parts of the agent's state to the log through the trace printers, so nothing appears
 * while no log is open. Only dump_params ends its line; after the other two the caller adds the
 * newline.
 */
#include "runtime/dumps.h"

#include <cmath>

#include "runtime/log.h"
#include "runtime/server_params.h"

void dump_params() {
  trace_text("Params: simstep=");
  trace_int(server_params.sim_step / 1000);
  trace_text(" ms, pause_after_sense=");
  trace_int(agent_record.pause_after_sense / 1000);
  trace_text(" ms, kickable=");
  trace_double(server_params.kickable);
  trace_newline();
}

void trace_cmd_counters(const command_counters& counters) {
  struct labelled {
    const char* label;
    counter_index index;
  };
  static constexpr labelled order[] = {
      {" kick=", CNT_KICK},   {" dash=", CNT_DASH},          {" turn=", CNT_TURN},
      {" turn_neck=", CNT_TURN_NECK}, {" catch=", CNT_CATCH}, {" change=", CNT_CHANGE_VIEW},
      {" move=", CNT_MOVE},   {" say=", CNT_SAY},
  };
  // The table fixes the printed order independently of the index values; a count of exactly 210
  // comes out as "ERR" through trace_int.
  for (const labelled& item : order) {
    trace_text(item.label);
    trace_int(static_cast<int>(counters.count[item.index]));
  }
}

void trace_time_stat(const time_stat& stat) {
  trace_text(" ");
  for (double us : {stat.min, stat.avg, stat.max, std::sqrt(stat.variance)}) {
    // Microseconds become milliseconds: 1500 prints as " 1.50".
    trace_double(us * 0.001);
    trace_text(" / ");
  }
  trace_int(stat.count);
}
