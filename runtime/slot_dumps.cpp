/*
 * Writes the four command slots of agent_record into the log, one line per slot. The senders call
 * these dumps just before sending, and the two word functions also serve the state dumps, so a
 * changed word shows up in both places.
 */
#include "runtime/slot_dumps.h"

#include "runtime/agent_record.h"
#include "runtime/log.h"

const char* view_width_word(int width) {
  switch (width) {
    case 0: return "Narrow";
    case 1: return "Normal";
    case 2: return "Wide";
    default: return "ERROR";
  }
}

const char* view_quality_word(int quality) {
  switch (quality) {
    case 0: return "High";
    case 1: return "Low";
    default: return "ERROR";
  }
}

void dump_motor_command() {
  const command_slot& c = agent_record.motor_command;
  // Every argument is printed whatever the command, so only those belonging to Command_ID mean
  // anything. Angles are held in radians and logged in degrees.
  trace_formatted(
      "Time:%u Command_ID = %u Args-> kick(%5.1f, %5.1f) dash(%5.1f) turn(%5.1f) move(%5.1f, "
      "%5.1f) catch(%5.1f)\n",
      static_cast<unsigned>(agent_record.current_time), static_cast<unsigned>(c.Command_ID),
      c.kick_power, to_degrees(c.kick_dir), c.dash_power, to_degrees(c.turn_moment), c.move_x, c.move_y,
      to_degrees(c.catch_dir));
}

void dump_neck_command() {
  const command_slot& c = agent_record.neck_command;
  trace_formatted("Time:%u Command_ID = %u Args-> turn(%5.1f)\n",
                 static_cast<unsigned>(agent_record.current_time),
                 static_cast<unsigned>(c.Command_ID), to_degrees(c.neck_angle));
}

void dump_sensor_command() {
  const command_slot& c = agent_record.sensor_command;
  trace_text("Time:");
  // This is the slot's own stamp, unlike the motor and neck dumps; send_alone sets it before
  // dumping, so it shows the current cycle.
  trace_int(c.send_time);
  trace_text(" ChangeView -> <");
  trace_text(view_width_word(c.slot_view_width));
  trace_text(", ");
  trace_text(view_quality_word(c.slot_view_quality));
  trace_text(">\n");
}

void dump_say_command() {
  const command_slot& c = agent_record.say_command;
  // say_text is at most 11 characters; the bound keeps an unterminated
  // slot from running on.
  trace_formatted("Time:%u Say -> <%.*s>\n", static_cast<unsigned>(c.send_time),
                 static_cast<int>(sizeof c.say_text - 1), c.say_text);
}
