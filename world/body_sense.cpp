#include "world/body_sense.h"

#include <cmath>
#include <numbers>

#include "link/parser.h"
#include "link/playmode.h"
#include "runtime/agent_record.h"
#include "runtime/dumps.h"
#include "runtime/log.h"
#include "runtime/state_dumps.h"
#include "runtime/server_params.h"
#include "world/field.h"
#include "world/helpers.h"
#include "world/predict.h"
#include "world/sensoric.h"

int same_time_count;

namespace {

constexpr double deg = std::numbers::pi / 180.0;

// The server's count of executed commands for one counter, as stored.
unsigned as_count(int value) { return static_cast<unsigned>(value); }

void empty_slot(command_slot& slot) { slot = command_slot{}; }

void not_in_time(const char* name) {
  if (tracing) {
    trace_text("++ NotInTime (lost or misstimed): ");
    trace_text(name);
    trace_text(".\n");
  }
}

// Which counter a body command is counted in, and its name in the log.
struct motor_entry {
  int command;
  counter_index counter;
  const char* name;
};

constexpr motor_entry motor_entries[] = {
    {CMD_TURN, CNT_TURN, "turn"},   {CMD_DASH, CNT_DASH, "dash"},
    {CMD_KICK, CNT_KICK, "kick"},   {CMD_CATCH, CNT_CATCH, "catch"},
    {CMD_MOVE, CNT_MOVE, "move"},
};

unsigned reported_count(const sense_body_info& r, counter_index c) {
  switch (c) {
    case CNT_TURN: return as_count(r.turn_count);
    case CNT_DASH: return as_count(r.dash_count);
    case CNT_KICK: return as_count(r.kick_count);
    case CNT_TURN_NECK: return as_count(r.turn_neck_count);
    case CNT_CATCH: return as_count(r.catch_count);
    case CNT_SAY: return as_count(r.say_count);
    case CNT_CHANGE_VIEW: return as_count(r.change_view_count);
    case CNT_MOVE: return as_count(r.move_count);
    default: return 0;
  }
}

bool executed(const sense_body_info& r, counter_index c) {
  return reported_count(r, c) != agent_record.Accepted.count[c];
}

void check_motor(const sense_body_info& r) {
  command_slot& slot = agent_record.motor_command;
  for (const motor_entry& e : motor_entries) {
    if (slot.Command_ID != e.command) continue;
    if (executed(r, e.counter)) return;
    not_in_time(e.name);
    ++agent_record.NotInTime.count[e.counter];
    // A lost move leaves the decision alone: the next cycle moves again.
    if (e.command != CMD_MOVE && field.playmode == PM_PLAY_ON) agent_record.now_decide = 1;
    empty_slot(slot);
    return;
  }
}

void check_neck(const sense_body_info& r) {
  command_slot& slot = agent_record.neck_command;
  if (slot.Command_ID != CMD_TURN_NECK || executed(r, CNT_TURN_NECK)) return;
  not_in_time("turn_neck");
  if (field.playmode == PM_PLAY_ON) ++agent_record.NotInTime.count[CNT_TURN_NECK];
  empty_slot(slot);
}

void check_sensor(const sense_body_info& r) {
  command_slot& slot = agent_record.sensor_command;
  if (slot.Command_ID != CMD_CHANGE_VIEW || executed(r, CNT_CHANGE_VIEW)) return;
  not_in_time("change_view");
  ++agent_record.NotInTime.count[CNT_CHANGE_VIEW];
  empty_slot(slot);
}

// A slot that was not sent in the cycle of the last report belongs to an
// earlier cycle: the server's counts of this step say nothing about it,
// and the prediction must not apply it again.
void empty_if_stale(command_slot& slot) {
  if (slot.Command_ID != CMD_NONE && slot.send_time != agent_record.stat_time) empty_slot(slot);
}

}  // namespace

void process_sense_body() {
  const sense_body_info& report = current_message().payload.sense_body;
  ++world_revision;
  if (tracing) {
    trace_text("Body time ");
    trace_int(report.time);
    trace_text(" command stats: ");
    trace_cmd_counters(agent_record.Sended);
    trace_newline();
  }

  same_time_count = report.time == agent_record.current_time ? same_time_count + 1 : 0;
  clock_stopped = same_time_count > 1 ? 1 : 0;

  if (field.update_pending) final_update(field.view_time);
  agent_record.current_time = report.time;
  save_field();
  agent_record.prev_motor_command = agent_record.motor_command;
  agent_record.prev_neck_command = agent_record.neck_command;
  update_stat(report);
  simulator(report.time);
  update_self_from_body(report);

  if (tracing) dump_self();
}

void update_stat(const sense_body_info& report) {
  if (tracing) {
    trace_text("Update stat: last time = ");
    trace_int(agent_record.stat_time);
    trace_text(" body time = ");
    trace_int(report.time);
    trace_newline();
  }
  empty_if_stale(agent_record.motor_command);
  empty_if_stale(agent_record.neck_command);
  empty_if_stale(agent_record.sensor_command);

  if (report.time == agent_record.stat_time + 1) {
    check_motor(report);
    check_neck(report);
    check_sensor(report);
  } else if (report.time != 0) {
    ++agent_record.miss_time_for_stat;
  } else if (agent_record.stat_time == 0) {
    ++agent_record.stop_time;
  }

  for (int c = CNT_TURN; c < COUNTERS; ++c)
    agent_record.Accepted.count[c] = reported_count(report, static_cast<counter_index>(c));
  agent_record.stat_time = report.time;
}

void update_self_from_body(const sense_body_info& report) {
  const server_params_t& sp = server_params;
  agent_record_t& me = agent_record;
  me.current_time = report.time;

  // The server resolves a collision by cutting the speed to a tenth.
  const double s = report.speed;
  const double p = me.speed;
  const double to_tenth = std::fabs(s - 0.1 * p);
  if (to_tenth < sp.player_rand && to_tenth < std::fabs(s - p) &&
      s <= sp.player_rand + 0.1 * sp.player_max_speed) {
    collision_flag = 1;
    if (tracing) trace_text("Possible collide with one of object.\n");
  } else {
    collision_flag = 0;
  }

  me.speed = s;
  // The prediction's direction stands; the reported one is only logged.
  if (std::fabs(s) < 0.0001) me.speed_dir = 0;
  me.reported_speed_dir = report.speed_dir * deg;
  me.stamina = report.stamina;
  me.effort = report.effort;
  me.view_quality = report.view_quality;
  me.view_width = report.view_width;
  // The server keeps its neck inside the neck's range and reports it
  // there; an angle beyond it is no neck's, and the neck turns and the
  // directions of every see are measured from it.
  me.head_angle = dmax(sp.min_neck_dir, dmin(report.head_angle * deg, sp.max_neck_dir));
}

void reset_body_sense() { same_time_count = 0; }
