#include "runtime/senders.h"

#include <numbers>
#include <cstdio>

#include "link/wire.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "runtime/slot_dumps.h"

namespace {

void trace_closing(int pluses) {
  char line[64];
  int n = 0;
  for (; n < pluses && n < static_cast<int>(sizeof line) - 3; ++n) line[n] = '+';
  line[n++] = '\n';
  line[n++] = '\n';
  line[n] = '\0';
  trace_text(line);
}

constexpr const char* motor_banner = "+++++++++++++++ SEND_MOTOR_COMMAND ++++++++++++++++\n";
constexpr const char* neck_banner = "+++++++++++++++ SEND_NECK_COMMAND ++++++++++++++++\n";

// The text of one slot, combined with the neck turn where the protocol
// allows; 1 when it went out. Sets *combined when the neck went with it.
int send_slot_text(const connection_t& conn, const command_slot& slot, const command_slot* neck,
                   bool* combined) {
  *combined = false;
  switch (slot.Command_ID) {
    case CMD_NONE:
      return 1;
    case CMD_MOVE:
      return send_move(conn, slot.move_x, slot.move_y);
    case CMD_DASH:
      if (!neck) return send_dash(conn, slot.dash_power);
      *combined = true;
      return send_dash_turn_neck(conn, slot.dash_power, to_degrees(neck->neck_angle));
    case CMD_KICK:
      if (!neck) return send_kick(conn, slot.kick_power, to_degrees(slot.kick_dir));
      *combined = true;
      return send_kick_turn_neck(conn, slot.kick_power, to_degrees(slot.kick_dir),
                                 to_degrees(neck->neck_angle));
    case CMD_TURN:
      if (!neck) return send_turn(conn, to_degrees(slot.turn_moment));
      *combined = true;
      return send_turn_turn_neck(conn, to_degrees(slot.turn_moment), to_degrees(neck->neck_angle));
    case CMD_TURN_NECK:
      return send_turn_neck(conn, to_degrees(slot.neck_angle));
    case CMD_CATCH:
      if (!neck) return send_catch(conn, to_degrees(slot.catch_dir));
      *combined = true;
      return send_catch_turn_neck(conn, to_degrees(slot.catch_dir), to_degrees(neck->neck_angle));
    case CMD_CHANGE_VIEW:
      return send_change_view(conn, slot.slot_view_width, slot.slot_view_quality);
    case CMD_SAY: {
      // say_text is at most 11 characters; never read past the slot.
      char text[sizeof slot.say_text];
      std::snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof text - 1), slot.say_text);
      return send_say(conn, text);
    }
    default:
      return 0;
  }
}

// One slot in a datagram of its own: stamped, traced with its banner, its
// dump and a closing line of that many "+" (none for 0), sent. 0 when the
// slot is free.
int send_alone(command_slot& slot, const char* banner, void (*dump)(), int pluses) {
  if (slot.Command_ID == CMD_NONE) return 0;
  slot.send_time = agent_record.current_time;
  if (tracing) {
    trace_text(banner);
    dump();
    if (pluses > 0) trace_closing(pluses);
  }
  return send_command(slot, nullptr);
}

}  // namespace

counter_index counter_of(int command_id) {
  switch (command_id) {
    case CMD_MOVE: return CNT_MOVE;
    case CMD_DASH: return CNT_DASH;
    case CMD_KICK: return CNT_KICK;
    case CMD_TURN: return CNT_TURN;
    case CMD_TURN_NECK: return CNT_TURN_NECK;
    case CMD_CATCH: return CNT_CATCH;
    case CMD_CHANGE_VIEW: return CNT_CHANGE_VIEW;
    case CMD_SAY: return CNT_SAY;
    default: return CNT_NONE;
  }
}

int send_command(command_slot& slot, const command_slot* neck) {
  agent_record_t& me = agent_record;
  bool combined = false;
  const int sent = send_slot_text(*server_connection, slot, neck, &combined);
  if (slot.Command_ID == CMD_CHANGE_VIEW && me.narrowing_requested) me.view_narrowed = 1;
  if (!sent) {
    ++me.faults;
    return 0;
  }
  slot.send_time = me.current_time;
  ++me.Sended.count[counter_of(slot.Command_ID)];
  if (combined) ++me.Sended.count[CNT_TURN_NECK];
  if (slot.Command_ID != CMD_NONE) ++me.all_sends;
  return 1;
}

int send_motor_command() {
  agent_record_t& me = agent_record;
  command_slot& motor = me.motor_command;
  command_slot& neck = me.neck_command;
  if (motor.Command_ID != CMD_NONE && neck.Command_ID != CMD_NONE &&
      motor.Command_ID != CMD_MOVE) {
    if (tracing) {
      trace_text(motor_banner);
      dump_motor_command();
      trace_text(neck_banner);
      dump_neck_command();
      trace_closing(51);
    }
    const int sent = send_command(motor, &neck);
    // The neck turn went out too: the body report checks it for this cycle.
    if (sent) neck.send_time = me.current_time;
    return sent;
  }
  // Apart, the body command first; neither has a closing line.
  const int motor_sent = send_alone(motor, motor_banner, dump_motor_command, 0);
  const int neck_sent = send_alone(neck, neck_banner, dump_neck_command, 0);
  return motor_sent | neck_sent;
}

int send_sensor_command() {
  return send_alone(agent_record.sensor_command,
                    "+++++++++++++++ SEND_SENSOR_COMMAND ++++++++++++++++\n", dump_sensor_command,
                    52);
}

int send_say_command() {
  return send_alone(agent_record.say_command,
                    "+++++++++++++++ SEND_SAY_COMMAND ++++++++++++++++\n", dump_say_command, 49);
}
